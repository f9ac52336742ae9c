// The study material of one chapter identity as the views see it: the stored study at once, or a
// generation the reader asked for, with its loading and error state.
import { isSignInRequired } from '../../api';
import type { StudyResponse } from '../../store';

/** Why the study is missing: nobody signed in, nothing translated to study, or another failure. */
export type ChapterStudyErrorCode = 'study-sign-in' | 'study-no-content' | 'study-failed';

export interface ChapterStudyState {
  study: StudyResponse | undefined;
  loading: boolean;
  error: string | undefined;
  errorCode: ChapterStudyErrorCode | undefined;
}

export interface ChapterStudySources {
  read(signal: AbortSignal): Promise<StudyResponse | undefined>;
  generate(signal: AbortSignal): Promise<StudyResponse | undefined>;
}

export const noTranslatedContentMessage = '本章尚未有可用的翻譯內容。';
export const studyUnavailableMessage = '學習內容暫時無法準備，請稍後再試。';
export const idleStudyState: ChapterStudyState = Object.freeze({ study: undefined, loading: false, error: undefined, errorCode: undefined });

function failure(error: unknown): Pick<ChapterStudyState, 'error' | 'errorCode'> {
  const message = (error as { message?: unknown } | null)?.message;
  return {
    error: typeof message === 'string' && message !== '' ? message : studyUnavailableMessage,
    errorCode: isSignInRequired(error) ? 'study-sign-in' : 'study-failed',
  };
}

export class ChapterStudySession {
  private state: ChapterStudyState = idleStudyState;
  private readonly listeners = new Set<() => void>();
  private readonly controller = new AbortController();
  private cacheAnswered = false;
  private requested = false;
  private generating = false;

  constructor(private readonly sources: ChapterStudySources) {}

  /** Reads the stored study; a generation asked for meanwhile runs when none is stored. */
  start(): void {
    this.sources.read(this.controller.signal).then(
      (study) => {
        if (this.ended) return;
        this.cacheAnswered = true;
        if (study) this.update({ study });
        else this.serveRequest();
      },
      (error: unknown) => {
        if (this.ended) return;
        this.cacheAnswered = true;
        this.update(failure(error));
        this.serveRequest();
      },
    );
  }

  /** Asks for the material; `retry` is the same operation. */
  ensure = (): void => {
    if (this.ended) return;
    if (!this.cacheAnswered) {
      this.requested = true;
      return;
    }
    if (this.state.study || this.generating) return;
    this.generating = true;
    this.update({ loading: true, error: undefined, errorCode: undefined });
    this.sources.generate(this.controller.signal).then(
      (study) => {
        if (this.ended) return;
        this.generating = false;
        this.update(study ? { study, loading: false } : { loading: false, error: noTranslatedContentMessage, errorCode: 'study-no-content' });
      },
      (error: unknown) => {
        if (this.ended) return;
        this.generating = false;
        this.update({ loading: false, ...failure(error) });
      },
    );
  };

  getState = (): ChapterStudyState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Cancels the work of this identity; its late results are dropped. */
  dispose(): void {
    this.controller.abort();
    this.listeners.clear();
  }

  private get ended(): boolean {
    return this.controller.signal.aborted;
  }

  private serveRequest(): void {
    if (!this.requested) return;
    this.requested = false;
    this.ensure();
  }

  private update(change: Partial<ChapterStudyState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }
}
