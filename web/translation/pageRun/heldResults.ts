// Verified answers already paid for whose write the store refused (a full disk or quota, an aborted
// transaction): kept in memory per database and cache key, so that the page is never bought again
// while only the write is tried again, by the page run with backoff and before every checkpoint
// write of a window on that database. They outlive a connection: an account switched away and back
// opens a new connection to the same database, which takes them.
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

  hold(record: HeldRecord, pageIndex: number): void {
    this.held.set(record.key, { record, pageIndex });
  }

  /** The held answer under the key when it belongs to the book. */
  find(key: string, documentId: string): HeldRecord | undefined {
    const held = this.held.get(key);
    return held && held.record.documentId === documentId ? held.record : undefined;
  }

  /** Writes the held answer under the key once through the connection; true when it is (now) stored. */
  async write(store: HeldResultStore, key: string): Promise<boolean> {
    const held = this.held.get(key);
    if (!held) return true;
    try {
      await store.putResult(held.record);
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

  /** Tries every held answer once through the connection; true when none is left in hand. */
  async writeAll(store: HeldResultStore): Promise<boolean> {
    const outcomes = await Promise.all([...this.held.keys()].map((key) => this.write(store, key).catch(() => false)));
    return outcomes.every(Boolean);
  }

  onLanded(listener: LandedListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
}

const byConnection = new WeakMap<object, HeldResults>();
const byDatabase = new WeakMap<object, Map<string, HeldResults>>();

/** The answers held for the store's database (for a store without one, for the store itself). */
export function heldResultsOf(store: HeldResultStore & Partial<Pick<ReaderStore, 'name' | 'factory'>>): HeldResults {
  const { factory, name } = store;
  if (!factory || typeof name !== 'string') {
    let held = byConnection.get(store);
    if (!held) byConnection.set(store, (held = new HeldResults()));
    return held;
  }
  let databases = byDatabase.get(factory);
  if (!databases) byDatabase.set(factory, (databases = new Map()));
  let held = databases.get(name);
  if (!held) databases.set(name, (held = new HeldResults()));
  return held;
}
