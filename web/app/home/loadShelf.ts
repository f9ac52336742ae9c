// Listing the shelf from the current account's store. Loads may overlap (an open, a stored cover or
// source can each start one); a counter lets only the newest touch the lists, and an account
// change raises it too so that a load for the old account is dropped.
import type { ReaderStore } from '../../store';
import { isCardDue } from '../../study';
import { isSampleBook, toShelfBook, type ShelfBook, type ShelfBookDetails } from './shelfBook';

/** How many of the newest visible books the home screen shows, with their details. */
export const RECENT_BOOK_COUNT = 11;

export type ShelfStore = Pick<
  ReaderStore,
  'listShelfEntries' | 'getDocument' | 'listTranslatedChapters' | 'getSourcePdf' | 'getFlashcards'
>;

export interface ShelfLists {
  recentBooks: ShelfBook[];
  visibleBooks: ShelfBook[];
  hiddenBooks: ShelfBook[];
}

export interface ShelfState extends ShelfLists {
  shelfLoading: boolean;
}

export const initialShelfState: ShelfState = { recentBooks: [], visibleBooks: [], hiddenBooks: [], shelfLoading: true };
const emptyLists: ShelfLists = { recentBooks: [], visibleBooks: [], hiddenBooks: [] };

export interface ShelfLoaderDeps {
  getStore(): Promise<ShelfStore | undefined>;
  /** Receives the lists (when they change) and the end of loading. */
  publish(update: Partial<ShelfState>): void;
  now?: () => Date;
}

export interface ShelfLoader {
  /** Lists the shelf again; resolves once this load has ended (or was overtaken). */
  loadShelf(): Promise<void>;
  /** Drops every load still running (the account changed). */
  invalidate(): void;
}

const orNone = <T>(promise: Promise<T>): Promise<T | undefined> => promise.catch(() => undefined);

/** A shown book's details and its cover: only these books' records are read whole. */
async function detailsOf(store: ShelfStore, book: ShelfBook, now: Date): Promise<ShelfBookDetails & Pick<ShelfBook, 'coverDataUrl'>> {
  const [chapters, source, deck, record] = await Promise.all([
    orNone(store.listTranslatedChapters(book.documentId)),
    orNone(store.getSourcePdf(book.contentHash)),
    orNone(store.getFlashcards(book.documentId)),
    orNone(store.getDocument(book.contentHash)),
  ]);
  return {
    translatedChapters: chapters?.length ?? 0,
    dueFlashcards: deck?.cards.filter((card) => isCardDue(card, now)).length ?? 0,
    sourceSaved: isSampleBook(book) || source !== undefined,
    ...(record?.coverDataUrl ? { coverDataUrl: record.coverDataUrl } : {}),
  };
}

export function createShelfLoader(deps: ShelfLoaderDeps): ShelfLoader {
  const now = deps.now ?? (() => new Date());
  let counter = 0;

  async function list(store: ShelfStore): Promise<ShelfLists> {
    const books = (await store.listShelfEntries()).map((entry) => toShelfBook(entry));
    const visible = books.filter((book) => !book.hidden);
    const recent = visible.slice(0, RECENT_BOOK_COUNT);
    const at = now();
    const details = await Promise.all(recent.map((book) => detailsOf(store, book, at)));
    const detailed = new Map(recent.map((book, index) => [book.contentHash, { ...book, ...details[index] }]));
    const withDetails = (book: ShelfBook) => detailed.get(book.contentHash) ?? book;
    return {
      recentBooks: recent.map(withDetails),
      visibleBooks: visible.map(withDetails),
      hiddenBooks: books.filter((book) => book.hidden),
    };
  }

  return {
    async loadShelf() {
      counter += 1;
      const noted = counter;
      const holds = () => noted === counter;
      let lists: ShelfLists | undefined;
      try {
        const store = await deps.getStore();
        if (store) lists = await list(store);
      } catch {
        lists = emptyLists;
      }
      if (!holds()) return;
      deps.publish({ ...lists, shelfLoading: false });
    },
    invalidate() {
      counter += 1;
    },
  };
}
