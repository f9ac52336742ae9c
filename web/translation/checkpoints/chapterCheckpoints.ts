// The stored state of a chapter window's pages: written through one serial writer per window,
// read back only when it belongs to exactly this book, window and request version.
import {
  chapterCheckpointKey,
  chapterCheckpointSchema,
  type ChapterCheckpoint,
  type CheckpointIdentity,
  type CheckpointPage,
  type ReaderStore,
} from '../../store';

export type CheckpointStore = Pick<ReaderStore, 'getChapterCheckpoint' | 'putChapterCheckpoint'>;

export function buildChapterCheckpoint(
  identity: CheckpointIdentity,
  pages: readonly CheckpointPage[],
  updatedAt: string = new Date().toISOString(),
): ChapterCheckpoint {
  return {
    key: chapterCheckpointKey(identity),
    documentId: identity.documentId,
    documentHash: identity.documentHash,
    targetKey: identity.targetKey,
    requestVersion: identity.requestVersion,
    pageStart: identity.pageStart,
    pageEnd: identity.pageEnd,
    pages: [...pages].sort((a, b) => a.pageIndex - b.pageIndex).map((page) => {
      const written: CheckpointPage = { pageIndex: page.pageIndex, status: page.status, attempts: page.attempts };
      if (page.errorCode !== undefined) written.errorCode = page.errorCode;
      if (page.retryAt !== undefined) written.retryAt = page.retryAt;
      if (page.resultKey !== undefined) written.resultKey = page.resultKey;
      return written;
    }),
    updatedAt,
  };
}

export function checkpointMatches(record: ChapterCheckpoint | null | undefined, identity: CheckpointIdentity): boolean {
  return (
    !!record &&
    record.key === chapterCheckpointKey(identity) &&
    record.documentId === identity.documentId &&
    record.documentHash === identity.documentHash &&
    record.targetKey === identity.targetKey &&
    record.requestVersion === identity.requestVersion &&
    record.pageStart === identity.pageStart &&
    record.pageEnd === identity.pageEnd
  );
}

/**
 * The stored checkpoint of a window when it is a valid record of exactly this identity; nothing
 * otherwise, and nothing when the store cannot be read.
 */
export async function loadChapterCheckpoint(
  store: Pick<CheckpointStore, 'getChapterCheckpoint'>,
  identity: CheckpointIdentity,
): Promise<ChapterCheckpoint | undefined> {
  let stored: unknown;
  try {
    stored = await store.getChapterCheckpoint(chapterCheckpointKey(identity));
  } catch {
    return undefined;
  }
  const parsed = chapterCheckpointSchema.safeParse(stored);
  return parsed.success && checkpointMatches(parsed.data, identity) ? parsed.data : undefined;
}

/** Pages that were queued or running when the record was written are paused. */
export function pauseChapterCheckpoint(record: ChapterCheckpoint): ChapterCheckpoint {
  return {
    ...record,
    pages: record.pages.map((page) =>
      page.status === 'running' || page.status === 'queued' ? { ...page, status: 'paused' as const } : page,
    ),
  };
}

/** Wait before a failed checkpoint write is tried again: 2 s, doubling, at most 60 s. */
export function checkpointRetryDelay(failures: number): number {
  return Math.min(2_000 * 2 ** Math.max(failures - 1, 0), 60_000);
}

export interface CheckpointWriterOptions {
  /** Runs before every write (the answers in hand for the store); its failure does not stop the write. */
  beforeWrite?: () => Promise<unknown>;
  /** Hears, after every write, how many writes in a row have failed (0 once one lands). */
  onFailures?: (consecutive: number) => void;
}

/**
 * Writes one window's checkpoints one after another, each after the previous one has settled. A
 * failed write of the newest state is tried again on a timer (2 s, doubling, at most 60 s) until a
 * write lands, a newer state is scheduled, or the writer is closed. `onError` hears the first
 * failure of each run of failures.
 */
export class CheckpointWriter {
  private last: Promise<void> = Promise.resolve();
  private newest: readonly CheckpointPage[] | undefined;
  private failures = 0;
  private retry: ReturnType<typeof setTimeout> | undefined;
  private closed = false;

  constructor(
    private readonly store: Pick<CheckpointStore, 'putChapterCheckpoint'>,
    private readonly identity: CheckpointIdentity,
    private readonly onError: (error: unknown) => void,
    private readonly options: CheckpointWriterOptions = {},
  ) {}

  schedule(pages: readonly CheckpointPage[]): Promise<void> {
    if (this.closed) return this.last;
    const snapshot = pages.map((page) => ({ ...page }));
    this.newest = snapshot;
    this.cancelRetry();
    this.last = this.last.then(() => this.write(snapshot));
    return this.last;
  }

  flush(): Promise<void> {
    return this.last;
  }

  /** The run has ended: writes already scheduled still happen, nothing is tried again. */
  close(): void {
    this.closed = true;
    this.cancelRetry();
  }

  private async write(snapshot: readonly CheckpointPage[]): Promise<void> {
    try {
      await this.options.beforeWrite?.().catch(() => undefined);
      await this.store.putChapterCheckpoint(buildChapterCheckpoint(this.identity, snapshot));
      this.failures = 0;
      this.options.onFailures?.(0);
    } catch (error) {
      if (this.failures === 0) this.onError(error);
      this.failures += 1;
      this.options.onFailures?.(this.failures);
      if (this.newest === snapshot && !this.closed) {
        this.retry = setTimeout(() => {
          this.retry = undefined;
          if (this.newest === snapshot) this.schedule(snapshot);
        }, checkpointRetryDelay(this.failures));
      }
    }
  }

  private cancelRetry(): void {
    if (this.retry !== undefined) clearTimeout(this.retry);
    this.retry = undefined;
  }
}
