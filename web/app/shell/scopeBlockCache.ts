// The paragraph blocks of page ranges of the open book, one pending read per range: concurrent
// readers share it, a failed read is forgotten so that it is tried again, and the book map seeds
// single pages it has already read. Only the most recently used ranges are kept, so a book of
// thousands of pages does not keep all of its paragraphs; the page of every block read is
// remembered, so a block whose range was dropped can be read again.
import type { ContentBlock } from '../../store';

export const scopeBlockCacheLimit = 48;

export const scopeBlockKey = (documentHash: string, first: number, last: number) => `${documentHash}:${first}:${last}`;

/** A block found among the ranges read, with the blocks of its range (its neighbours). */
export interface FoundBlock {
  block: ContentBlock;
  blocks: readonly ContentBlock[];
}

export class ScopeBlockCache {
  /** Least recently used first. */
  private readonly entries = new Map<string, Promise<ContentBlock[]>>();
  /** Block id → page, for every block read or seeded since the cache was last cleared. */
  private readonly blockPages = new Map<string, number>();
  /** Raised by every clear, so that a read of the book before does not fill the index. */
  private clears = 0;

  read(documentHash: string, first: number, last: number, reader: () => Promise<ContentBlock[]>): Promise<ContentBlock[]> {
    const key = scopeBlockKey(documentHash, first, last);
    const existing = this.entries.get(key);
    if (existing) {
      this.entries.delete(key);
      this.entries.set(key, existing);
      return existing;
    }
    const pending = reader();
    const clears = this.clears;
    this.keep(key, pending);
    pending.then(
      (blocks) => {
        if (clears === this.clears) this.remember(blocks);
      },
      () => {
        if (this.entries.get(key) === pending) this.entries.delete(key);
      },
    );
    return pending;
  }

  /** Keeps a page's paragraphs under its single-page key when the key is still free. */
  seed(documentHash: string, pageIndex: number, blocks: ContentBlock[]): void {
    const key = scopeBlockKey(documentHash, pageIndex, pageIndex);
    if (this.entries.has(key)) return;
    this.keep(key, Promise.resolve(blocks));
    this.remember(blocks);
  }

  /**
   * The first block, over the ranges kept (once each has settled) in their order, whose id is
   * wanted; nothing when none holds one.
   */
  async find(wanted: ReadonlySet<string>): Promise<FoundBlock | undefined> {
    const results = await Promise.allSettled([...this.entries.values()]);
    for (const result of results) {
      if (result.status !== 'fulfilled') continue;
      const block = result.value.find((candidate) => wanted.has(candidate.blockId));
      if (block) return { block, blocks: result.value };
    }
    return undefined;
  }

  /** The page of the first wanted block that was ever read, also when its range is no longer kept. */
  pageOf(wanted: Iterable<string>): number | undefined {
    for (const blockId of wanted) {
      const page = this.blockPages.get(blockId);
      if (page !== undefined) return page;
    }
    return undefined;
  }

  clear(): void {
    this.clears += 1;
    this.entries.clear();
    this.blockPages.clear();
  }

  private keep(key: string, blocks: Promise<ContentBlock[]>): void {
    this.entries.set(key, blocks);
    for (const oldest of this.entries.keys()) {
      if (this.entries.size <= scopeBlockCacheLimit) break;
      this.entries.delete(oldest);
    }
  }

  private remember(blocks: readonly ContentBlock[]): void {
    for (const block of blocks) this.blockPages.set(block.blockId, block.pageIndex);
  }
}
