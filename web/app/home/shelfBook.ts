// One entry of the bookshelf, built from a stored book record, and the progress figures the home
// screen shows for it.
import type { DocumentRecord } from '../../store';
import { SAMPLE_BOOK_CONTENT_HASH } from '../sampleBook/sampleBook';

export interface ShelfBook {
  contentHash: string;
  /** The stored document id (the store keys a book's chapters and cards by it). */
  documentId: string;
  title: string;
  pageCount: number;
  lastPageIndex: number;
  updatedAt: string;
  coverDataUrl?: string;
  translatedChapters: number;
  dueFlashcards: number;
  /** Whether the source PDF is stored on this device; undefined when the book's details were not loaded. */
  sourceSaved?: boolean;
  /** Whether the reader hid the book from the shelf. */
  hidden: boolean;
}

export interface ShelfBookDetails {
  translatedChapters: number;
  dueFlashcards: number;
  sourceSaved: boolean;
}

export function isSampleBook(book: Pick<ShelfBook, 'contentHash'>): boolean {
  return book.contentHash === SAMPLE_BOOK_CONTENT_HASH;
}

export function toShelfBook(record: DocumentRecord, details?: ShelfBookDetails): ShelfBook {
  return {
    contentHash: record.contentHash,
    documentId: record.documentId,
    title: record.shelfTitle ?? record.title,
    pageCount: record.pageCount,
    lastPageIndex: record.lastPageIndex,
    updatedAt: record.updatedAt,
    ...(record.coverDataUrl ? { coverDataUrl: record.coverDataUrl } : {}),
    translatedChapters: details?.translatedChapters ?? 0,
    dueFlashcards: details?.dueFlashcards ?? 0,
    ...(details ? { sourceSaved: details.sourceSaved } : {}),
    hidden: record.shelfHidden === true,
  };
}

/** The page the reader reached, counted from 1. */
export const readingPage = (book: Pick<ShelfBook, 'lastPageIndex'>): number => book.lastPageIndex + 1;

/** The progress text's figure: at least 1, rounded. */
export function progressPercent(book: Pick<ShelfBook, 'lastPageIndex' | 'pageCount'>): number {
  return Math.max(1, Math.round((readingPage(book) / book.pageCount) * 100));
}

/** The progress bar's width in percent: at most 100. */
export function progressWidth(book: Pick<ShelfBook, 'lastPageIndex' | 'pageCount'>): number {
  return Math.min(100, (readingPage(book) / book.pageCount) * 100);
}
