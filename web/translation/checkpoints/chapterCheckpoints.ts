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

/** Writes one window's checkpoints one after another, each after the previous one has settled. */
export class CheckpointWriter {
  private last: Promise<void> = Promise.resolve();

  constructor(
    private readonly store: Pick<CheckpointStore, 'putChapterCheckpoint'>,
    private readonly identity: CheckpointIdentity,
    private readonly onError: (error: unknown) => void,
  ) {}

  schedule(pages: readonly CheckpointPage[]): Promise<void> {
    const snapshot = pages.map((page) => ({ ...page }));
    this.last = this.last.then(async () => {
      try {
        await this.store.putChapterCheckpoint(buildChapterCheckpoint(this.identity, snapshot));
      } catch (error) {
        this.onError(error);
      }
    });
    return this.last;
  }

  flush(): Promise<void> {
    return this.last;
  }
}
