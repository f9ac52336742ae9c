/**
 * One reading of a page's line blocks for every reader of a range of pages: the book map, the page
 * run and the passages read the opening pages at once, and each would otherwise build the same
 * lines again from the shared text. The same blocks also let the paragraphs a page reads alone be
 * found once between them. The most recently read pages are kept, by pdf.js's page object as the
 * shared text is; a failed reading is not kept, so the next reader tries again.
 */
import type { ContentBlock } from '../../store';
import { RecentlyUsed } from './recentlyUsed';

export const keptPageLineBlocks = 32;

interface Kept {
  documentId: string;
  pageIndex: number;
  blocks: Promise<ContentBlock[]>;
}

const kept = new RecentlyUsed<object, Kept>(keptPageLineBlocks);

/** The page's line blocks, read by `read` unless this page's were read for the same book already. */
export function pageLineBlocks(
  page: object,
  documentId: string,
  pageIndex: number,
  read: () => Promise<ContentBlock[]>,
): Promise<ContentBlock[]> {
  const known = kept.get(page);
  if (known !== undefined && known.documentId === documentId && known.pageIndex === pageIndex) return known.blocks;
  const entry: Kept = { documentId, pageIndex, blocks: read() };
  kept.set(page, entry);
  entry.blocks.catch(() => {
    if (kept.peek(page) === entry) kept.delete(page);
  });
  return entry.blocks;
}

/** Forgets every kept page; called whenever a book is opened. */
export function clearPageLineBlocks(): void {
  kept.clear();
}
