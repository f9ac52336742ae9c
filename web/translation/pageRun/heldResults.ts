// Verified answers already paid for whose write the store refused (a full disk or quota, an aborted
// transaction): kept in memory per store connection and cache key, so that the page is shown and
// never bought again while only the write is tried again, by the page run with backoff and before
// every checkpoint write of a window on that store.
import { ReaderStoreError, type ReaderStore } from '../../store';

export type HeldResultStore = Pick<ReaderStore, 'putResult'>;

export type HeldRecord = Parameters<ReaderStore['putResult']>[0];

interface HeldResult {
  record: HeldRecord;
  pageIndex: number;
}

/** Called when a held answer has been written: the page can be read from the store again. */
export type LandedListener = (landed: { documentId: string; pageIndex: number; key: string }) => void;

/** A refusal of the store itself, as opposed to a record that does not validate. */
export function isStoreWriteRefusal(error: unknown): boolean {
  return error instanceof DOMException || error instanceof ReaderStoreError;
}

export class HeldResults {
  private readonly held = new Map<string, HeldResult>();
  private readonly listeners = new Set<LandedListener>();

  constructor(private readonly store: HeldResultStore) {}

  get size(): number {
    return this.held.size;
  }

  hold(record: HeldRecord, pageIndex: number): void {
    this.held.set(record.key, { record, pageIndex });
  }

  /** The held answer under the key when it belongs to the book. */
  find(key: string, documentId: string): HeldRecord | undefined {
    const held = this.held.get(key);
    return held && held.record.documentId === documentId ? held.record : undefined;
  }

  /** Writes the held answer under the key once; true when it is (now) in the store. */
  async write(key: string): Promise<boolean> {
    const held = this.held.get(key);
    if (!held) return true;
    try {
      await this.store.putResult(held.record);
    } catch (error) {
      if (isStoreWriteRefusal(error)) return false;
      throw error;
    }
    if (this.held.get(key) === held) {
      this.held.delete(key);
      for (const listener of [...this.listeners]) {
        try {
          listener({ documentId: held.record.documentId, pageIndex: held.pageIndex, key });
        } catch {
          // A listener's failure is its own.
        }
      }
    }
    return true;
  }

  /** Tries every held answer once; true when none is left in hand. */
  async writeAll(): Promise<boolean> {
    const outcomes = await Promise.all([...this.held.keys()].map((key) => this.write(key).catch(() => false)));
    return outcomes.every(Boolean);
  }

  onLanded(listener: LandedListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
}

const registry = new WeakMap<object, HeldResults>();

/** The answers held for a store connection; they go when the connection goes. */
export function heldResultsOf(store: HeldResultStore): HeldResults {
  let held = registry.get(store);
  if (!held) {
    held = new HeldResults(store);
    registry.set(store, held);
  }
  return held;
}
