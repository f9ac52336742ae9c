import { documentSectionSchema, type DocumentSection } from '../../store';

/**
 * The builder every section source shares: a titled, levelled list of page entries becomes
 * `DocumentSection`s, each ending where the next entry of the same or a higher level begins.
 */

/** An outline entry before it becomes a section: depth 0 is a root; the page is 0-based or unknown. */
export interface OutlineEntry {
  title: string;
  depth: number;
  pageIndex: number | null;
  /** Where on its page the entry's heading stands (its paragraph's reading order), when known. */
  readingOrder?: number;
}

/** An entry whose page is known. */
export interface PlacedEntry extends OutlineEntry {
  pageIndex: number;
}

export interface SectionBuildOptions {
  idPrefix?: string;
  source?: DocumentSection['source'];
}

/**
 * Gives a page-less entry the page of the first later, deeper entry that has one (anywhere
 * later in the list, not only within its own subtree), then drops entries that are untitled,
 * still without a page, or outside the book.
 */
export function fillAndFilterEntries(entries: readonly OutlineEntry[], pageCount: number): PlacedEntry[] {
  const filled: Array<number | null> = new Array(entries.length).fill(null);
  // Later entries with a page, nearest on top; depths strictly grow towards the bottom,
  // because a nearer entry at least as deep makes every farther, shallower one redundant.
  const placed: Array<{ depth: number; pageIndex: number }> = [];
  for (let i = entries.length - 1; i >= 0; i -= 1) {
    const entry = entries[i];
    if (entry.pageIndex !== null) {
      filled[i] = entry.pageIndex;
      while (placed.length > 0 && placed[placed.length - 1].depth <= entry.depth) placed.pop();
      placed.push({ depth: entry.depth, pageIndex: entry.pageIndex });
      continue;
    }
    filled[i] = nearestDeeper(placed, entry.depth);
  }
  const result: PlacedEntry[] = [];
  entries.forEach((entry, i) => {
    const pageIndex = filled[i];
    if (entry.title.trim() === '' || pageIndex === null) return;
    if (!Number.isInteger(pageIndex) || pageIndex < 0 || pageIndex >= pageCount) return;
    const readingOrder = entry.readingOrder !== undefined && entry.readingOrder > 0 ? { readingOrder: entry.readingOrder } : {};
    result.push({ title: entry.title, depth: entry.depth, pageIndex, ...readingOrder });
  });
  return result;
}

/** The page of the nearest stacked entry deeper than `depth` (the stack's depths grow downwards). */
function nearestDeeper(placed: ReadonlyArray<{ depth: number; pageIndex: number }>, depth: number): number | null {
  let low = 0;
  let high = placed.length - 1;
  let found: number | null = null;
  // The top of the stack is the last element; find the highest index whose depth exceeds `depth`.
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (placed[middle].depth > depth) {
      found = middle;
      low = middle + 1;
    } else high = middle - 1;
  }
  return found === null ? null : placed[found].pageIndex;
}

/**
 * Sections from entries: ids are the prefix, "-" and the position among the kept entries. An entry
 * whose heading stands below other blocks of its page begins there: the section before it ends on
 * that page too, and the page is shared between them.
 */
export function buildDocumentSections(
  entries: readonly OutlineEntry[],
  documentId: string,
  pageCount: number,
  options: SectionBuildOptions = {},
): DocumentSection[] {
  if (!(pageCount > 0)) throw new RangeError('Page count must be positive');
  const idPrefix = options.idPrefix ?? 'outline';
  const source = options.source ?? 'pdf-outline';
  const kept = fillAndFilterEntries(entries, pageCount);
  const ends = new Array<number>(kept.length);
  // Entries still waiting for the next entry of the same or a smaller depth.
  const open: number[] = [];
  for (let i = kept.length - 1; i >= 0; i -= 1) {
    while (open.length > 0 && kept[open[open.length - 1]].depth > kept[i].depth) open.pop();
    const next = open.length > 0 ? kept[open[open.length - 1]] : undefined;
    const nextFirstPage = next && next.readingOrder === undefined ? next.pageIndex - 1 : next?.pageIndex;
    ends[i] = nextFirstPage !== undefined ? Math.max(kept[i].pageIndex, nextFirstPage) : pageCount - 1;
    open.push(i);
  }
  return kept.map((entry, i) =>
    documentSectionSchema.parse({
      sectionId: `${idPrefix}-${i}`,
      documentId,
      title: entry.title,
      depth: entry.depth,
      pageStart: entry.pageIndex,
      pageEnd: ends[i],
      source,
      ...(entry.readingOrder !== undefined ? { readingOrder: entry.readingOrder } : {}),
    }),
  );
}
