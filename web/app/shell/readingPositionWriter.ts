// The reading position of the open book: written to local storage at once on every real change,
// and merged into the book record 300 ms after the last change, on `pagehide` and when the page is
// hidden. A change is a change of the position itself; the time it is stamped with is not part of
// it, so a re-render that changes nothing writes nothing and never restarts the wait.
import { saveReadingPosition, type DocumentWriteQueue, type ReadingMode, type ReadingView, type StoreSource } from '../../store';

export const POSITION_FLUSH_DELAY_MS = 300;

export interface PositionRecord {
  documentId: string;
  contentHash: string;
  title: string;
  pageCount: number;
  lastPageIndex: number;
  lastReadingView: ReadingView;
  lastReadingMode: ReadingMode;
  lastPageOffset: number;
}

export interface PositionWriterOptions {
  queue: DocumentWriteQueue;
  store(): StoreSource;
  /** The cover to write with the position (a data URL), if the open book has one. */
  cover(): string | undefined;
  now?: () => string;
}

interface Pending {
  userId: string | null;
  record: PositionRecord;
  /** The store of the account the position was taken under: its record write goes there. */
  store?: StoreSource;
}

const positionKeys: readonly (keyof PositionRecord)[] = [
  'documentId',
  'contentHash',
  'title',
  'pageCount',
  'lastPageIndex',
  'lastReadingView',
  'lastReadingMode',
  'lastPageOffset',
];

function samePosition(a: Pending | undefined, b: Pending | undefined): boolean {
  if (a === undefined || b === undefined) return a === b;
  return a.userId === b.userId && positionKeys.every((key) => a.record[key] === b.record[key]);
}

export class ReadingPositionWriter {
  private latest: Pending | undefined;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private readonly now: () => string;

  constructor(private readonly options: PositionWriterOptions) {
    this.now = options.now ?? (() => new Date().toISOString());
  }

  /** Takes the position derived on a render; nothing happens when it is the one already taken. */
  update(userId: string | null, record: PositionRecord | undefined): void {
    const taken = record ? { userId, record } : undefined;
    if (samePosition(taken, this.latest)) return;
    const next = taken && { ...taken, store: this.options.store() };
    this.latest = next;
    this.cancelTimer();
    if (!next) return;
    this.writeLocal(next);
    this.timer = setTimeout(() => {
      this.timer = undefined;
      void this.flush();
    }, POSITION_FLUSH_DELAY_MS);
  }

  /**
   * Writes the latest position to local storage and hands it to the record queue; resolves when
   * the queue has written it (or, with no book open, when the queue is idle). Failures are ignored.
   */
  flush(): Promise<void> {
    this.cancelTimer();
    const pending = this.latest;
    if (!pending) return this.settledQueue();
    const updatedAt = this.writeLocal(pending);
    const cover = this.options.cover();
    return this.options.queue
      .write(pending.store, { ...pending.record, ...(cover ? { coverDataUrl: cover } : {}), updatedAt })
      .catch(() => undefined);
  }

  /** Stops the pending wait; used when the shell goes away. */
  dispose(): void {
    this.cancelTimer();
  }

  private writeLocal({ userId, record }: Pending): string {
    const updatedAt = this.now();
    saveReadingPosition(userId, record.contentHash, {
      pageIndex: record.lastPageIndex,
      offset: record.lastPageOffset,
      mode: record.lastReadingMode,
      view: record.lastReadingView,
      updatedAt,
    });
    return updatedAt;
  }

  private settledQueue(): Promise<void> {
    return this.options.queue.flush().then(
      () => undefined,
      () => undefined,
    );
  }

  private cancelTimer(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
  }
}

/** Flushes on `pagehide` and when the document becomes hidden; gives the function that stops it. */
export function flushOnPageHide(target: Window, flush: () => void): () => void {
  const onHide = () => flush();
  const onVisibility = () => {
    if (target.document.visibilityState === 'hidden') flush();
  };
  target.addEventListener('pagehide', onHide);
  target.document.addEventListener('visibilitychange', onVisibility);
  return () => {
    target.removeEventListener('pagehide', onHide);
    target.document.removeEventListener('visibilitychange', onVisibility);
  };
}

declare global {
  interface Window {
    /** Called by the desktop window before it closes; it closes once the promise settles. */
    quillmereSettleWrites?: () => Promise<void>;
  }
}

/** Lets the desktop window wait for `settle` before it closes; gives the function that stops it. */
export function settleWritesBeforeClose(target: Window, settle: () => Promise<void>): () => void {
  target.quillmereSettleWrites = settle;
  return () => {
    if (target.quillmereSettleWrites === settle) delete target.quillmereSettleWrites;
  };
}
