/**
 * A small cache of the most recently used entries, held in two arrays made once. Its entries are
 * found by a walk (the caches that use it keep a few dozen), and a new entry pushes out the one
 * used longest ago. The arrays are never replaced: where a cache is emptied or its entries turn
 * over, a hash map would leave its outgrown tables behind, and until the next full collection
 * those keep alive, for the collector of young objects, whatever they pointed to (a closed book's
 * pages, with their text and drawings). A weak map does no better where each value holds its own
 * key (a page's reading holds its first line): that collector keeps such an entry, and what it
 * holds, until the next full collection.
 */
export class RecentlyUsed<K, V> {
  readonly #keys: Array<K | undefined>;
  readonly #values: Array<V | undefined>;
  #size = 0;

  constructor(readonly capacity: number) {
    this.#keys = new Array<K | undefined>(capacity).fill(undefined);
    this.#values = new Array<V | undefined>(capacity).fill(undefined);
  }

  get size(): number {
    return this.#size;
  }

  #indexOf(key: K): number {
    for (let index = this.#size - 1; index >= 0; index -= 1) if (this.#keys[index] === key) return index;
    return -1;
  }

  /** Moves the entries after `index` one place down over it; the last place is left empty. */
  #close(index: number): void {
    for (let at = index; at < this.#size - 1; at += 1) {
      this.#keys[at] = this.#keys[at + 1];
      this.#values[at] = this.#values[at + 1];
    }
    this.#size -= 1;
    this.#keys[this.#size] = undefined;
    this.#values[this.#size] = undefined;
  }

  has(key: K): boolean {
    return this.#indexOf(key) >= 0;
  }

  /** The entry's value, which becomes the most recently used. */
  get(key: K): V | undefined {
    const index = this.#indexOf(key);
    if (index < 0) return undefined;
    const value = this.#values[index] as V;
    this.#close(index);
    this.#keys[this.#size] = key;
    this.#values[this.#size] = value;
    this.#size += 1;
    return value;
  }

  /** The entry's value, leaving the order of use as it is. */
  peek(key: K): V | undefined {
    const index = this.#indexOf(key);
    return index < 0 ? undefined : this.#values[index];
  }

  /** Sets the entry as the most recently used; the least recently used makes room where the cache is full. */
  set(key: K, value: V): void {
    const index = this.#indexOf(key);
    if (index >= 0) this.#close(index);
    else if (this.#size === this.capacity) this.#close(0);
    this.#keys[this.#size] = key;
    this.#values[this.#size] = value;
    this.#size += 1;
  }

  delete(key: K): boolean {
    const index = this.#indexOf(key);
    if (index < 0) return false;
    this.#close(index);
    return true;
  }

  clear(): void {
    this.#keys.fill(undefined, 0, this.#size);
    this.#values.fill(undefined, 0, this.#size);
    this.#size = 0;
  }
}

/** Pages whose readings are kept by the first of their lines: as many as the page run keeps line blocks of. */
export const KEPT_READINGS = 48;
