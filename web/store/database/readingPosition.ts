import { instantOf } from '../records/instants';
import { safeLocalStorage } from './localStore';
import type { DocumentRecord, ReadingMode, ReadingView } from '../records/storeSchemas';

/**
 * The last reading position of a book per account, kept in local storage
 * (written at once on every change) and in the book record (written later
 * through the document queue). On restore the newer of the two wins.
 */

export interface ReadingPosition {
  pageIndex: number;
  /** Scroll offset within the page or chapter, 0 to 1. */
  offset: number;
  mode: ReadingMode;
  view: ReadingView;
  updatedAt: string;
}

const epoch = '1970-01-01T00:00:00.000Z';

export function readingPositionKey(userId: string | null | undefined, contentHash: string): string {
  return `quillmere-reading-position:${userId ?? 'anonymous'}:${contentHash}`;
}

/** Writes the position to local storage; a position that cannot be written is simply not saved. */
export function saveReadingPosition(
  userId: string | null | undefined,
  contentHash: string,
  position: ReadingPosition,
): void {
  try {
    safeLocalStorage()?.setItem(readingPositionKey(userId, contentHash), JSON.stringify(position));
  } catch {
    // Full or refused storage: the book record still carries a position.
  }
}

function readLocalPosition(key: string): Partial<ReadingPosition> | undefined {
  try {
    const text = safeLocalStorage()?.getItem(key);
    if (text == null) return undefined;
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === 'object' ? (value as Partial<ReadingPosition>) : undefined;
  } catch {
    return undefined;
  }
}

function isUsable(local: Partial<ReadingPosition>, record: DocumentRecord | undefined): local is ReadingPosition {
  if (!Number.isInteger(local.pageIndex)) return false;
  if (typeof local.offset !== 'number' || !Number.isFinite(local.offset)) return false;
  if (local.mode !== 'chapter' && local.mode !== 'page') return false;
  if (local.view !== 'page' && local.view !== 'reflow') return false;
  if (typeof local.updatedAt !== 'string') return false;
  const localTime = instantOf(local.updatedAt);
  if (Number.isNaN(localTime)) return false;
  // Equal times keep the local value.
  return !record || !(localTime < instantOf(record.updatedAt));
}

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

/** The position to reopen a book at: the local one when it is usable and not older than the record. */
export function restoreReadingPosition(
  userId: string | null | undefined,
  contentHash: string,
  record: DocumentRecord | null | undefined,
  pageCount: number,
): ReadingPosition {
  const stored = record ?? undefined;
  const local = readLocalPosition(readingPositionKey(userId, contentHash));
  const usable = local && isUsable(local, stored) ? local : undefined;
  const lastPage = Math.max(0, pageCount - 1);
  return {
    pageIndex: clamp(usable?.pageIndex ?? stored?.lastPageIndex ?? 0, 0, lastPage),
    offset: clamp(usable?.offset ?? stored?.lastPageOffset ?? 0, 0, 1),
    mode: usable?.mode ?? stored?.lastReadingMode ?? 'chapter',
    view: usable?.view ?? stored?.lastReadingView ?? 'reflow',
    updatedAt: usable?.updatedAt ?? stored?.updatedAt ?? epoch,
  };
}
