import type { DocumentSection } from '../../store';
import { assembleTocLines, detectColumnDivider, tocRows, type TocLine } from './contentsLines';
import { comparableText, isContentsPage, minContentsPageEntries, parsePrintedTocPage, type TocEntry } from './contentsEntries';
import { endsInLabel } from './contentsEntryLine';
import { detectPrintedPageOffset, offsetProbeGroups, printedLabelNumber, type NumberedTocEntry } from './printedPageOffset';
import { pageTextContent, readPagesInOrder } from '../lines/pageTextContent';
import { buildDocumentSections } from './sectionBuilder';
import { nestNumberedSections } from './numberedChapters';

/** Sections from a printed table of contents among the book's first pages. */

/** What the contents reader needs of an opened document (pdf.js's document proxy satisfies it). */
export interface TocDocument {
  readonly numPages: number;
  getPage(pageNumber: number): Promise<{ getTextContent(): Promise<{ items: ReadonlyArray<object> }> }>;
  getPageLabels(): Promise<readonly string[] | null>;
}

export interface TocPage {
  pageIndex: number;
  entries: TocEntry[];
}

export interface PagedTocEntry extends TocEntry {
  pageIndex: number;
}

const SCANNED_PAGES = 15;
const MAX_RUN_PAGES = 12;
const MIN_EXTENSION_ENTRIES = 5;
const MIN_ENTRIES = 3;
const MAX_DROPPED_SHARE = 0.25;
const MAX_DEPTH = 2;
const MIN_ROOTS = 3;
const MIN_SPAN = 0.6;

type TocPageProxy = Awaited<ReturnType<TocDocument['getPage']>>;

/**
 * Reads a page's text items with `read`. The page is not cleaned up after: its text is held by the
 * shared text cache, not by the page, and a cleanup would throw away the drawing a view or the
 * figure detection already had of it, which pdf.js's worker would then be asked for again.
 */
async function readPageItems<T>(page: TocPageProxy, read: (items: ReadonlyArray<object>) => T): Promise<T> {
  return read((await pageTextContent(page)).items);
}

async function readPage<T>(
  document: TocDocument,
  pageIndex: number,
  read: (items: ReadonlyArray<object>) => T,
): Promise<T> {
  return readPageItems(await document.getPage(pageIndex + 1), read);
}

function pageTocLines(items: ReadonlyArray<object>): TocLine[] {
  const rows = tocRows(items);
  return assembleTocLines(rows, detectColumnDivider(rows));
}

/**
 * A page's contents lines where it can hold `fewest` entries, else none. An entry line ends in
 * a page label, and a line ends where one of its items ends (items are joined with a space), so
 * a page with fewer items that end in a label holds fewer entries: most pages are not contents,
 * and their lines are not assembled.
 */
function pageTocLinesHolding(fewest: number): (items: ReadonlyArray<object>) => TocLine[] {
  return (items) => {
    let ending = 0;
    for (const item of items) {
      const str = (item as { str?: unknown }).str;
      if (typeof str === 'string' && endsInLabel(str.trim())) ending += 1;
    }
    return ending >= fewest ? pageTocLines(items) : [];
  };
}

/** A page's text for the offset search: its items' texts joined with one space. */
function pageTextOf(items: ReadonlyArray<object>): string {
  return items.map((item) => {
    const str = (item as { str?: unknown }).str;
    return typeof str === 'string' ? str : ' ';
  }).join(' ');
}

/** The longest run of consecutive page indexes (the first on equal length). */
export function longestConsecutiveRun(pageIndexes: readonly number[]): number[] {
  let best: number[] = [];
  let current: number[] = [];
  for (const index of pageIndexes) {
    current = current.length > 0 && index === current[current.length - 1] + 1 ? [...current, index] : [index];
    if (current.length > best.length) best = current;
  }
  return best;
}

/** Labels that say more than the 1-based page numbers: at least one differs. */
export function hasMeaningfulPageLabels(labels: readonly string[] | null | undefined): labels is readonly string[] {
  return !!labels && labels.length > 0 && labels.some((label, i) => label.trim() !== String(i + 1));
}

/** The index of the first page whose label equals the printed one (trimmed, lower-cased), or undefined. */
export function resolveLabelledPageIndex(labels: readonly string[], label: string): number | undefined {
  const wanted = label.trim().toLowerCase();
  const index = labels.findIndex((candidate) => candidate.trim().toLowerCase() === wanted);
  return index < 0 ? undefined : index;
}

/** Entries in page order: an entry whose page goes back before the last kept one is dropped. */
export function monotonicEntries<T extends { pageIndex: number }>(entries: readonly T[]): T[] {
  const kept: T[] = [];
  for (const entry of entries) {
    if (kept.length === 0 || entry.pageIndex >= kept[kept.length - 1].pageIndex) kept.push(entry);
  }
  return kept;
}

/** Repeated titles, and entries on the page of the entry before them, go at least one level down. */
export function demoteRepeatedTocEntries<T extends { title: string; depth: number; pageIndex: number }>(
  entries: readonly T[],
): T[] {
  const counts = new Map<string, number>();
  for (const entry of entries) {
    const key = comparableText(entry.title);
    if (key !== '') counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  const result: T[] = [];
  entries.forEach((entry, i) => {
    const previous = i > 0 ? result[i - 1] : undefined;
    const samePage = previous !== undefined && previous.pageIndex === entry.pageIndex;
    const repeated = (counts.get(comparableText(entry.title)) ?? 0) > 1;
    if (!samePage && !repeated) {
      result.push(entry);
      return;
    }
    const floor = samePage ? previous.depth + 1 : 1;
    result.push({ ...entry, depth: Math.min(MAX_DEPTH, Math.max(entry.depth, floor)) });
  });
  return result;
}

/** At least 3 roots whose first pages span at least 60 % of the book. */
export function isUsefulPrintedToc(sections: readonly DocumentSection[], pageCount: number): boolean {
  const starts = sections.filter((section) => section.depth === 0).map((section) => section.pageStart);
  if (starts.length < MIN_ROOTS || pageCount <= 0) return false;
  return (Math.max(...starts) - Math.min(...starts) + 1) / pageCount >= MIN_SPAN;
}

/** Sections from contents entries with their pages, or none when the entries look unreliable. */
export function buildPrintedTocSections(
  entries: readonly PagedTocEntry[],
  documentId: string,
  pageCount: number,
): DocumentSection[] {
  if (pageCount <= 0 || entries.length === 0) return [];
  const inRange = entries.filter((entry) => entry.pageIndex >= 0 && entry.pageIndex < pageCount);
  const ordered = monotonicEntries(inRange);
  if (ordered.length === 0 || inRange.length - ordered.length > MAX_DROPPED_SHARE * inRange.length) return [];
  const top = Math.min(...ordered.map((entry) => entry.depth));
  const levelled = demoteRepeatedTocEntries(ordered.map((entry) => ({ ...entry, depth: entry.depth - top })));
  const sections = buildDocumentSections(levelled, documentId, pageCount, {
    idPrefix: 'printed-toc',
    source: 'detected-heading',
  });
  return isUsefulPrintedToc(sections, pageCount) ? sections : [];
}

async function readPageLabels(document: TocDocument): Promise<readonly string[] | null> {
  try {
    return await document.getPageLabels();
  } catch {
    return null;
  }
}

async function contentsRun(document: TocDocument): Promise<TocPage[]> {
  const pageCount = document.numPages;
  const found = new Map<number, TocPage>();
  // Every scanned page is read, so each page's text is asked for while the one before it is read.
  await readPagesInOrder(document, 0, Math.min(SCANNED_PAGES, pageCount) - 1, async (page, pageIndex) => {
    const lines = await readPageItems(page, pageTocLinesHolding(minContentsPageEntries));
    const entries = parsePrintedTocPage(lines);
    if (isContentsPage(lines, entries)) found.set(pageIndex, { pageIndex, entries });
  });
  const run = longestConsecutiveRun([...found.keys()]).map((pageIndex) => found.get(pageIndex)!);
  if (run.length === 0) return [];
  for (let next = run[run.length - 1].pageIndex + 1; run.length < MAX_RUN_PAGES && next < pageCount; next += 1) {
    const entries = parsePrintedTocPage(await readPage(document, next, pageTocLinesHolding(MIN_EXTENSION_ENTRIES)));
    if (entries.length < MIN_EXTENSION_ENTRIES) break;
    run.push({ pageIndex: next, entries });
  }
  return run;
}

async function pagesByOffset(
  document: TocDocument,
  entries: readonly TocEntry[],
  lowestPage: number,
): Promise<PagedTocEntry[]> {
  const numbered: NumberedTocEntry[] = [];
  for (const entry of entries) {
    const number = printedLabelNumber(entry.label);
    if (number !== undefined) numbered.push({ ...entry, number });
  }
  const texts = new Map<number, Promise<string>>();
  const pageText = (pageIndex: number) => {
    let text = texts.get(pageIndex);
    if (!text) {
      text = readPage(document, pageIndex, pageTextOf);
      texts.set(pageIndex, text);
    }
    return text;
  };
  for (const group of offsetProbeGroups(numbered)) {
    const offset = await detectPrintedPageOffset(group, document.numPages, pageText, lowestPage);
    if (offset !== undefined) {
      return numbered.map(({ number, ...entry }) => ({ ...entry, pageIndex: number - 1 + offset }));
    }
  }
  return [];
}

/**
 * Sections read from printed contents pages among the first 15 pages, possibly none. A failure
 * to read a page is passed on; missing page labels are not a failure.
 */
export async function extractPrintedTocSections(document: TocDocument, documentId: string): Promise<DocumentSection[]> {
  const pageCount = document.numPages;
  if (pageCount <= 0) return [];
  const run = await contentsRun(document);
  const entries = run.flatMap((page) => page.entries);
  if (entries.length < MIN_ENTRIES) return [];
  const labels = await readPageLabels(document);
  let paged: PagedTocEntry[] = [];
  if (hasMeaningfulPageLabels(labels)) {
    for (const entry of entries) {
      const pageIndex = resolveLabelledPageIndex(labels, entry.label);
      if (pageIndex !== undefined) paged.push({ ...entry, pageIndex });
    }
  }
  if (paged.length < MIN_ENTRIES) {
    paged = await pagesByOffset(document, entries, run[run.length - 1].pageIndex + 1);
  }
  return nestNumberedSections(buildPrintedTocSections(paged, documentId, pageCount));
}
