// Running heads, running feet and folios: the lines a book repeats at the top or foot of its pages,
// which are no part of the text a reader follows.
import type { ContentBlock } from '../../store';
import { median } from './median';
import { KEPT_READINGS, RecentlyUsed } from './recentlyUsed';

const RUNNING_HEAD_TOP = 0.055;
const RUNNING_HEAD_BOTTOM = 0.945;
const RUNNING_HEAD_MAX_LENGTH = 70;
/** The bands where a page's furniture stands, when it is the page's outermost line. */
const HEAD_BAND = 0.12;
const FOOT_BAND = 0.88;
/** How many rows at either end of a page are compared with the other pages'. */
const EDGE_ROWS = 2;
const HALF_PAGE = 0.5;
/**
 * How many rows further in than those compared at first a head or foot repeated row for row may
 * reach (a letterhead: the institution, its department, the sender's office and name).
 */
const MAX_DEEPER_ROWS = 4;
/** The most lines a row of furniture holds (a title, an author, a date, a folio). */
const MAX_ROW_LINES = 6;
/** Pages further apart than this do not vouch for each other's furniture. */
const MAX_PAGE_DISTANCE = 2;
const FURNITURE_MAX_LENGTH = 90;
/** A head or foot that a page near it repeats in place may be longer (a journal's name, volume, article and date). */
const REPEATED_FURNITURE_MAX_LENGTH = 140;
const FOLIO_TITLE_MAX_LENGTH = 60;
/** How far a running head stands from the text below it (or a running foot above), in line heights. */
const APART_FACTOR = 1.2;
/** How far, in line heights, a line stands off the next row when more than a line's leading parts them. */
const CLEAR_FACTOR = 0.8;
/** How far a line's middle may lie from the middle of its page's lines for it to stand centred over them. */
const CENTRED_TOLERANCE = 0.01;
/** A short line's end that ends a sentence or leads on: a line of text, never a running head. */
const TEXT_LINE_END = /[.,;:!?]$/u;
/** Lines of two pages whose tops differ by less than this stand in the same place. */
const SLOT_TOLERANCE = 0.004;
/** Heads that only their place tells stand above the text block (or feet below it): closer to the edge than text starts. */
const SLOT_HEAD_BAND = 0.09;
const SLOT_FOOT_BAND = 0.91;
const LOWER_CASE_START = /^\p{Ll}/u;
/** A heading that a running head repeats is set larger than the head. */
const ECHOED_HEADING_FACTOR = 1.1;
/** Words a running head may set beside the title it repeats ("chapter" in "CHAPTER 7. COMPATIBILITY"). */
const MAX_ECHO_EXTRA_WORDS = 1;
const MIN_ECHO_LETTERS = 4;

/** A page number alone: "17", "- 3 -", "xiv", "Page 3 of 9", "1 von 2"; its number is the first group. */
const FOLIO = /^(?:(?:page|seite|p\.)\s*)?(?:[-–—]\s*)?(\d{1,4}|[ivxlc]{1,7})(?:\s*[-–—])?(?:\s*(?:of|von|\/)\s*\d{1,4})?$/iu;
/** A page number with the count of pages: "1 von 1", "Page 2 of 5", "2 / 5"; the number and the count are its groups. */
const COUNTED_FOLIO = /^(?:(?:page|seite|p\.)\s*)?(\d{1,4})\s*(?:of|von|\/)\s*(\d{1,4})$/iu;
/**
 * A head or foot that carries the folio at either end, after an article's number or not: "12
 * Introduction", "CHAPTER 1 · 13", "111:8 • Trovato et al."; the folio is its first or second group.
 */
const WITH_FOLIO = /^(?:\d{1,4}:)?(\d{1,3})(?:\s*[|·•–—-])?\s+\S.*\D$|^\D.*\S\s+(?:[|·•–—-]\s*)?(?:\d{1,4}:)?(\d{1,3})$/u;
/** A head with its folio is narrower than the text by this much at least (a full line is body text). */
const FOLIO_TITLE_SHORTFALL = 0.12;
const HEIGHT_FACTOR = 1.05;
/** A line this much taller than the text at most is set a step larger (a head in \large beside its folio). */
const STEP_FACTOR = 1.25;
const ROMAN_WORD = /^[ivxlc]{1,7}$/u;
/**
 * A section's heading with its number in points: "3.5 Heading Configuration", "6. Using cyrillic",
 * "B. Tables"; a number and words alone may be a head with its folio ("2 K. T. Smith").
 */
const NUMBERED_HEADING = /^\s*(?:\d{1,3}(?:\.\d{1,3})+\.?|\d{1,3}\.|[A-Z]\.|[IVXLC]{1,6}\.)\s+\p{L}/u;
/** A heading stands over its section's first line by this many of its heights at most. */
const SECTION_GAP_FACTOR = 2;
const ROMAN_DIGITS: Readonly<Record<string, number>> = { i: 1, v: 5, x: 10, l: 50, c: 100 };

/** Whether a block is a running head or a folio by its place alone: a short line at the very top or bottom. */
export function isRunningHeadOrFolio(block: ContentBlock): boolean {
  return (
    (block.rect.y < RUNNING_HEAD_TOP || block.rect.y + block.rect.height > RUNNING_HEAD_BOTTOM) &&
    block.text.trim().length <= RUNNING_HEAD_MAX_LENGTH
  );
}

/** The lines looked at beside a line at a page's edge for the listing line next to it. */
const LISTING_NEIGHBOURS = 8;

/**
 * The listing lines at the very top or bottom of their page that a listing runs on from or into:
 * a listing set close to the page's edge keeps its outermost lines, which stand over (or under)
 * its other lines at its line spacing, where a head or foot set in the listing's type stands apart.
 */
function listingLinesAtEdges(blocks: readonly ContentBlock[]): Set<ContentBlock> {
  const kept = new Set<ContentBlock>();
  const listingByPage = new Map<number, ContentBlock[]>();
  for (let index = 0; index < blocks.length; index += 1) {
    const block = blocks[index];
    if (block.kind === 'table') addTo(listingByPage, block.pageIndex, block);
  }
  for (const page of listingByPage.values()) {
    if (!page.some(isRunningHeadOrFolio)) continue;
    page.sort((a, b) => a.rect.y - b.rect.y);
    // A line next to the listing's body, or to a line kept already: from the body outwards.
    const runsOn = (line: ContentBlock, step: 1 | -1, from: number) => {
      for (let index = from + step, seen = 0; index >= 0 && index < page.length && seen < LISTING_NEIGHBOURS; index += step, seen += 1) {
        const other = page[index];
        const gap = step > 0 ? other.rect.y - (line.rect.y + line.rect.height) : line.rect.y - (other.rect.y + other.rect.height);
        if (gap > APART_FACTOR * line.rect.height) return false;
        const sameColumn = other.rect.x < line.rect.x + line.rect.width && line.rect.x < other.rect.x + other.rect.width;
        if (gap >= 0 && sameColumn) return !isRunningHeadOrFolio(other) || kept.has(other);
      }
      return false;
    };
    for (let index = page.length - 1; index >= 0; index -= 1) {
      const line = page[index];
      if (line.rect.y < HALF_PAGE && isRunningHeadOrFolio(line) && runsOn(line, 1, index)) kept.add(line);
    }
    for (let index = 0; index < page.length; index += 1) {
      const line = page[index];
      if (line.rect.y >= HALF_PAGE && isRunningHeadOrFolio(line) && runsOn(line, -1, index)) kept.add(line);
    }
  }
  return kept;
}

/** A line this long or longer, ending at an edge where other such lines end, is a full line of a narrow column. */
const COLUMN_LINE_MIN_LENGTH = 40;
/** Lines whose right ends lie this share of the page's width apart or closer end at one edge. */
const EDGE_TOLERANCE = 0.003;
/** A column's justified edge: at least this many other lines end at it. */
const MIN_LINES_AT_EDGE = 3;

/** Whether `next` follows `line` as the lines of a paragraph follow one another: close over or under it, over the same stretch. */
function follows(line: ContentBlock, next: ContentBlock): boolean {
  if (next.rect.x >= line.rect.x + line.rect.width || line.rect.x >= next.rect.x + next.rect.width) return false;
  const gap = next.rect.y < line.rect.y ? line.rect.y - bottomOf(next) : next.rect.y - bottomOf(line);
  return gap >= -line.rect.height / 2 && gap <= line.rect.height;
}

/**
 * The full lines of a page's justified columns: lines of a few words at least whose right ends
 * stand at one edge with other such lines'. A column narrower than a running head is long holds
 * only such lines.
 */
function justifiedLines(page: readonly ContentBlock[]): ContentBlock[] {
  const candidates = page.filter((line) => line.text.trim().length >= COLUMN_LINE_MIN_LENGTH);
  const ends = new Map<number, number>();
  for (const line of candidates) {
    const end = Math.round((line.rect.x + line.rect.width) / EDGE_TOLERANCE);
    ends.set(end, (ends.get(end) ?? 0) + 1);
  }
  return candidates.filter((line) => {
    const end = Math.round((line.rect.x + line.rect.width) / EDGE_TOLERANCE);
    return (ends.get(end - 1) ?? 0) + (ends.get(end) ?? 0) + (ends.get(end + 1) ?? 0) > MIN_LINES_AT_EDGE;
  });
}

/**
 * Whether a short line at the very top or bottom of a page is a line of the text: a line too long
 * for a running head stands on the row just above or below it, over the same stretch of the page,
 * as the lines of a paragraph follow one another (heads and feet stand further off); or the line
 * is a full line of a justified column itself, or such a line follows it, with the column's next
 * line beyond it. A book set with a tall text block starts its text where other books set their
 * heads, and the second line of its first paragraph is text, not a head; a paper in two columns
 * sets its columns' first lines there, a heading, a reference or the middle of a paragraph run on
 * from the column before among them.
 */
function continuesText(
  block: ContentBlock,
  page: readonly ContentBlock[],
  textLines: readonly ContentBlock[],
  columnLinesOf: () => readonly ContentBlock[],
): boolean {
  // A head or foot standing apart, as most do, has no line of its page following it.
  if (!page.some((line) => line !== block && follows(block, line))) return false;
  if (textLines.some((line) => follows(block, line))) return true;
  const columnLines = columnLinesOf();
  if (columnLines.includes(block)) return true;
  // The column's next line lies beyond the full line, away from the page's edge.
  const nextInColumn = (line: ContentBlock) => (next: ContentBlock) =>
    next !== line && next !== block && (line.rect.y > block.rect.y ? next.rect.y > line.rect.y : next.rect.y < line.rect.y) && follows(line, next);
  return columnLines.some((line) => line !== block && follows(block, line) && (textLines.some(nextInColumn(line)) || columnLines.some(nextInColumn(line))));
}

/**
 * Whether a line at the very top of a page is a section's numbered heading that opens its section
 * there ("3.5 Heading Configuration"): set larger than the page's body lines, as heads are not;
 * alone on its row, where a head that names its section has the folio beside it; and followed by
 * its section's first line, under it, as a heading is, where a head stands further off the text.
 */
function opensSection(block: ContentBlock, page: readonly ContentBlock[], bodyHeightOf: (pageIndex: number) => number): boolean {
  if (block.kind !== 'heading' || block.rect.y >= HALF_PAGE || !NUMBERED_HEADING.test(block.text)) return false;
  if (block.rect.height <= HEIGHT_FACTOR * bodyHeightOf(block.pageIndex)) return false;
  let next: ContentBlock | undefined;
  for (let index = 0; index < page.length; index += 1) {
    const line = page[index];
    if (line === block) continue;
    if (sameRow(line, block)) return false;
    const under = line.rect.y > block.rect.y && line.rect.x < block.rect.x + block.rect.width && block.rect.x < line.rect.x + line.rect.width;
    if (under && (next === undefined || line.rect.y < next.rect.y)) next = line;
  }
  return next !== undefined && next.rect.y - bottomOf(block) <= SECTION_GAP_FACTOR * block.rect.height;
}

/**
 * Whether a line at the very top or foot of a document's first page is its own, set close to a
 * line of the text beyond the band where heads stand: the conference's name over its date and
 * place. The first page repeats no page before it; a head it shares with the page after, in view,
 * stands there in the same words and place.
 */
function opensDocument(block: ContentBlock, page: readonly ContentBlock[], pageAfter: readonly ContentBlock[] | undefined): boolean {
  if (block.pageIndex !== 0 || pageAfter === undefined || FOLIO.test(block.text.trim())) return false;
  if (!page.some((line) => line !== block && !isRunningHeadOrFolio(line) && follows(block, line))) return false;
  const key = repeatedKey(block.text.trim());
  return !pageAfter.some((line) => Math.abs(line.rect.y - block.rect.y) <= SLOT_TOLERANCE && repeatedKey(line.text.trim()) === key);
}

/** Keys already made, by text: a book repeats the same few heads and feet on every page. */
const repeatedKeys = new Map<string, string>();
const KEPT_KEYS = 4096;

/** The text a running head keeps from page to page: its words without page numbers, case or spacing. */
function repeatedKey(text: string): string {
  const known = repeatedKeys.get(text);
  if (known !== undefined) return known;
  const key = text
    .toLowerCase()
    .split(/[\s|·•–—]+/u)
    .filter((word) => word !== '' && !/^\d+$/u.test(word) && !ROMAN_WORD.test(word))
    .join(' ');
  if (repeatedKeys.size >= KEPT_KEYS) repeatedKeys.clear();
  repeatedKeys.set(text, key);
  return key;
}

/** Whether a line's text is a page number alone ("17", "- 3 -", "xiv", "Page 3 of 9"). */
export function isFolioText(text: string): boolean {
  return FOLIO.test(text);
}

/** The page number a folio's text gives, arabic or roman. */
function folioNumber(text: string): number | undefined {
  const digits = FOLIO.exec(text)?.[1];
  if (digits === undefined) return undefined;
  if (/^\d+$/u.test(digits)) return Number(digits);
  const values = [...digits.toLowerCase()].map((digit) => ROMAN_DIGITS[digit]);
  return values.reduce((total, value, index) => total + (value < (values[index + 1] ?? 0) ? -value : value), 0);
}

/** The words of a title, in lower case, without numbers or marks. */
function titleWords(text: string): string[] {
  return text.toLowerCase().match(/\p{L}{2,}/gu) ?? [];
}

type Band = 'head' | 'foot';

interface EdgeLine {
  block: ContentBlock;
  band: Band;
  /** Its page's end, as a key the lines at that end of the page share. */
  end: string;
  /** Whether it stands in the band near the page's edge where furniture is found by its place alone. */
  inBand: boolean;
  /** Whether it is the outermost line of its page at its end. */
  outermost: boolean;
  /** Its row from the page's edge: 0 for the outermost. */
  row: number;
  /** Whether it stands apart from the page's other lines. */
  apart: boolean;
  /** Whether it is set no larger than the page's text. */
  bodySize: boolean;
  /** Whether it is well narrower than the page's text and no taller, and the page has other lines. */
  narrow: boolean;
  /** Whether it is well narrower than the page's text, however tall (a head with a raised mark in it). */
  short: boolean;
  /** Whether it is set smaller than the page's text. */
  smaller: boolean;
  /** Whether it is set larger than the page's body lines (a chapter's label over its opening text). */
  overBody: boolean;
  /** Whether it is set at most a step larger than the page's text. */
  withinStep: boolean;
  /** Whether it is a short line of the page's top row, centred over the page's full lines. */
  centred: boolean;
  /** Whether it stands off the next row by more than a line's usual leading. */
  clear: boolean;
}

/** Whether two lines are set in one type size. */
function sameType(a: ContentBlock, b: ContentBlock): boolean {
  return Math.max(a.rect.height, b.rect.height) <= HEIGHT_FACTOR * Math.min(a.rect.height, b.rect.height);
}

/** Whether two lines sit on one row. */
function sameRow(a: ContentBlock, b: ContentBlock): boolean {
  return Math.abs(a.rect.y + a.rect.height - (b.rect.y + b.rect.height)) <= Math.max(a.rect.height, b.rect.height) / 2;
}

function bottomOf(block: ContentBlock): number {
  return block.rect.y + block.rect.height;
}

/** The nearest line below `block` (above it, for `upwards`) that is not on its row. */
function nextRow(page: readonly ContentBlock[], block: ContentBlock, upwards: boolean): ContentBlock | undefined {
  let nearest: ContentBlock | undefined;
  for (let index = 0; index < page.length; index += 1) {
    const other = page[index];
    if (other === block || sameRow(other, block)) continue;
    if (upwards ? other.rect.y >= block.rect.y : other.rect.y <= block.rect.y) continue;
    if (nearest === undefined || (upwards ? bottomOf(other) > bottomOf(nearest) : other.rect.y < nearest.rect.y)) nearest = other;
  }
  return nearest;
}

/**
 * The first rows of a page from its top (or its foot), `count` at most, in the page's upper (or lower) half,
 * leaving out the lines already taken (marked by their place on the page).
 */
function edgeRows(page: readonly ContentBlock[], band: Band, taken: Uint8Array, count = EDGE_ROWS): ContentBlock[][] {
  const rows: ContentBlock[][] = [];
  const outer = (a: ContentBlock, b: ContentBlock) => (band === 'head' ? a.rect.y < b.rect.y : bottomOf(a) > bottomOf(b));
  const inHalf = (block: ContentBlock) => (band === 'head' ? block.rect.y < HALF_PAGE : bottomOf(block) > HALF_PAGE);
  while (rows.length < count) {
    let first: ContentBlock | undefined;
    for (let index = 0; index < page.length; index += 1) {
      const block = page[index];
      if (taken[index] === 0 && inHalf(block) && (first === undefined || outer(block, first))) first = block;
    }
    if (first === undefined) break;
    const row: ContentBlock[] = [];
    for (let index = 0; index < page.length; index += 1) {
      if (taken[index] !== 0 || !sameRow(page[index], first)) continue;
      row.push(page[index]);
      taken[index] = 1;
    }
    rows.push(row);
  }
  return rows;
}

/**
 * The lines of the first two rows at the top and at the foot of one page. The lines of the
 * outermost row at either end (a head may set the title left and the folio right) are outermost;
 * a line stands apart when the next row is far. Read in a few passes over the page, whatever its
 * length.
 */
function edgeLines(page: readonly ContentBlock[], lineHeight: number): EdgeLine[] {
  const lines: EdgeLine[] = [];
  if (page.length === 0) return lines;
  let leftmost = 1;
  let rightmost = 0;
  for (let index = 0; index < page.length; index += 1) {
    const block = page[index];
    leftmost = Math.min(leftmost, block.rect.x);
    rightmost = Math.max(rightmost, block.rect.x + block.rect.width);
  }
  // Furniture is set no larger than the text.
  const bodySize = (block: ContentBlock) => block.rect.height <= HEIGHT_FACTOR * lineHeight;
  // On a page of few lines the usual height may be a heading's: the body's lines are measured alone.
  const paragraphHeight = bodyHeightOfPage(page);
  const bodyHeight = paragraphHeight === Infinity ? lineHeight : paragraphHeight;
  const short = (block: ContentBlock) => page.length > 1 && block.rect.width <= rightmost - leftmost - FOLIO_TITLE_SHORTFALL;
  const gapTo = (block: ContentBlock, neighbour: ContentBlock | undefined, upwards: boolean) =>
    neighbour === undefined ? Infinity : upwards ? block.rect.y - bottomOf(neighbour) : neighbour.rect.y - bottomOf(block);
  // The middle of the text block, between the left of its full lines and the edge they end at
  // (the width of the page's lines may take in a wide display or a margin note): found only for
  // a short line at the top.
  let middle: number | undefined;
  const textMiddle = () => {
    if (middle === undefined) {
      let left = Infinity;
      let right = -Infinity;
      for (const line of justifiedLines(page)) {
        left = Math.min(left, line.rect.x);
        right = Math.max(right, line.rect.x + line.rect.width);
      }
      middle = (left + right) / 2;
    }
    return middle;
  };
  const taken = new Uint8Array(page.length);
  for (const band of ['head', 'foot'] as const) {
    const upwards = band === 'foot';
    edgeRows(page, band, taken).forEach((row, index) => {
      // A row of many lines is a table's or a drawing's, not a head's.
      if (row.length > MAX_ROW_LINES) return;
      const neighbour = nextRow(page, row[0], upwards);
      for (const block of row) {
        lines.push({
          block,
          band,
          end: `${block.pageIndex}\u0000${band}`,
          inBand: band === 'head' ? block.rect.y < HEAD_BAND : bottomOf(block) > FOOT_BAND,
          outermost: index === 0,
          row: index,
          apart: gapTo(block, neighbour, upwards) > APART_FACTOR * lineHeight,
          bodySize: bodySize(block),
          narrow: short(block) && bodySize(block),
          short: short(block),
          smaller: HEIGHT_FACTOR * block.rect.height < lineHeight,
          overBody: block.rect.height > HEIGHT_FACTOR * bodyHeight,
          withinStep: block.rect.height <= STEP_FACTOR * lineHeight,
          centred: band === 'head' && index === 0 && short(block) && Math.abs(block.rect.x + block.rect.width / 2 - textMiddle()) <= CENTRED_TOLERANCE,
          clear: gapTo(block, neighbour, upwards) > CLEAR_FACTOR * lineHeight,
        });
      }
    });
  }
  return lines;
}

/** The height of a page's body lines (its paragraphs' lines), or infinity on a page with none. */
function bodyHeightOfPage(page: readonly ContentBlock[]): number {
  const heights: number[] = [];
  for (let index = 0; index < page.length; index += 1) if (page[index].kind === 'paragraph') heights.push(page[index].rect.height);
  return median(heights, Infinity);
}

/** The page's type size: the median height of its lines outside listings, which are set smaller. */
function lineHeightOf(page: readonly ContentBlock[]): number {
  let text = 0;
  for (let index = 0; index < page.length; index += 1) if (page[index].kind !== 'table') text += 1;
  const heights = new Float64Array(text > 0 ? text : page.length);
  let count = 0;
  for (let index = 0; index < page.length; index += 1) {
    const block = page[index];
    if (text === 0 || block.kind !== 'table') heights[count++] = block.rect.height;
  }
  heights.sort();
  return heights[Math.floor(heights.length / 2)];
}

/** Whether two pages are near each other and not copies of each other (pages that share their longest line). */
type NearbyTest = (own: number, other: number) => boolean;

function nearbyTest(longestLines: ReadonlyMap<number, string>): NearbyTest {
  return (own, other) => {
    const distance = Math.abs(own - other);
    return distance >= 1 && distance <= MAX_PAGE_DISTANCE && longestLines.get(other) !== longestLines.get(own);
  };
}

/**
 * Whether one of the pages is another page near the given one, and not a copy of it: pages that
 * share their longest line (a slide shown again with one more point, the same page twice) repeat
 * their text, not their furniture.
 */
function hasNearbyPage(pages: ReadonlySet<number>, own: number, isNearby: NearbyTest): boolean {
  for (const other of pages) if (isNearby(own, other)) return true;
  return false;
}

/**
 * Each page's longest line off its very top and foot, or anywhere on a page with no line there: a
 * running foot longer than each line of a page of listings is every page's longest line, and would
 * make the pages copies of one another.
 */
function longestLinesOf(byPage: ReadonlyMap<number, readonly ContentBlock[]>): Map<number, string> {
  const longest = new Map<number, string>();
  for (const [pageIndex, page] of byPage) {
    let text = '';
    let inBands = '';
    for (let index = 0; index < page.length; index += 1) {
      const block = page[index];
      if (block.rect.y >= RUNNING_HEAD_TOP && bottomOf(block) <= RUNNING_HEAD_BOTTOM) {
        if (block.text.length > text.length) text = block.text;
      } else if (block.text.length > inBands.length) {
        inBands = block.text;
      }
    }
    longest.set(pageIndex, text === '' ? inBands : text);
  }
  return longest;
}

function addTo<K, V>(map: Map<K, V[]>, key: K, value: V): void {
  const values = map.get(key);
  if (values) values.push(value);
  else map.set(key, [value]);
}

/**
 * Whether a line may be furniture at all: body text, or a heading or note set no larger than the
 * text. A heading set larger than the page's body lines is the page's own ("Chapter 2" over its
 * title), however many pages open the same way.
 */
function mayBeFurniture(line: EdgeLine, maxLength = FURNITURE_MAX_LENGTH): boolean {
  const { kind, text } = line.block;
  if (text.trim().length > maxLength) return false;
  return kind === 'paragraph' || (kind === 'heading' && line.bodySize && !line.overBody) || (kind === 'footnote' && line.bodySize);
}

/**
 * Whether a head or foot found by its place alone stands beyond a line at its end of the page, apart
 * from it: that head is the page's outermost line, and the line under it opens the text (the first
 * line of a paper's name block under its head; the last line of a page over its folio). A row set
 * close under the nearest head row is that head's next row.
 */
function beyondPlacedFurniture({ block, band }: EdgeLine, placed: readonly ContentBlock[]): boolean {
  let nearest = Infinity;
  for (const other of placed) {
    const gap = band === 'head' ? block.rect.y - bottomOf(other) : other.rect.y - bottomOf(block);
    if (gap >= 0 && gap < nearest) nearest = gap;
  }
  return nearest !== Infinity && nearest > APART_FACTOR * block.rect.height;
}

/**
 * The furniture that only a short line's place and its page number tell: a bare page number that
 * is its page's outermost line, unless a head or foot found by its place stands apart beyond it; a
 * line standing apart that carries a page number at either end; a line that another page near it
 * repeats (page numbers aside); and a line standing apart at the very top or foot where a page
 * near it has such a line at the same height, as alternate pages set their heads in one place
 * whatever each writes there (a title on one, an author on the next), unless a head or foot found
 * by its place stands apart beyond it (see `beyondPlacedFurniture`).
 */
function furnitureInBands(
  lines: readonly EdgeLine[],
  isNearby: NearbyTest,
  placed: ReadonlyMap<number, readonly ContentBlock[]>,
  furniture: Set<ContentBlock>,
): void {
  // Band and key → the pages where such a line stands.
  const repeated = new Map<string, Set<number>>();
  const candidates: Array<{ line: EdgeLine; key: string }> = [];
  for (const line of lines) {
    const text = line.block.text.trim();
    if (!line.inBand || line.block.kind !== 'paragraph' || text.length > FURNITURE_MAX_LENGTH) continue;
    // A number beyond which a head or foot found by its place stands apart is the text's own: a
    // contents entry's page number over the page's folio, or under its running head.
    if (line.outermost && FOLIO.test(text) && !beyondPlacedFurniture(line, placed.get(line.block.pageIndex) ?? [])) {
      furniture.add(line.block);
      continue;
    }
    if (line.outermost && line.apart && line.narrow && text.length <= FOLIO_TITLE_MAX_LENGTH && WITH_FOLIO.test(text)) {
      furniture.add(line.block);
      continue;
    }
    const key = repeatedKey(text);
    if (key === '') continue;
    const bandKey = `${line.band}\u0000${key}`;
    const pages = repeated.get(bandKey);
    if (pages) pages.add(line.block.pageIndex);
    else repeated.set(bandKey, new Set([line.block.pageIndex]));
    candidates.push({ line, key: bandKey });
  }
  const slots = new Map<string, Set<number>>();
  const slotOf = (line: EdgeLine) => `${line.band}\u0000${Math.round(line.block.rect.y / SLOT_TOLERANCE)}`;
  const slotted = candidates.filter(({ line }) => {
    const { rect, text } = line.block;
    const inSlotBand = line.band === 'head' ? rect.y < SLOT_HEAD_BAND : rect.y + rect.height > SLOT_FOOT_BAND;
    if (!line.outermost || !line.apart || !line.narrow || !inSlotBand) return false;
    if (text.trim().length > FOLIO_TITLE_MAX_LENGTH || LOWER_CASE_START.test(text.trim())) return false;
    return !beyondPlacedFurniture(line, placed.get(line.block.pageIndex) ?? []);
  });
  for (const { line } of slotted) {
    const pages = slots.get(slotOf(line));
    if (pages) pages.add(line.block.pageIndex);
    else slots.set(slotOf(line), new Set([line.block.pageIndex]));
  }
  for (const { line } of slotted) if (hasNearbyPage(slots.get(slotOf(line))!, line.block.pageIndex, isNearby)) furniture.add(line.block);
  for (const { line, key } of candidates) if (hasNearbyPage(repeated.get(key)!, line.block.pageIndex, isNearby)) furniture.add(line.block);
  centredHeadsInPlace(lines, isNearby, furniture);
}

/** Whether a text's letters are all capitals or all small letters, as heads set in capitals or small capitals are. */
function inOneCase(text: string): boolean {
  return text === text.toUpperCase() || text === text.toLowerCase();
}

/**
 * Heads centred over the text, set further in than the band where heads are known by their place
 * alone (a tall top margin): the outermost short line of a page's top, in the text's type, in
 * capitals or small capitals and no sentence, centred over the page's lines and clear of the text
 * under it, where a page near it has such a line at the same height, as alternate pages set an
 * author's name and a title. A title of its page set there in the same place ("Abstract", "Table
 * of Contents") is set in the case of a title.
 */
function centredHeadsInPlace(lines: readonly EdgeLine[], isNearby: NearbyTest, furniture: Set<ContentBlock>): void {
  const centred = lines.filter(
    ({ block, band, outermost, narrow, clear, centred: inMiddle }) =>
      band === 'head' &&
      outermost &&
      narrow &&
      clear &&
      inMiddle &&
      block.kind === 'paragraph' &&
      block.text.trim().length <= FOLIO_TITLE_MAX_LENGTH &&
      !TEXT_LINE_END.test(block.text.trim()) &&
      inOneCase(block.text),
  );
  if (centred.length < 2) return;
  for (const line of centred) {
    const inPlace = centred.some(
      (other) => isNearby(line.block.pageIndex, other.block.pageIndex) && Math.abs(other.block.rect.y - line.block.rect.y) <= SLOT_TOLERANCE,
    );
    if (inPlace) furniture.add(line.block);
  }
}

/**
 * Folios found by their numbers wherever the text block stands: the outermost line at the top or
 * foot of a page (or the next one in, where the outermost row is furniture already, such as a
 * dated line under the folio) is a page number that a page near it continues (page 5's "5"
 * beside page 6's "6", whichever end each stands at) when both stand apart from the text, or when
 * both stand in one place: a short page's folio is set close under its last line. A row holding
 * more than one number is a table's, not a folio. A number set larger than its page's text (a
 * page of references or an index, set small) is a folio where the folio it continues is set in
 * its type.
 */
function numberedFolios(lines: readonly EdgeLine[], isNearby: NearbyTest, furniture: Set<ContentBlock>): void {
  const outerRows = new Map<string, EdgeLine[]>();
  for (const line of lines) if (line.outermost) addTo(outerRows, line.end, line);
  const isNumbered = (line: EdgeLine) => line.bodySize && folioNumber(line.block.text.trim()) !== undefined;
  const cleared = new Set<string>();
  for (const [end, row] of outerRows) if (row.every((line) => furniture.has(line.block) && !(line.apart && isNumbered(line)))) cleared.add(end);
  const byEnd = new Map<string, EdgeLine[]>();
  // A number set larger than its page's text, in a line of text (a heading's number is the page's
  // own), is its folio only in a folio's type (see below).
  const largerByEnd = new Map<string, EdgeLine[]>();
  for (const line of lines) {
    const outer = line.row === 0 || (line.row === 1 && cleared.has(line.end));
    if (!outer || folioNumber(line.block.text.trim()) === undefined) continue;
    if (line.bodySize) addTo(byEnd, line.end, line);
    else if (line.block.kind === 'paragraph') addTo(largerByEnd, line.end, line);
  }
  for (const [end, larger] of largerByEnd) if (!byEnd.has(end)) byEnd.set(end, larger);
  const placeOf = ({ band, block }: EdgeLine) => (band === 'head' ? block.rect.y : bottomOf(block));
  const folios = [...byEnd.values()]
    .filter((end) => end.length === 1)
    .map(([line]) => ({ line, number: folioNumber(line.block.text.trim())! }));
  for (const folio of folios) {
    const own = folio.line.block.pageIndex;
    const continued = folios.some(
      ({ line, number }) =>
        isNearby(own, line.block.pageIndex) &&
        number - folio.number === line.block.pageIndex - own &&
        ((line.bodySize && folio.line.bodySize) || sameType(line.block, folio.line.block)) &&
        ((folio.line.apart && line.apart) || (line.band === folio.line.band && Math.abs(placeOf(line) - placeOf(folio.line)) <= SLOT_TOLERANCE)),
    );
    if (continued) furniture.add(folio.line.block);
  }
}

/**
 * Folios that give the count of pages ("1 von 1", "Page 2 of 5"): the outermost line at the top or
 * foot of a page, standing apart from the text, whose number is no greater than the count. Such a
 * folio names itself wherever the text block ends, even in a document of one page.
 */
function countedFolios(lines: readonly EdgeLine[], furniture: Set<ContentBlock>): void {
  for (const line of lines) {
    if (!line.outermost || !line.apart || !line.bodySize || line.block.kind !== 'paragraph') continue;
    const counted = COUNTED_FOLIO.exec(line.block.text.trim());
    if (counted && Number(counted[1]) >= 1 && Number(counted[1]) <= Number(counted[2])) furniture.add(line.block);
  }
}

/**
 * Heads that carry the folio whatever their words: the outermost line at the top or foot of a
 * page, apart from the text and well narrower than it, with a page number at one end, where a page
 * near it has such a line at the same end whose number the page numbers continue. A book's left and
 * right pages set different words in their heads ("20 A. One, A. Two" over "Guide to the class
 * 21"), so the last page's head has no page after it that repeats it.
 */
function numberedHeads(lines: readonly EdgeLine[], isNearby: NearbyTest, furniture: Set<ContentBlock>): void {
  const byPage = new Map<number, Array<{ line: EdgeLine; number: number }>>();
  for (const line of lines) {
    const text = line.block.text.trim();
    if (!line.outermost || !line.apart || !line.short || text.length > FOLIO_TITLE_MAX_LENGTH || !mayBeFurniture(line)) continue;
    const folio = WITH_FOLIO.exec(text);
    if (folio) addTo(byPage, line.block.pageIndex, { line, number: Number(folio[1] ?? folio[2]) });
  }
  for (const [own, heads] of byPage) {
    for (const head of heads) {
      for (let other = own - MAX_PAGE_DISTANCE; other <= own + MAX_PAGE_DISTANCE && !furniture.has(head.line.block); other += 1) {
        const continued = isNearby(own, other) && byPage.get(other)?.some(({ line, number }) => line.band === head.line.band && number - head.number === other - own);
        if (continued) furniture.add(head.line.block);
      }
    }
  }
}

/**
 * Heads and feet of several parts around the folio ("philosophers' imprint · - 3 - · vol. 100,
 * no. 20 · (january 2000)"), whatever their type size: the outermost row at a page's end, apart from
 * the text, of short lines one of which is a bare page number, where a page near it has a row at the
 * same end and height whose page number the page numbers continue, with each other part of the row
 * in the same words. A foot set larger than the text, which no test of its lines alone takes, is
 * known so by the folio in its row.
 */
function numberedRows(lines: readonly EdgeLine[], isNearby: NearbyTest, furniture: Set<ContentBlock>): void {
  const rows = new Map<string, EdgeLine[]>();
  for (const line of lines) if (line.outermost) addTo(rows, line.end, line);
  const numbered: Array<{ row: EdgeLine[]; number: number; place: number; keys: string[] }> = [];
  for (const row of rows.values()) {
    if (row.length < 2 || !row.every((line) => line.apart && line.short && line.block.text.trim().length <= FOLIO_TITLE_MAX_LENGTH)) continue;
    const folios = row.filter((line) => FOLIO.test(line.block.text.trim()));
    if (folios.length !== 1) continue;
    const [folio] = folios;
    const keys = row.filter((line) => line !== folio).map((line) => repeatedKey(line.block.text.trim()));
    if (keys.includes('')) continue;
    const place = folio.band === 'head' ? folio.block.rect.y : bottomOf(folio.block);
    numbered.push({ row, number: folioNumber(folio.block.text.trim())!, place, keys: keys.sort() });
  }
  for (const own of numbered) {
    const [{ band, block }] = own.row;
    const continued = numbered.some(({ row: [other], number, place, keys }) => {
      const distance = other.block.pageIndex - block.pageIndex;
      return (
        other.band === band &&
        isNearby(block.pageIndex, other.block.pageIndex) &&
        number - own.number === distance &&
        Math.abs(place - own.place) <= SLOT_TOLERANCE &&
        keys.length === own.keys.length &&
        keys.every((key, index) => key === own.keys[index])
      );
    });
    if (continued) for (const line of own.row) furniture.add(line.block);
  }
}

/**
 * Heads and feet found by their repetition wherever the text block stands: a line apart from the
 * text (or in the bands near the page's edges), narrower than it or set smaller (a journal's name
 * across the foot) or standing at the page's very edge, in the same words (page numbers aside) and
 * at the same height as a line at the same end of a page near it.
 */
function repeatedInPlace(lines: readonly EdgeLine[], isNearby: NearbyTest, furniture: Set<ContentBlock>): void {
  const byKey = new Map<string, EdgeLine[]>();
  for (const line of lines) {
    const { rect } = line.block;
    // At the page's very edge a head may be set larger than the text (a proceedings' name in italics).
    const atEdge = rect.y < RUNNING_HEAD_TOP || rect.y + rect.height > RUNNING_HEAD_BOTTOM;
    if (!(line.apart || line.inBand) || !(line.narrow || line.smaller || atEdge) || !mayBeFurniture(line, REPEATED_FURNITURE_MAX_LENGTH)) continue;
    const key = repeatedKey(line.block.text.trim());
    if (key !== '') addTo(byKey, `${line.band}\u0000${key}`, line);
  }
  const place = (line: EdgeLine) => (line.band === 'head' ? line.block.rect.y : bottomOf(line.block));
  for (const same of byKey.values()) {
    for (const line of same) {
      const repeated = same.some(
        (other) => isNearby(line.block.pageIndex, other.block.pageIndex) && Math.abs(place(other) - place(line)) <= SLOT_TOLERANCE,
      );
      if (repeated) furniture.add(line.block);
    }
  }
}

/**
 * Running heads that repeat a title: the outermost line at the top or foot of a page, apart from
 * the text and no larger than it, in the words of a heading set larger than the text (and than
 * the line) on that page or a page near it, with at most one word more ("CHAPTER 7. COMPATIBILITY" over the chapter "Compatibility").
 */
function echoedTitles(lines: readonly EdgeLine[], byPage: ReadonlyMap<number, readonly ContentBlock[]>, lineHeights: ReadonlyMap<number, number>, furniture: Set<ContentBlock>): void {
  const headings = new Map<number, Array<{ block: ContentBlock; words: string[] }>>();
  for (const [pageIndex, page] of byPage) {
    for (let index = 0; index < page.length; index += 1) {
      const block = page[index];
      if (block.kind !== 'heading' || block.rect.height <= HEIGHT_FACTOR * lineHeights.get(pageIndex)!) continue;
      const words = titleWords(block.text);
      if (words.join('').length >= MIN_ECHO_LETTERS) addTo(headings, pageIndex, { block, words });
    }
  }
  if (headings.size === 0) return;
  for (const line of lines) {
    if (!line.outermost || !line.apart || !line.narrow || !mayBeFurniture(line)) continue;
    const words = new Set(titleWords(line.block.text));
    const own = line.block.pageIndex;
    for (let pageIndex = own - MAX_PAGE_DISTANCE; pageIndex <= own + MAX_PAGE_DISTANCE && !furniture.has(line.block); pageIndex += 1) {
      const echoed = headings.get(pageIndex)?.some(
        (heading) =>
          heading.block !== line.block &&
          heading.block.rect.height >= ECHOED_HEADING_FACTOR * line.block.rect.height &&
          heading.words.every((word) => words.has(word)) &&
          words.size - new Set(heading.words).size <= MAX_ECHO_EXTRA_WORDS,
      );
      if (echoed) furniture.add(line.block);
    }
  }
}

/**
 * The rest of a head's row: where one line of a page's outermost row at the top or foot is
 * furniture, the other short lines on that row that stand apart from the text are too (the
 * section's title beside the folio, the chapter's title across from the section's), and beside a
 * folio a line of text set a step larger than the page's text ("Chapter 1. Introduction" over
 * the chapter's second page, which no page near it repeats in a window of three pages). So is a
 * document's name set larger in the middle of the row, where a page near it sets the same words
 * in the same place: a chapter's label set there changes its number from chapter to chapter.
 */
function restOfRows(lines: readonly EdgeLine[], isNearby: NearbyTest, furniture: Set<ContentBlock>): void {
  const rows = new Map<string, EdgeLine[]>();
  for (const line of lines) if (line.outermost) addTo(rows, line.end, line);
  let outermostByText: Map<string, EdgeLine[]> | undefined;
  const repeatedInPlace = (line: EdgeLine) => {
    if (outermostByText === undefined) {
      outermostByText = new Map();
      for (const other of lines) if (other.outermost) addTo(outermostByText, `${other.band}\u0000${other.block.text.trim()}`, other);
    }
    const place = (edge: EdgeLine) => (edge.band === 'head' ? edge.block.rect.y : bottomOf(edge.block));
    return (outermostByText.get(`${line.band}\u0000${line.block.text.trim()}`) ?? []).some(
      (other) => isNearby(line.block.pageIndex, other.block.pageIndex) && Math.abs(place(other) - place(line)) <= SLOT_TOLERANCE,
    );
  };
  const largerTitle = (line: EdgeLine) =>
    line.block.kind === 'heading' && line.short && line.block.text.trim().length <= FOLIO_TITLE_MAX_LENGTH && repeatedInPlace(line);
  const headBesideFolio = (line: EdgeLine, row: readonly EdgeLine[]) =>
    line.short &&
    line.withinStep &&
    line.block.kind === 'paragraph' &&
    line.block.text.trim().length <= FOLIO_TITLE_MAX_LENGTH &&
    row.some((other) => other !== line && furniture.has(other.block) && FOLIO.test(other.block.text.trim()));
  for (const row of rows.values()) {
    if (row.length < 2 || !row.some((line) => furniture.has(line.block))) continue;
    for (const line of row) {
      if (line.apart && ((line.narrow && mayBeFurniture(line)) || largerTitle(line) || headBesideFolio(line, row))) furniture.add(line.block);
    }
  }
}

/**
 * The rows of a page further in from its top (or foot) than the lines `isOuter` names, nearest
 * the edge first, each row's lines in one list, as many as `MAX_DEEPER_ROWS`.
 */
function deeperRows(page: readonly ContentBlock[], band: Band, isOuter: (block: ContentBlock) => boolean): ContentBlock[][] {
  const taken = new Uint8Array(page.length);
  page.forEach((block, index) => {
    if (isOuter(block)) taken[index] = 1;
  });
  return edgeRows(page, band, taken, MAX_DEEPER_ROWS);
}

/**
 * Heads and feet of many rows (a letterhead; an address across the foot): where every line of
 * both rows compared at a page's end is furniture, the rows further in are the head's (or foot's)
 * too while each repeats, line for line, in the same words and at the same height, on a page near
 * it, and the last of them stands apart from the text. The test runs only on pages whose compared
 * rows are furniture whole, and then over a few rows.
 */
function repeatedRowsInPlace(lines: readonly EdgeLine[], byPage: ReadonlyMap<number, readonly ContentBlock[]>, lineHeights: ReadonlyMap<number, number>, isNearby: NearbyTest, furniture: Set<ContentBlock>): void {
  const ends = new Map<string, EdgeLine[]>();
  for (const line of lines) addTo(ends, line.end, line);
  const deeper: Array<{ pageIndex: number; band: Band; rows: ContentBlock[][] }> = [];
  for (const end of ends.values()) {
    const [{ band, block }] = end;
    if (!end.some((line) => line.row === EDGE_ROWS - 1) || !end.every((line) => furniture.has(line.block))) continue;
    const compared = new Set(end.map((line) => line.block));
    const page = byPage.get(block.pageIndex)!;
    deeper.push({ pageIndex: block.pageIndex, band, rows: deeperRows(page, band, (other) => compared.has(other) || furniture.has(other)) });
  }
  if (deeper.length < 2) return;
  const place = (band: Band, line: ContentBlock) => (band === 'head' ? line.rect.y : bottomOf(line));
  const repeatedOn = (band: Band, line: ContentBlock, rows: readonly ContentBlock[][]) =>
    rows.some((row) => row.some((other) => repeatedKey(other.text.trim()) === repeatedKey(line.text.trim()) && Math.abs(place(band, other) - place(band, line)) <= SLOT_TOLERANCE));
  for (const { pageIndex, band, rows } of deeper) {
    const others = deeper.filter((other) => other.band === band && isNearby(pageIndex, other.pageIndex));
    const lineHeight = lineHeights.get(pageIndex)!;
    let reach = 0;
    for (let index = 0; index < rows.length; index += 1) {
      const row = rows[index];
      const repeated = row.every(
        (line) => line.kind === 'paragraph' && line.text.trim().length <= FURNITURE_MAX_LENGTH && others.some((other) => repeatedOn(band, line, other.rows)),
      );
      if (!repeated) break;
      const next = rows[index + 1];
      const gap = next === undefined ? Infinity : band === 'head' ? next[0].rect.y - bottomOf(row[0]) : row[0].rect.y - bottomOf(next[0]);
      if (gap > APART_FACTOR * lineHeight) reach = index + 1;
    }
    for (const row of rows.slice(0, reach)) for (const line of row) furniture.add(line);
  }
}

/** A page's type size and the lines of the rows at its two ends, found from its lines. */
interface PageEnds {
  page: readonly ContentBlock[];
  lineHeight: number;
  lines: readonly EdgeLine[];
}

/**
 * The ends of each page as last found, by the page's first line: a page is read alone, with the
 * pages beside it and as their neighbour, from the same lines, and its ends are found once.
 */
const endsByFirstLine = new RecentlyUsed<ContentBlock, PageEnds>(KEPT_READINGS);

function sameLines(a: readonly ContentBlock[], b: readonly ContentBlock[]): boolean {
  if (a.length !== b.length) return false;
  for (let index = 0; index < a.length; index += 1) if (a[index] !== b[index]) return false;
  return true;
}

/** The ends of a page of one line or more. */
function pageEnds(page: readonly ContentBlock[]): PageEnds {
  const known = endsByFirstLine.get(page[0]);
  if (known !== undefined && sameLines(known.page, page)) return known;
  const lineHeight = lineHeightOf(page);
  const ends = { page, lineHeight, lines: edgeLines(page, lineHeight) };
  endsByFirstLine.set(page[0], ends);
  return ends;
}

/**
 * The running heads, running feet and folios among blocks of one or more pages: a short line at
 * the very top or bottom; in the bands near the page's edges, lines known by their place (see
 * `furnitureInBands`); wherever the text block stands, folios that number the pages in turn or
 * give their count,
 * lines repeated in one place on nearby pages and heads that repeat a title; and the lines
 * beside any of these on their row.
 */
export function pageFurniture(blocks: readonly ContentBlock[]): Set<ContentBlock> {
  const furniture = new Set<ContentBlock>();
  const byPage = new Map<number, ContentBlock[]>();
  const listingAtEdges = listingLinesAtEdges(blocks);
  const textLines = new Map<number, ContentBlock[]>();
  const pages = new Map<number, ContentBlock[]>();
  const placed = new Map<number, ContentBlock[]>();
  for (let index = 0; index < blocks.length; index += 1) {
    const block = blocks[index];
    addTo(pages, block.pageIndex, block);
    if (block.text.trim().length > RUNNING_HEAD_MAX_LENGTH) addTo(textLines, block.pageIndex, block);
  }
  /** A page's measure, taken the first time it is asked for and kept for the page's other lines. */
  const measuredOnce = <T>(measure: (page: readonly ContentBlock[]) => T) => {
    const found = new Map<number, T>();
    return (pageIndex: number): T => {
      let value = found.get(pageIndex);
      if (value === undefined) {
        value = measure(pages.get(pageIndex)!);
        found.set(pageIndex, value);
      }
      return value;
    };
  };
  // A page's justified lines are found only when one of its lines stands where furniture does.
  const columnLinesOf = measuredOnce(justifiedLines);
  // A page's body type is measured only when a numbered heading stands where furniture does.
  const bodyHeightOf = measuredOnce(bodyHeightOfPage);
  for (let index = 0; index < blocks.length; index += 1) {
    const block = blocks[index];
    // A float's caption set at the page's very top ("TABLE 3: …" over its table) is the float's.
    if (
      isRunningHeadOrFolio(block) &&
      block.kind !== 'caption' &&
      !opensSection(block, pages.get(block.pageIndex)!, bodyHeightOf) &&
      !listingAtEdges.has(block) &&
      !continuesText(block, pages.get(block.pageIndex)!, textLines.get(block.pageIndex) ?? [], () => columnLinesOf(block.pageIndex)) &&
      !opensDocument(block, pages.get(block.pageIndex)!, pages.get(block.pageIndex + 1))
    ) {
      furniture.add(block);
      addTo(placed, block.pageIndex, block);
      continue;
    }
    addTo(byPage, block.pageIndex, block);
  }
  const lineHeights = new Map<number, number>();
  const lines: EdgeLine[] = [];
  for (const [pageIndex, page] of byPage) {
    const ends = pageEnds(page);
    lineHeights.set(pageIndex, ends.lineHeight);
    for (const line of ends.lines) lines.push(line);
  }
  const isNearby = nearbyTest(longestLinesOf(byPage));
  furnitureInBands(lines, isNearby, placed, furniture);
  repeatedInPlace(lines, isNearby, furniture);
  echoedTitles(lines, byPage, lineHeights, furniture);
  numberedFolios(lines, isNearby, furniture);
  numberedRows(lines, isNearby, furniture);
  countedFolios(lines, furniture);
  numberedHeads(lines, isNearby, furniture);
  restOfRows(lines, isNearby, furniture);
  repeatedRowsInPlace(lines, byPage, lineHeights, isNearby, furniture);
  return furniture;
}
