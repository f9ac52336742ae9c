// The shell's three shelf changes: each one is written to the current account's store and
// followed by a shelf reload that it waits for.
import type { ReaderStore } from '../../store';
import { ShelfUnavailableError } from './shelfManager';
import type { ShelfBook } from './shelfBook';

export interface ShelfOperations {
  onRename(book: ShelfBook, title: string): Promise<void>;
  onHide(book: ShelfBook): Promise<void>;
  onRestore(book: ShelfBook): Promise<void>;
}

export function createShelfOperations(
  getStore: () => Promise<Pick<ReaderStore, 'updateDocumentShelf'> | undefined>,
  loadShelf: () => Promise<void>,
): ShelfOperations {
  const change = async (book: ShelfBook, changes: { title?: string; hidden?: boolean }) => {
    const store = await getStore();
    if (!store) throw new ShelfUnavailableError();
    await store.updateDocumentShelf(book.contentHash, changes);
    await loadShelf();
  };
  return {
    onRename: (book, title) => change(book, { title }),
    onHide: (book) => change(book, { hidden: true }),
    onRestore: (book) => change(book, { hidden: false }),
  };
}
