import type { ReaderStore } from './readerStore';
import type { DocumentRecord } from '../records/storeSchemas';

/** A store, a pending store, or none when storage is unavailable. */
export type StoreSource = ReaderStore | undefined | Promise<ReaderStore | undefined>;

/**
 * The serial writer of book records. Each operation waits for the previous
 * one to settle (success or failure) and reads the stored record just before
 * writing, so an older position never overwrites a newer one and a cover and
 * a position write never lose each other's field.
 */
export class DocumentWriteQueue {
  private last: Promise<unknown> = Promise.resolve();

  /** Queues a merge-write: the stored record overlaid with `record`; a stored cover is kept unless `record` brings one. */
  write(store: StoreSource, record: Partial<DocumentRecord> & Pick<DocumentRecord, 'contentHash'>): Promise<void> {
    return this.enqueue(async () => {
      const target = await store;
      if (!target) return;
      const stored = await target.getDocument(record.contentHash);
      const merged = { ...stored, ...record } as DocumentRecord;
      const cover = record.coverDataUrl ?? stored?.coverDataUrl;
      if (cover === undefined) delete merged.coverDataUrl;
      else merged.coverDataUrl = cover;
      await target.putDocument(merged);
    });
  }

  /** Queues a cover-only update of a stored book; nothing happens for a book that is not stored. */
  updateCover(store: StoreSource, contentHash: string, coverDataUrl: string): Promise<void> {
    return this.enqueue(async () => {
      const target = await store;
      if (!target) return;
      const stored = await target.getDocument(contentHash);
      if (!stored) return;
      await target.putDocument({ ...stored, coverDataUrl });
    });
  }

  /** The promise of the last queued operation. */
  flush(): Promise<unknown> {
    return this.last;
  }

  private enqueue(operation: () => Promise<void>): Promise<void> {
    const run = this.last.then(operation, operation);
    this.last = run;
    return run;
  }
}
