import {
  bookMapSchema,
  currentBookMapStructureVersion,
  wholeBookSectionId,
  type BookMap,
  type ContentBlock,
  type DocumentSection,
  type HeadingLine,
  type SectionStats,
} from '../../store';
import { classifyContentType, estimateUnits, extractRoutingFeatures, mergeRoutingFeatures } from '../pageRun/routingFeatures';

/**
 * The book map: per-section text statistics and the heading lines of the whole book, folded in
 * page by page as the pages are read.
 */

export const wholeBookTitle = '全書';
export const runningHeaderZone = 0.055;
const LABEL_PAIR_DISTANCE = 0.15;
const MIN_PAIRED_TITLE = 2;
const MAX_PAIRED_TITLE = 140;

const CHAPTER_LABEL = /^(?:chapter|part|unit|section)\s+\d+\s*$/iu;
const RUNNING_HEADER_TITLE = /^(?:\d{1,4}\s+)?((?:chapter|part|unit)\s+\d{1,2}\s*[|｜:–—-]\s*\S.*?)(?:\s+\d{1,4})?$/iu;
const CHAPTER_NUMBER = /^(?:(?:chapter|part|unit)\s+)?(\d{1,2})(?!\.\d)(?:\s*$|[\s.|｜:–—-]+\S)/iu;
const CHAPTER_HEADING_START = /^(?:(?:chapter|part|unit)\s+\d+\s*[|｜:–—-]|\d{1,2}\s*[|｜:–—])/iu;

export function createBookMap(documentId: string, pageCount: number): BookMap {
  if (!(pageCount > 0)) throw new RangeError('pageCount must be positive');
  return bookMapSchema.parse({
    structureVersion: currentBookMapStructureVersion,
    documentId,
    pageCount,
    builtPages: [],
    sections: [],
    headings: [],
  });
}

/** The map's heading lines as the heading-based section builders take them. */
export function bookMapHeadingRecords(map: BookMap): Array<HeadingLine & { kind: 'heading' }> {
  return map.headings.map((line) => ({ ...line, kind: 'heading' as const }));
}

export function isPageBuilt(map: BookMap, pageIndex: number): boolean {
  return map.builtPages.includes(pageIndex);
}

export function bookMapProgress(map: BookMap): number {
  return map.builtPages.length / map.pageCount;
}

/** Whether a stored map may be resumed with the book's current sections. */
export function isBookMapCompatibleWithSections(map: BookMap, sections: readonly DocumentSection[]): boolean {
  if (map.structureVersion !== currentBookMapStructureVersion) return false;
  const chapterIds = new Set(sections.filter((section) => section.depth === 0).map((section) => section.sectionId));
  const onlyWholeBook = map.sections.every((stats) => stats.sectionId === wholeBookSectionId);
  if (map.builtPages.length > 0 && onlyWholeBook && chapterIds.size > 0) return false;
  return map.sections.every((stats) => stats.sectionId === wholeBookSectionId || chapterIds.has(stats.sectionId));
}

function collapse(text: string): string {
  return text.replace(/\s+/gu, ' ').trim();
}

function chapterNumber(text: string): number | undefined {
  const match = CHAPTER_NUMBER.exec(text);
  return match ? Number(match[1]) : undefined;
}

function sectionStats(
  map: BookMap,
  section: DocumentSection | undefined,
  paragraphs: readonly ContentBlock[],
): SectionStats[] {
  const sectionId = section?.sectionId ?? wholeBookSectionId;
  const stored = map.sections.find((stats) => stats.sectionId === sectionId);
  const pageFeatures = extractRoutingFeatures(paragraphs);
  const features = stored ? mergeRoutingFeatures(stored.features, pageFeatures) : pageFeatures;
  const entry: SectionStats = {
    sectionId,
    title: section?.title ?? wholeBookTitle,
    pageStart: section?.pageStart ?? 0,
    pageEnd: section?.pageEnd ?? map.pageCount - 1,
    features,
    contentType: classifyContentType(features),
    estimatedUnits: estimateUnits(features),
  };
  return stored
    ? map.sections.map((stats) => (stats.sectionId === sectionId ? entry : stats))
    : [...map.sections, entry];
}

/** Heading blocks of a page, with chapter labels ("Chapter 3") paired with the title set just below them. */
function pageHeadingLines(paragraphs: readonly ContentBlock[], pageIndex: number): HeadingLine[] {
  const onPage = paragraphs.filter((block) => block.pageIndex === pageIndex);
  const labels = onPage.filter((block) => CHAPTER_LABEL.test(block.text.trim()));
  const pairs = new Map<ContentBlock, ContentBlock>();
  for (const label of labels) {
    let nearest: ContentBlock | undefined;
    for (const other of onPage) {
      if (other === label) continue;
      const distance = other.rect.y - label.rect.y;
      const length = other.text.trim().length;
      if (distance <= 0 || distance >= LABEL_PAIR_DISTANCE) continue;
      if (length < MIN_PAIRED_TITLE || length > MAX_PAIRED_TITLE) continue;
      if (!nearest || other.rect.y < nearest.rect.y) nearest = other;
    }
    if (nearest) pairs.set(label, nearest);
  }
  const paired = new Set(pairs.values());
  const lines: HeadingLine[] = [];
  for (const block of onPage) {
    if (block.kind !== 'heading' || labels.includes(block) || paired.has(block)) continue;
    const text = collapse(block.text);
    if (text !== '') lines.push({ text, pageIndex, readingOrder: block.readingOrder });
  }
  for (const label of labels) {
    lines.push({ text: collapse(label.text), pageIndex, readingOrder: label.readingOrder });
    const title = pairs.get(label);
    if (title) lines.push({ text: collapse(title.text), pageIndex, readingOrder: label.readingOrder + 1 });
  }
  return lines;
}

function runningHeaderTitle(lines: readonly ContentBlock[]): string | undefined {
  for (const block of lines) {
    if (block.rect.y >= runningHeaderZone) continue;
    const match = RUNNING_HEADER_TITLE.exec(collapse(block.text));
    if (match) return match[1];
  }
  return undefined;
}

/**
 * Adds one page to the map: its statistics to its section's entry, and its heading lines to the
 * book's. A page already folded leaves the map as it is.
 */
export function foldPageIntoBookMap(
  map: BookMap,
  section: DocumentSection | undefined,
  pageIndex: number,
  paragraphs: readonly ContentBlock[],
  lines: readonly ContentBlock[] = paragraphs,
): BookMap {
  if (!Number.isInteger(pageIndex) || pageIndex < 0 || pageIndex >= map.pageCount) {
    throw new RangeError('pageIndex outside the book');
  }
  if (isPageBuilt(map, pageIndex)) return map;
  const sections = sectionStats(map, section, paragraphs);
  const newLines = pageHeadingLines(paragraphs, pageIndex);
  let stored = map.headings;
  const title = runningHeaderTitle(lines);
  if (title !== undefined) {
    const number = chapterNumber(title);
    const pageNumbers = new Set(newLines.map((line) => chapterNumber(line.text)));
    const numberedEarlier =
      number !== undefined &&
      stored.some(
        (line) =>
          line.pageIndex < pageIndex && CHAPTER_HEADING_START.test(line.text) && chapterNumber(line.text) === number,
      );
    const key = title.toLowerCase();
    const sameText = stored.filter((line) => line.text.toLowerCase() === key);
    const seenHereOrBefore = sameText.some((line) => line.pageIndex <= pageIndex);
    if ((number === undefined || !pageNumbers.has(number)) && !numberedEarlier && !seenHereOrBefore) {
      stored = stored.filter((line) => line.text.toLowerCase() !== key);
      newLines.push({ text: title, pageIndex, readingOrder: 0 });
    }
  }
  return {
    ...map,
    builtPages: [...map.builtPages, pageIndex].sort((a, b) => a - b),
    sections,
    headings: [...stored, ...newLines],
  };
}
