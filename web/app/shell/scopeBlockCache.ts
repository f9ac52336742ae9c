// The paragraph blocks of page ranges of the open book, one pending read per range: concurrent
// readers share it, a failed read is forgotten so that it is tried again, and the book map seeds
// single pages it has already read.
import type { ContentBlock } from '../../store';

export const scopeBlockKey = (documentHash: string, first: number, last: number) => `${documentHash}:${first}:${last}`;

export class ScopeBlockCache {
  private readonly entries = new Map<string, Promise<ContentBlock[]>>();

  read(documentHash: string, first: number, last: number, reader: () => Promise<ContentBlock[]>): Promise<ContentBlock[]> {
    const key = scopeBlockKey(documentHash, first, last);
    const existing = this.entries.get(key);
    if (existing) return existing;
    const pending = reader();
    this.entries.set(key, pending);
    pending.catch(() => {
      if (this.entries.get(key) === pending) this.entries.delete(key);
    });
    return pending;
  }

  /** Keeps a page's paragraphs under its single-page key when the key is still free. */
  seed(documentHash: string, pageIndex: number, blocks: ContentBlock[]): void {
    const key = scopeBlockKey(documentHash, pageIndex, pageIndex);
    if (!this.entries.has(key)) this.entries.set(key, Promise.resolve(blocks));
  }

  /** Every block of every range read successfully so far, once all pending reads have settled. */
  async settledBlocks(): Promise<ContentBlock[]> {
    const results = await Promise.allSettled([...this.entries.values()]);
    return results.flatMap((result) => (result.status === 'fulfilled' ? result.value : []));
  }

  clear(): void {
    this.entries.clear();
  }
}
