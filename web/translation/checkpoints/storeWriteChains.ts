// Read-modify-write steps on one store, run one after another per key (a book, a book and a
// window): each step starts after the previous one of the same key has settled, whatever its outcome.

const chains = new WeakMap<object, Map<string, Promise<void>>>();

/** A store that can be kept open for a write still waiting for its turn (the reader's store can). */
interface HoldingStore {
  hold?(work: Promise<unknown>): void;
}

/**
 * Runs `write` after the previous write chained on the same store and key; gives its outcome. The
 * store is kept open until the write has run, should its account change meanwhile.
 */
export function chainStoreWrite<T>(store: object & HoldingStore, key: string, write: () => Promise<T>): Promise<T> {
  let perStore = chains.get(store);
  if (!perStore) {
    perStore = new Map();
    chains.set(store, perStore);
  }
  const previous = perStore.get(key) ?? Promise.resolve();
  const next = previous.then(write, write);
  const settled = next.then(
    () => undefined,
    () => undefined,
  );
  perStore.set(key, settled);
  store.hold?.(settled);
  void settled.then(() => {
    if (perStore.get(key) === settled) perStore.delete(key);
  });
  return next;
}
