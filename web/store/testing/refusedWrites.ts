// A test database that refuses writes the way a full disk or an exhausted quota does: the request
// itself succeeds, then its transaction aborts with a QuotaExceededError and nothing is kept.
import { IDBObjectStore } from 'fake-indexeddb';
import { vi } from 'vitest';

export interface WriteRefusal {
  /** Whether writes are refused now; switch it at any time. */
  refusing: boolean;
  /** Writes refused so far. */
  readonly refused: number;
}

/**
 * Makes puts into the fake database's object stores (all, or the named ones) fail while `refusing`
 * is true. Undone by `vi.restoreAllMocks()`.
 */
export function refuseStoreWrites(refusing = true, storeNames?: readonly string[]): WriteRefusal {
  const state = { refusing, refused: 0 };
  const put = IDBObjectStore.prototype.put;
  vi.spyOn(IDBObjectStore.prototype, 'put').mockImplementation(function (this: IDBObjectStore, ...args: Parameters<IDBObjectStore['put']>) {
    const request = put.apply(this, args);
    if (state.refusing && (!storeNames || storeNames.includes(this.name))) {
      state.refused += 1;
      const transaction = this.transaction;
      request.addEventListener('success', () => {
        Object.defineProperty(transaction, 'error', {
          value: new DOMException('The quota has been exceeded.', 'QuotaExceededError'),
          configurable: true,
        });
        transaction.abort();
      });
    }
    return request;
  });
  return state;
}
