import type { ContentBlock } from '../../store';
import { headingKindsInContext, joinHeadingLines } from './headingLines';
import { blockWithLazyId } from './lazyBlockIds';
import { classifyLine, LARGE_TYPE_FACTOR, MAX_READING_SIZE, relabelHeadingOnlyPage } from './lineKinds';
import { listingTexts } from './listingLines';
import { median } from './median';
import { isFolioText } from './pageFurniture';
import { pageLineBlocks } from './pageLineBlocks';
import { readPagesInOrder } from './pageTextContent';
import { pageTextLines, type PageTextLine, type TextPage } from './pageTextLines';
import { normalizePageBox } from './rects';
import { titleBlockKinds } from './titleBlockLines';

/** What the block reader needs of an opened document (pdf.js's document proxy satisfies it). */
export interface TextDocument {
  getPage(pageNumber: number): Promise<TextPage>;
}

/** The type size most of the page's characters are set in. */
function bodyTypeSize(lines: readonly PageTextLine[]): number {
  const bySize = lines.map((line) => ({ size: line.size, count: line.text.length })).sort((a, b) => a.size - b.size);
  const total = bySize.reduce((sum, entry) => sum + entry.count, 0);
  let seen = 0;
  for (const entry of bySize) {
    seen += entry.count;
    if (seen * 2 > total) return entry.size;
  }
  return 0;
}

/** The fewest lines, each this many type sizes long at least, that end flush at one right edge in running text. */
const MIN_JUSTIFIED_LINES = 3;
const MIN_JUSTIFIED_SIZES = 20;

/**
 * The largest type a page sets running text in, larger than its body's and in a size to read: three
 * long lines or more of it end flush at one right edge, as a justified paragraph's do and a
 * heading's never do; none where no such lines are. Only lines in large type are looked at.
 */
function justifiedTextSize(lines: readonly PageTextLine[], body: number): number | undefined {
  const counts = new Map<string, number>();
  let largest = 0;
  for (const { size, reading } of lines) {
    if (size < LARGE_TYPE_FACTOR * body || size > MAX_READING_SIZE || size <= largest) continue;
    if (reading.right - reading.left < MIN_JUSTIFIED_SIZES * size) continue;
    const key = `${size.toFixed(1)} ${Math.round(reading.right)}`;
    const count = (counts.get(key) ?? 0) + 1;
    counts.set(key, count);
    if (count >= MIN_JUSTIFIED_LINES) largest = size;
  }
  return largest > 0 ? largest : undefined;
}

/** A line set at most this much larger than the body is in the body's type. */
const BODY_SIZE_SHARE = 1.05;

/** The face most of the characters of the body's type are set in, counted on the lines set in one face. */
function bodyFace(lines: readonly PageTextLine[], body: number): string | undefined {
  const counts = new Map<string, number>();
  let most: string | undefined;
  for (const line of lines) {
    if (line.face === undefined || line.size > BODY_SIZE_SHARE * body || line.size * BODY_SIZE_SHARE < body) continue;
    const count = (counts.get(line.face) ?? 0) + line.text.length;
    counts.set(line.face, count);
    if (most === undefined || count > counts.get(most)!) most = line.face;
  }
  return most;
}

const NOTE_SIZE_SHARE = 0.92;
const NOTE_ZONE_TOP = 0.5;
/** Notes run on above the page's lower half only in type this much smaller than the body's, as notes are set. */
const HIGH_NOTE_SIZE_SHARE = 0.86;
/** A line of words: two letters together, where a column of line numbers has none. */
const WORDS = /\p{L}{2}/u;
const FOLIO_ZONE = 0.945;
const FOLIO_MAX_LENGTH = 70;
/**
 * A note's start: its number opening a line of words (a table's figures set as small are no
 * notes), its sign, or a permission or copyright note's opening.
 */
const NOTE_START = /^(?:\d{1,3}(?!\d)(?=.*\p{L}{2})|[*∗†‡§¶©]|copyright\b|permission to\b)/iu;
/** The columns whose notes are looked for: beyond this many, the rest of the page is not searched. */
const MAX_NOTE_COLUMNS = 64;
/** Lines whose bottoms differ by at most this share of their size stand on one baseline. */
const BASELINE_SHARE = 0.3;

/** A page number stands apart from the lines above it by more than this many of its heights. */
const FOLIO_APART = 1.5;

interface NoteRun {
  left: number;
  right: number;
  /** The run's lines from the foot upwards. */
  lines: number[];
  /** The topmost of its lines that opens a note. */
  top?: number;
  lastBottom: number;
  /** The top of the run's highest line. */
  lastTop: number;
  closed: boolean;
}

/** Takes a line into a note run, above the run's lines. */
function addToRun(run: NoteRun, line: PageTextLine, index: number, listing: ReadonlyMap<number, unknown>): void {
  run.lastBottom = line.reading.bottom;
  run.lastTop = line.reading.top;
  run.left = Math.min(run.left, line.reading.left);
  run.right = Math.max(run.right, line.reading.right);
  run.lines.push(index);
  if (!listing.has(index) && NOTE_START.test(line.text)) run.top = index;
}

function overlaps(a: { left: number; right: number }, b: { left: number; right: number }): boolean {
  return Math.min(a.right, b.right) > Math.max(a.left, b.left);
}

/**
 * Whether a line under the notes is the page's folio: short and in the band at the page's foot, or
 * a bare page number (see `isLowestPageNumber`).
 */
function isFolio(line: PageTextLine, position: number, upright: ReadonlyArray<{ line: PageTextLine }>): boolean {
  if (line.reading.bottom > FOLIO_ZONE * line.framePageHeight && line.text.length <= FOLIO_MAX_LENGTH) return true;
  return isLowestPageNumber(line, position, upright);
}

/**
 * Whether a line is a bare page number that is the page's lowest line and stands apart from the
 * lines above it: a folio, whatever its size (a book with a tall bottom margin sets its folio well
 * above the band at the page's foot; another sets it smaller than the text), and never a note.
 */
function isLowestPageNumber(line: PageTextLine, position: number, upright: ReadonlyArray<{ line: PageTextLine }>): boolean {
  const above = upright[position + 1]?.line;
  const height = line.reading.bottom - line.reading.top;
  return (
    position === 0 &&
    isFolioText(line.text.trim()) &&
    (above === undefined || line.reading.top - above.reading.bottom > FOLIO_APART * height)
  );
}

/**
 * The lines of the notes at the foot of the page's columns: in each column, the run of lines set
 * smaller than the body that ends it (below the folio, if any), begun in the page's lower half and
 * running on above it line close under line, up to the topmost of them that opens with a note's
 * number or sign (or a permission or copyright note's opening). They are read as the page's notes,
 * never as body text: a permission note at the foot of a paper's first column stands between that
 * column's text and the next column's.
 */
function noteZone(lines: readonly PageTextLine[], body: number, listing: ReadonlyMap<number, unknown>): Set<number> {
  const zone = new Set<number>();
  // Notes are set smaller than the body in the page's lower half: most pages have no such line.
  const mayHoldNotes = (line: PageTextLine) =>
    line.framePageHeight > 0 && !(line.size > NOTE_SIZE_SHARE * body) && !(line.reading.top < NOTE_ZONE_TOP * line.framePageHeight);
  if (body <= 0 || !lines.some(mayHoldNotes)) return zone;
  const upright = lines
    .map((line, index) => ({ line, index }))
    .filter(({ line }) => line.framePageHeight > 0)
    .sort((a, b) => b.line.reading.top - a.line.reading.top);
  const runs: NoteRun[] = [];
  // Stretches of the page's width whose foot holds body text: notes stand under it, never above.
  const bodyFeet: Array<{ left: number; right: number }> = [];
  for (const [position, { line, index }] of upright.entries()) {
    if (runs.length + bodyFeet.length > MAX_NOTE_COLUMNS) break;
    const span = line.reading;
    if (span.top < NOTE_ZONE_TOP * line.framePageHeight) {
      // Above the page's lower half, only the notes begun below run on, line close under line,
      // each a line of words in a note's type (a margin's line numbers and a contents page's
      // entries stop them).
      if (!runs.some((run) => !run.closed)) break;
      const noteLine = line.size <= HIGH_NOTE_SIZE_SHARE * body && !listing.has(index) && WORDS.test(line.text);
      for (const run of runs) {
        if (run.closed || !overlaps(run, span)) continue;
        if (!noteLine || run.lastTop - span.bottom > span.bottom - span.top) run.closed = true;
        else addToRun(run, line, index, listing);
      }
      continue;
    }
    const open = runs.filter((run) => !run.closed && overlaps(run, span));
    // A listing stands in the body, however small its type (its line numbers are no notes'
    // numbers); a lone line in a typewriter face set as small as notes may be a note's (an address).
    const inListing = listing.has(index) && [position - 1, position + 1].some((at) => at >= 0 && at < upright.length && listing.has(upright[at].index));
    if (line.size > NOTE_SIZE_SHARE * body || inListing) {
      if (open.length === 0 && isFolio(line, position, upright)) continue;
      for (const run of open) run.closed = true;
      bodyFeet.push({ left: span.left, right: span.right });
      continue;
    }
    if (open.length === 0 && (bodyFeet.some((foot) => overlaps(foot, span)) || isLowestPageNumber(line, position, upright))) continue;
    // A line on the baseline of a run's last line (a date beside a footer's text) is the run's too.
    const beside = runs.find((run) => !run.closed && Math.abs(run.lastBottom - span.bottom) <= BASELINE_SHARE * line.size);
    const run = open[0] ?? beside ?? { left: span.left, right: span.right, lines: [], lastBottom: span.bottom, lastTop: span.top, closed: false };
    if (run !== open[0] && run !== beside) runs.push(run);
    addToRun(run, line, index, listing);
  }
  for (const run of runs) {
    if (run.top === undefined) continue;
    for (const index of run.lines) {
      zone.add(index);
      if (index === run.top) break;
    }
  }
  return zone;
}

/** The line blocks of one page, in reading order, each with its guessed kind. */
export async function extractPageContentBlocks(
  page: TextPage,
  documentId: string,
  pageIndex: number,
): Promise<ContentBlock[]> {
  const { width: W, height: H } = page.getViewport({ scale: 1 });
  const lines = await pageTextLines(page);
  const heights: number[] = [];
  for (const line of lines) {
    const height = line.reading.bottom - line.reading.top;
    if (height > 0) heights.push(height);
  }
  const medianLineHeight = heights.length > 0 ? median(heights) : undefined;
  const body = bodyTypeSize(lines);
  const largest = lines.reduce((size, line) => Math.max(size, line.size), 0);
  const text = largest >= LARGE_TYPE_FACTOR * body ? justifiedTextSize(lines, body) : undefined;
  const guessed = lines.map((line) => ({
    text: line.text,
    kind: classifyLine(
      line.labelLength === undefined ? line.text : line.text.slice(line.labelLength),
      line.reading.top,
      line.reading.bottom - line.reading.top,
      line.framePageHeight,
      medianLineHeight,
      { line: line.size, body, largest, text },
    ),
  }));
  const listing = listingTexts(lines);
  const notes = noteZone(lines, body, listing);
  const kinds = titleBlockKinds(lines, headingKindsInContext(lines, relabelHeadingOnlyPage(guessed), body, bodyFace(lines, body)), body).map((kind, index) =>
    notes.has(index) ? ('footnote' as const) : listing.has(index) ? ('table' as const) : kind,
  );
  // A listing's line is read as the listing gives it; one it leaves out (a line number) makes no block.
  const kept: Array<{ line: PageTextLine; kind: (typeof kinds)[number] }> = [];
  lines.forEach((line, index) => {
    const text = listing.has(index) && !notes.has(index) ? listing.get(index) : line.text;
    if (text !== null && text !== undefined) kept.push({ line: text === line.text ? line : { ...line, text }, kind: kinds[index] });
  });
  const entries = joinHeadingLines(kept);
  return entries.map(({ line, kind }, readingOrder) => lineBlock(documentId, pageIndex, readingOrder, kind, line.text, normalizePageBox(line.page, W, H)));
}

/**
 * A line block. Every field is valid by construction (finite line boxes clamped into the page), so
 * the records are built as they are rather than run through the schema line by line.
 */
function lineBlock(
  documentId: string,
  pageIndex: number,
  readingOrder: number,
  kind: ContentBlock['kind'],
  text: string,
  rect: ContentBlock['rect'],
): ContentBlock {
  return blockWithLazyId({ documentId, pageIndex, kind, source: 'pdf-text-layer', text, rect, readingOrder, confidence: 1 });
}

/**
 * The line blocks of pages first..last (0-based, inclusive), page by page: each page is read
 * after the one before it, with the next page's text already asked for. A page another range
 * reader read lately gives the same blocks again.
 */
export function extractPagesContentBlocks(
  document: TextDocument,
  documentId: string,
  firstPageIndex: number,
  lastPageIndex: number,
): Promise<ContentBlock[][]> {
  return readPagesInOrder(document, firstPageIndex, lastPageIndex, (page, pageIndex) =>
    pageLineBlocks(page, documentId, pageIndex, () => extractPageContentBlocks(page, documentId, pageIndex)),
  );
}

/** The line blocks of pages first..last (0-based, inclusive), in page order. */
export async function extractScopeContentBlocks(
  document: TextDocument,
  documentId: string,
  firstPageIndex: number,
  lastPageIndex: number,
): Promise<ContentBlock[]> {
  return (await extractPagesContentBlocks(document, documentId, firstPageIndex, lastPageIndex)).flat();
}
