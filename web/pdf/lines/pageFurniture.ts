// Running heads, running feet and folios: the lines a book repeats at the top or foot of its pages,
// which are no part of the text a reader follows.
import type { ContentBlock } from '../../store';

const RUNNING_HEAD_TOP = 0.055;
const RUNNING_HEAD_BOTTOM = 0.945;
const RUNNING_HEAD_MAX_LENGTH = 70;
/** The bands where a page's furniture stands, when it is the page's outermost line. */
const HEAD_BAND = 0.12;
const FOOT_BAND = 0.88;
/** How many lines at either end of a page are compared with the other pages'. */
const EDGE_LINES = 2;
/** Pages further apart than this do not vouch for each other's furniture. */
const MAX_PAGE_DISTANCE = 2;
const FURNITURE_MAX_LENGTH = 90;
const FOLIO_TITLE_MAX_LENGTH = 60;
/** How far a running head stands from the text below it (or a running foot above), in line heights. */
const APART_FACTOR = 1.2;
/** Lines of two pages whose tops differ by less than this stand in the same place. */
const SLOT_TOLERANCE = 0.004;
/** Heads that only their place tells stand above the text block (or feet below it): closer to the edge than text starts. */
const SLOT_HEAD_BAND = 0.09;
const SLOT_FOOT_BAND = 0.91;
const LOWER_CASE_START = /^\p{Ll}/u;

const FOLIO = /^(?:[-–—]\s*)?(?:\d{1,4}|[ivxlc]{1,7}|[IVXLC]{1,7})(?:\s*[-–—])?$|^page\s+\d{1,4}(?:\s+of\s+\d{1,4})?$/iu;
/** A head or foot that carries the folio at either end: "12 Introduction", "CHAPTER 1 · 13". */
const WITH_FOLIO = /^\d{1,3}(?:\s*[|·•–—-])?\s+\S.*\D$|^\D.*\S\s+(?:[|·•–—-]\s*)?\d{1,3}$/u;
/** A head with its folio is narrower than the text by this much at least (a full line is body text). */
const FOLIO_TITLE_SHORTFALL = 0.12;
const HEIGHT_FACTOR = 1.05;
const ROMAN_WORD = /^[ivxlc]{1,7}$/u;

/** Whether a block is a running head or a folio by its place alone: a short line at the very top or bottom. */
export function isRunningHeadOrFolio(block: ContentBlock): boolean {
  return (
    (block.rect.y < RUNNING_HEAD_TOP || block.rect.y + block.rect.height > RUNNING_HEAD_BOTTOM) &&
    block.text.trim().length <= RUNNING_HEAD_MAX_LENGTH
  );
}

/** The text a running head keeps from page to page: its words without page numbers, case or spacing. */
function repeatedKey(text: string): string {
  return text
    .toLowerCase()
    .split(/[\s|·•–—]+/u)
    .filter((word) => word !== '' && !/^\d+$/u.test(word) && !ROMAN_WORD.test(word))
    .join(' ');
}

type Band = 'head' | 'foot';

interface EdgeLine {
  block: ContentBlock;
  band: Band;
  /** Whether it is the outermost line of its page at its end. */
  outermost: boolean;
  /** Whether it stands apart from the page's other lines. */
  apart: boolean;
  /** Whether it is well narrower than the page's text and no taller, and the page has other lines. */
  narrow: boolean;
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
  for (const other of page) {
    if (other === block || sameRow(other, block)) continue;
    if (upwards ? other.rect.y >= block.rect.y : other.rect.y <= block.rect.y) continue;
    if (nearest === undefined || (upwards ? bottomOf(other) > bottomOf(nearest) : other.rect.y < nearest.rect.y)) nearest = other;
  }
  return nearest;
}

/**
 * The lines at the top and the foot of one page that stand in the furniture bands: the first two
 * and the last two by height. The lines of the outermost row at either end (a head may set the
 * title left and the author right) are outermost; a line stands apart when the next row is far.
 * Read in a few passes over the page, whatever its length.
 */
function edgeLines(page: readonly ContentBlock[]): EdgeLine[] {
  const lines: EdgeLine[] = [];
  if (page.length === 0) return lines;
  const heights = Float64Array.from(page, (block) => block.rect.height).sort();
  const lineHeight = heights[Math.floor(heights.length / 2)];
  let topmost = page[0];
  let bottommost = page[0];
  let leftmost = 1;
  let rightmost = 0;
  for (const block of page) {
    if (block.rect.y < topmost.rect.y) topmost = block;
    if (bottomOf(block) > bottomOf(bottommost)) bottommost = block;
    leftmost = Math.min(leftmost, block.rect.x);
    rightmost = Math.max(rightmost, block.rect.x + block.rect.width);
  }
  // Furniture is set no larger than the text.
  const narrow = (block: ContentBlock) =>
    page.length > 1 && block.rect.width <= rightmost - leftmost - FOLIO_TITLE_SHORTFALL && block.rect.height <= HEIGHT_FACTOR * lineHeight;
  const isApart = (block: ContentBlock, upwards: boolean) => {
    const neighbour = nextRow(page, block, upwards);
    if (neighbour === undefined) return true;
    const gap = upwards ? block.rect.y - bottomOf(neighbour) : neighbour.rect.y - bottomOf(block);
    return gap > APART_FACTOR * lineHeight;
  };
  const heads = page
    .filter((block) => block.rect.y < HEAD_BAND)
    .sort((a, b) => a.rect.y - b.rect.y)
    .slice(0, EDGE_LINES);
  for (const block of heads) {
    lines.push({ block, band: 'head', outermost: sameRow(block, topmost), apart: isApart(block, false), narrow: narrow(block) });
  }
  const feet = page
    .filter((block) => bottomOf(block) > FOOT_BAND && !heads.includes(block))
    .sort((a, b) => bottomOf(b) - bottomOf(a))
    .slice(0, EDGE_LINES);
  for (const block of feet) {
    lines.push({ block, band: 'foot', outermost: sameRow(block, bottommost), apart: isApart(block, true), narrow: narrow(block) });
  }
  return lines;
}

/**
 * Whether one of the pages is another page near the given one, and not a copy of it: pages that
 * share their longest line (a slide shown again with one more point, the same page twice) repeat
 * their text, not their furniture.
 */
function hasNearbyPage(pages: ReadonlySet<number>, own: number, longestLines: ReadonlyMap<number, string>): boolean {
  for (let distance = 1; distance <= MAX_PAGE_DISTANCE; distance += 1) {
    for (const other of [own - distance, own + distance]) {
      if (pages.has(other) && longestLines.get(other) !== longestLines.get(own)) return true;
    }
  }
  return false;
}

/** Each page's longest line. */
function longestLinesOf(byPage: ReadonlyMap<number, readonly ContentBlock[]>): Map<number, string> {
  const longest = new Map<number, string>();
  for (const [pageIndex, page] of byPage) {
    let text = '';
    for (const block of page) if (block.text.length > text.length) text = block.text;
    longest.set(pageIndex, text);
  }
  return longest;
}

/**
 * The running heads, running feet and folios among blocks of one or more pages: a short line at
 * the very top or bottom; a bare page number that is its page's outermost line; a line standing
 * apart at the top or foot that carries a page number at either end; and a line at the top or
 * foot that another page near it repeats (page numbers aside), as alternate pages repeat theirs.
 * Headings, captions and notes are furniture only by the first rule.
 */
export function pageFurniture(blocks: readonly ContentBlock[]): Set<ContentBlock> {
  const furniture = new Set<ContentBlock>();
  const byPage = new Map<number, ContentBlock[]>();
  for (const block of blocks) {
    if (isRunningHeadOrFolio(block)) {
      furniture.add(block);
      continue;
    }
    const page = byPage.get(block.pageIndex);
    if (page) page.push(block);
    else byPage.set(block.pageIndex, [block]);
  }
  // Band and key → the pages where such a line stands.
  const repeated = new Map<string, Set<number>>();
  const candidates: Array<{ line: EdgeLine; key: string }> = [];
  for (const page of byPage.values()) {
    for (const line of edgeLines(page)) {
      const text = line.block.text.trim();
      if (line.block.kind !== 'paragraph' || text.length > FURNITURE_MAX_LENGTH) continue;
      if (line.outermost && FOLIO.test(text)) {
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
  }
  // Lines standing apart at the very top or foot of two pages at the same height: the place of
  // the running heads, whatever each page writes there (a title on one, an author on the next).
  const slots = new Map<string, Set<number>>();
  const slotOf = (line: EdgeLine) => `${line.band}\u0000${Math.round(line.block.rect.y / SLOT_TOLERANCE)}`;
  const slotted = candidates.filter(({ line }) => {
    const { rect, text } = line.block;
    const inSlotBand = line.band === 'head' ? rect.y < SLOT_HEAD_BAND : rect.y + rect.height > SLOT_FOOT_BAND;
    return line.outermost && line.apart && line.narrow && inSlotBand && text.trim().length <= FOLIO_TITLE_MAX_LENGTH && !LOWER_CASE_START.test(text.trim());
  });
  for (const { line } of slotted) {
    const pages = slots.get(slotOf(line));
    if (pages) pages.add(line.block.pageIndex);
    else slots.set(slotOf(line), new Set([line.block.pageIndex]));
  }
  const longest = longestLinesOf(byPage);
  for (const { line } of slotted) if (hasNearbyPage(slots.get(slotOf(line))!, line.block.pageIndex, longest)) furniture.add(line.block);
  for (const { line, key } of candidates) if (hasNearbyPage(repeated.get(key)!, line.block.pageIndex, longest)) furniture.add(line.block);
  return furniture;
}
