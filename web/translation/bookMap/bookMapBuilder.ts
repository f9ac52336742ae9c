import { bookMapSchema, type BookMap, type ContentBlock, type DocumentSection } from '../../store';
import {
  askPageAhead,
  askPageTextAhead,
  extractScopeContentBlocks,
  groupBlocksIntoParagraphs,
  pageReadAhead,
  textReadAhead,
  type TextDocument,
} from '../../pdf';
import { createBookMap, foldPageIntoBookMap, isBookMapCompatibleWithSections, isPageBuilt } from './bookMap';

/**
 * The background builder of the book map: it walks the pages from the one being read to the end
 * and then back to the first, folds each into the map, and saves as it goes, yielding to the
 * page often so that reading never stalls. While a page is read and folded, the text of the next
 * few pages is already asked for, so that pdf.js's worker always has a page to extract meanwhile
 * (with one page asked ahead it waited whenever this thread was busy as it finished that page),
 * and the pages after those are opened, so that their text can be asked for without waiting.
 */

export const bookMapSaveInterval = 10;
export const bookMapYieldInterval = 2;
export const bookMapSavePauseMs = 200;

/** The store operations the builder uses (the reader store satisfies it). */
export interface BookMapStore {
  getBookMap(documentId: string): Promise<unknown>;
  putBookMap(record: BookMap & { updatedAt: string }): Promise<unknown>;
}

export interface BookMapBuildOptions {
  document: TextDocument;
  documentId: string;
  pageCount: number;
  /** The outline's sections (none without an outline). */
  sections: readonly DocumentSection[];
  currentPage: number;
  store: BookMapStore | undefined;
  signal: AbortSignal;
  /** Every published state of the map. */
  onMap(map: BookMap): void;
  /** The non-empty paragraphs of each folded page. */
  onParagraphs?(pageIndex: number, paragraphs: ContentBlock[]): void;
  /** Waits; a test may pass its own clock. */
  sleep?(ms: number): Promise<void>;
  now?(): Date;
}

const defaultSleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Pages from the current one to the end, then from the one before it back to the first. */
export function bookMapPageOrder(pageCount: number, currentPage: number): number[] {
  const start = Math.min(Math.max(Math.trunc(currentPage) || 0, 0), pageCount - 1);
  const order: number[] = [];
  for (let page = start; page < pageCount; page += 1) order.push(page);
  for (let page = start - 1; page >= 0; page -= 1) order.push(page);
  return order;
}

/** The section a page is folded into: the first root that holds it, else the first section that does. */
export function sectionForPage(sections: readonly DocumentSection[], pageIndex: number): DocumentSection | undefined {
  const holds = (section: DocumentSection) => section.pageStart <= pageIndex && pageIndex <= section.pageEnd;
  return sections.find((section) => section.depth === 0 && holds(section)) ?? sections.find(holds);
}

async function resumeOrCreate(options: BookMapBuildOptions): Promise<BookMap> {
  const { store, documentId, pageCount, sections } = options;
  try {
    const stored = await store?.getBookMap(documentId);
    const parsed = bookMapSchema.safeParse(stored);
    if (parsed.success && parsed.data.pageCount === pageCount && isBookMapCompatibleWithSections(parsed.data, sections)) {
      return parsed.data;
    }
  } catch {
    // A failing read starts an empty map.
  }
  return createBookMap(documentId, pageCount);
}

/** A page's line blocks and paragraphs; both empty when the page cannot be read. */
async function readPage(
  options: BookMapBuildOptions,
  pageIndex: number,
): Promise<{ lines: ContentBlock[]; paragraphs: ContentBlock[] }> {
  try {
    const lines = await extractScopeContentBlocks(options.document, options.documentId, pageIndex, pageIndex);
    return { lines, paragraphs: groupBlocksIntoParagraphs(lines) };
  } catch {
    return { lines: [], paragraphs: [] };
  }
}

/**
 * Builds (or resumes) the book map until every page is folded or the signal is cancelled. The
 * returned promise ends with the last map; a cancelled build ends quietly with the map so far.
 */
export async function buildBookMap(options: BookMapBuildOptions): Promise<BookMap | undefined> {
  const sleep = options.sleep ?? defaultSleep;
  const now = options.now ?? (() => new Date());
  const { signal } = options;
  if (options.pageCount <= 0 || signal.aborted) return undefined;
  let map = await resumeOrCreate(options);
  if (signal.aborted) return map;
  options.onMap(map);
  const save = (value: BookMap) => {
    options.store?.putBookMap({ ...value, updatedAt: now().toISOString() }).catch(() => undefined);
  };
  const pending = bookMapPageOrder(options.pageCount, options.currentPage).filter((page) => !isPageBuilt(map, page));
  await sleep(0);
  let folded = 0;
  let unsaved = 0;
  for (const [position, pageIndex] of pending.entries()) {
    if (signal.aborted) return map;
    const reading = readPage(options, pageIndex);
    for (const next of pending.slice(position + 1, position + 1 + textReadAhead)) askPageTextAhead(options.document, next, signal);
    for (const next of pending.slice(position + 1 + textReadAhead, position + 1 + pageReadAhead)) askPageAhead(options.document, next, signal);
    const { lines, paragraphs } = await reading;
    if (signal.aborted) return map;
    map = foldPageIntoBookMap(map, sectionForPage(options.sections, pageIndex), pageIndex, paragraphs, lines);
    if (paragraphs.length > 0) options.onParagraphs?.(pageIndex, paragraphs);
    folded += 1;
    unsaved += 1;
    if (folded % bookMapSaveInterval === 0) {
      options.onMap(map);
      save(map);
      unsaved = 0;
      await sleep(bookMapSavePauseMs);
    } else if (folded % bookMapYieldInterval === 0) {
      await sleep(0);
    }
  }
  if (signal.aborted) return map;
  options.onMap(map);
  if (unsaved > 0 || pending.length === 0) save(map);
  return map;
}
