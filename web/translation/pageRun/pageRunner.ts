// What the chapter run and the opening preparation need of the page run: one attempt at one page,
// streaming its sections and naming the stored result by its cache key.
import type { SectionListener, ServiceSession } from '../../api';
import type { LearningResponse, LearningResponseSection, ReaderStore } from '../../store';
import type { ReadingMode } from '../../app';

export interface ChapterPageRunOptions<D> {
  document: D;
  documentId: string;
  documentHash?: string;
  /** Absent: the current account's store. null: no store (no glossary, no cache). */
  store?: ReaderStore | null;
  pageIndex: number;
  pageStart?: number;
  pageEnd?: number;
  /** The target's title + "（第 " + page number + " 頁）": the request's scope label and part of the key. */
  label: string;
  question?: string;
  /** The service as the caller's run sees it; a page run of its own when absent. */
  service?: ServiceSession;
  signal?: AbortSignal;
  /**
   * False once the caller's run stops asking the service (the allowance ran out): the page is then
   * served only from an answer in hand or a stored result, and fails with RequestsStoppedError where
   * it would have sent a request. Asked after the page's analysis, just before sending.
   */
  mayRequest?: () => boolean;
  onSection?: SectionListener;
  /** Called with the cache key of the page's answer once it is stored or in hand. */
  onResultKey?: (key: string) => void;
}

export type ChapterPageRunner<D> = (options: ChapterPageRunOptions<D>, mode: ReadingMode) => Promise<LearningResponse>;

/** The run label of a page: the window's title and the page number. */
export function pageRunLabel(title: string, pageIndex: number): string {
  return `${title}（第 ${pageIndex + 1} 頁）`;
}

/** The reading instruction as a request carries it: trimmed, and only when not empty. */
export function readingQuestionOption(question: string | null | undefined): { question?: string } {
  const trimmed = question?.trim() ?? '';
  return trimmed === '' ? {} : { question: trimmed };
}

/** A response to show while sections stream in: the sections so far, in index order. */
export function partialResponse(title: string, mode: ReadingMode, sections: ReadonlyMap<number, LearningResponseSection>): LearningResponse {
  return {
    taskId: '00000000-0000-4000-8000-000000000000',
    mode,
    title,
    summary: title,
    method: 'faithful-translation',
    sections: [...sections.entries()].sort(([a], [b]) => a - b).map(([, section]) => section),
    followUp: title,
    verificationStatus: 'needs-review',
    verificationIssues: [],
    warnings: [],
    captionTranslations: [],
    glossaryAdditions: [],
  };
}
