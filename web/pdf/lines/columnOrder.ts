/**
 * Reading order by the page's own gutters. A gutter is a vertical band that the lines of a region
 * leave free while lines stand on both sides of it; the lines that cross the band (a title, a
 * figure or table spanning both columns, a full-width heading) cut the region into stripes read
 * one after another, and each stripe whose sides hold columns of text is read left side first.
 * Every side is read again the same way, so a column of its own columns, or a spread of two
 * two-column pages, is read column by column too.
 *
 * A sheet wider than it is tall may hold two pages side by side (an exam printed two-up on A3, a
 * book's spread): a wide gutter down its middle that no line crosses from the top of its text to
 * the bottom parts it into its two pages, each read whole before the other, whatever blank space
 * across the sheet each page leaves at its own heights.
 */

import { isCentredBlockRegion } from './centredBlocks';
import { isHangingLabelSide } from './hangingLabels';
import { sortedBy } from './sortedBy';

export interface ColumnBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface ColumnReading<T extends ColumnBox> {
  /** The frame's width. */
  width: number;
  /** The frame's height, where the lines are a page's (a selection's lines have none). */
  height?: number;
  /** The type size of the page's text (the median height of its fragments). */
  typeSize: number;
  /** The boxes the line's text is drawn in; the gaps between them are where a gutter may pass. */
  fragments(line: T): readonly ColumnBox[];
  /** The line parted at x, where its fragments leave x free: the pieces left and right of it. */
  split(line: T, x: number): [T, T] | undefined;
}

/** A gutter is at least this share of the type size wide: wider than a word space, however loose. */
const MIN_GUTTER_SHARE = 0.9;
/** A line of a column is at least this share of the frame's width (labels and page numbers are not). */
const COLUMN_LINE_SHARE = 0.1;
/** A line of prose is at least this share of its side's width (the cells of a table are not). */
const SIDE_LINE_SHARE = 0.5;
/** Each side of a gutter holds at least this many lines of a column. */
const MIN_COLUMN_LINES = 2;
/** The most counts of crossing lines looked at, and the most bands tried, in each region. */
const MAX_LEVELS = 32;
const MAX_BANDS_TRIED = 6;
/** A blank band across a region at least this share of the type size high parts what is above it from what is below. */
const MIN_BLANK_SHARE = 2.5;
/** In a region of centred blocks, a blank band this share of the type size high parts one row of blocks from the next. */
const MIN_ROW_BLANK_SHARE = 0.75;
/**
 * A line above a column's first prose stays at the head of the column when the space under it is
 * at most this share of the type size: as close as a heading to its text or a list's items to one
 * another. A running head or a table over both columns stands further off.
 */
const MAX_LINK_SHARE = 1.5;
/** Lines on one row overlap by at least this share of the taller one's height. */
const ROW_SHARE = 0.5;
/** A sheet's gutter is at least this many times the type size wide: a page's margins on either side of it. */
const SHEET_GUTTER_SHARE = 6;
/** The middle of a sheet's gutter lies within this share of its width from the sheet's middle. */
const SHEET_MIDDLE_SHARE = 0.1;
/**
 * Each page of a sheet reaches over at least this share of the height of the sheet's text, holds
 * this many lines, and a line of prose at least this share of the sheet's width (the cells of a
 * table are not).
 */
const SHEET_PAGE_HEIGHT_SHARE = 0.6;
const MIN_SHEET_PAGE_LINES = 3;
const SHEET_PROSE_LINE_SHARE = 0.2;
/** Work allowed per line of the page, in lines looked at, before the rest is read by top only. */
const WORK_PER_LINE = 48;
const MIN_WORK = 4096;

interface Span {
  left: number;
  right: number;
}

interface Piece<T> {
  line: T;
  left: number;
  top: number;
  right: number;
  bottom: number;
  /** The stretches of the line that text covers, in order of left (gaps narrower than a gutter filled). */
  spans: Span[];
}

interface Band {
  left: number;
  right: number;
  crossing: number;
}

/** A region cut at a gutter. */
interface Cut<T> {
  /** Stripes between the crossing lines, in order of top; each either parted into its two sides or whole. */
  parts: Array<{ whole: Piece<T>[] } | { left: Piece<T>[]; right: Piece<T>[] } | { crossing: Piece<T>[] }>;
}

type Task<T> = { region: Piece<T>[] } | { piece: Piece<T> };

function byTopThenLeft(a: ColumnBox, b: ColumnBox): number {
  return a.top - b.top || a.left - b.left;
}

function byLeft(a: ColumnBox, b: ColumnBox): number {
  return a.left - b.left;
}

function solidSpans(fragments: readonly ColumnBox[], minGutter: number): Span[] {
  const sorted = sortedBy(fragments, byLeft);
  const spans: Span[] = [];
  for (let index = 0; index < sorted.length; index += 1) {
    const fragment = sorted[index];
    const last = spans.at(-1);
    if (last && fragment.left - last.right < minGutter) last.right = Math.max(last.right, fragment.right);
    else spans.push({ left: fragment.left, right: fragment.right });
  }
  return spans;
}

function pieceOf<T extends ColumnBox>(line: T, reading: ColumnReading<T>, minGutter: number): Piece<T> {
  const spans = solidSpans(reading.fragments(line), minGutter);
  if (spans.length === 0) spans.push({ left: line.left, right: line.right });
  return { line, left: line.left, top: line.top, right: line.right, bottom: line.bottom, spans };
}

/**
 * The bands a gutter may run in: stretches of the region's width, at least a gutter wide and with
 * text on both sides, that few lines cross. The bands crossed by the fewest lines come first.
 */
function candidateBands<T>(pieces: readonly Piece<T>[], minGutter: number): Band[] {
  let spanCount = 0;
  for (let index = 0; index < pieces.length; index += 1) spanCount += pieces[index].spans.length;
  const lefts = new Float64Array(spanCount);
  const rights = new Float64Array(spanCount);
  let filled = 0;
  for (let index = 0; index < pieces.length; index += 1) {
    const { spans } = pieces[index];
    for (let at = 0; at < spans.length; at += 1) {
      lefts[filled] = spans[at].left;
      rights[filled] = spans[at].right;
      filled += 1;
    }
  }
  lefts.sort();
  rights.sort();
  // Stretches between successive edges, with the number of spans over each. The edges are met
  // in order of place, a span's end before another's start at the same place.
  const from: number[] = [];
  const to: number[] = [];
  const over: number[] = [];
  let count = 0;
  let nextLeft = 0;
  let nextRight = 0;
  const takeEdge = (): number => {
    if (nextRight < spanCount && (nextLeft === spanCount || rights[nextRight] <= lefts[nextLeft])) {
      count -= 1;
      return rights[nextRight++];
    }
    count += 1;
    return lefts[nextLeft++];
  };
  let x = spanCount > 0 ? takeEdge() : 0;
  for (let index = 1; index < 2 * spanCount; index += 1) {
    const countOver = count;
    const next = takeEdge();
    if (next > x) {
      from.push(x);
      to.push(next);
      over.push(countOver);
    }
    x = next;
  }
  const levels = [...new Set(over)].sort((a, b) => a - b).slice(0, MAX_LEVELS);
  const bands: Band[] = [];
  for (const level of levels) {
    let start = -1;
    for (let index = 0; index <= over.length; index += 1) {
      if (index < over.length && over[index] <= level) {
        if (start < 0) start = index;
        continue;
      }
      // A stretch reaching the region's edge has text on one side only.
      if (start > 0 && index < over.length && to[index - 1] - from[start] >= minGutter) {
        bands.push({ left: from[start], right: to[index - 1], crossing: level });
      }
      start = -1;
    }
    if (bands.length >= MAX_BANDS_TRIED) break;
  }
  const seen = new Set<string>();
  return bands
    .filter((band) => {
      const key = `${band.left}:${band.right}`;
      if (seen.has(key)) return false;
      seen.add(key);
      return true;
    })
    .sort((a, b) => a.crossing - b.crossing || b.right - b.left - (a.right - a.left))
    .slice(0, MAX_BANDS_TRIED);
}

/** The vertical stretches the lines cover, merged, in order of top. */
function verticalCover(lines: readonly ColumnBox[]): Array<[number, number]> {
  const sorted = [...lines].sort((a, b) => a.top - b.top);
  const cover: Array<[number, number]> = [];
  for (const line of sorted) {
    const last = cover.at(-1);
    if (last && line.top < last[1]) last[1] = Math.max(last[1], line.bottom);
    else cover.push([line.top, line.bottom]);
  }
  return cover;
}

/** The lines that stand beside a line of the other side (their vertical extents overlap). */
function besideOthers<L extends ColumnBox>(lines: readonly L[], other: readonly ColumnBox[]): L[] {
  const cover = verticalCover(other);
  return lines.filter((line) => {
    // The first stretch that ends below the line's top.
    let low = 0;
    let high = cover.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (cover[middle][1] <= line.top) low = middle + 1;
      else high = middle;
    }
    return low < cover.length && cover[low][0] < line.bottom;
  });
}

function widerThan<T>(pieces: readonly Piece<T>[], least: number): Piece<T>[] {
  return pieces.filter((piece) => piece.right - piece.left >= least);
}

/** Where the side's prose starts: its first line at least half as wide as the side (the cells of a table are not). */
function proseTop<T>(lines: readonly Piece<T>[]): number {
  let left = Infinity;
  let right = -Infinity;
  for (const line of lines) {
    left = Math.min(left, line.left);
    right = Math.max(right, line.right);
  }
  const prose = widerThan(lines, SIDE_LINE_SHARE * (right - left));
  let top = Infinity;
  for (const line of prose.length > 0 ? prose : lines) top = Math.min(top, line.top);
  return top;
}

/**
 * The top of the columns when the two sides are columns: each holds lines of a column (not
 * labels or page numbers), and at least two of each side's stand beside lines of the other, so
 * that the gutter runs between them over a run of lines. Undefined when they are not.
 */
function columnsTop<T>(left: readonly Piece<T>[], right: readonly Piece<T>[], minWidth: number): number | undefined {
  const [leftLines, rightLines] = [widerThan(left, minWidth), widerThan(right, minWidth)];
  if (leftLines.length < MIN_COLUMN_LINES || rightLines.length < MIN_COLUMN_LINES) return undefined;
  if (besideOthers(leftLines, rightLines).length < MIN_COLUMN_LINES || besideOthers(rightLines, leftLines).length < MIN_COLUMN_LINES) {
    return undefined;
  }
  return Math.min(proseTop(leftLines), proseTop(rightLines));
}

/**
 * The region cut at the band, when some stripe between the lines crossing it holds a column on
 * either side; undefined when none does (the band is then a gap in a table, or between labels).
 */
function cutAt<T extends ColumnBox>(
  pieces: readonly Piece<T>[],
  band: Band,
  reading: ColumnReading<T>,
  minGutter: number,
): Cut<T> | undefined {
  // A line crosses the band where it covers its middle; a line of a ragged column that reaches
  // into the band stays on its side.
  const middle = (band.left + band.right) / 2;
  const inside = (span: Span) => span.left < middle && span.right > middle;
  const crossing: Piece<T>[] = [];
  const sides: Piece<T>[] = [];
  for (let index = 0; index < pieces.length; index += 1) {
    const piece = pieces[index];
    if (piece.spans.some(inside)) crossing.push(piece);
    else sides.push(piece);
  }
  crossing.sort(byTopThenLeft);
  // Crossing lines that overlap one another stand as one: each group separates two stripes.
  const groups: Array<{ top: number; bottom: number; pieces: Piece<T>[] }> = [];
  for (const piece of crossing) {
    const last = groups.at(-1);
    if (last && piece.top < last.bottom) {
      last.pieces.push(piece);
      last.bottom = Math.max(last.bottom, piece.bottom);
    } else {
      groups.push({ top: piece.top, bottom: piece.bottom, pieces: [piece] });
    }
  }
  const stripes: Piece<T>[][] = groups.map(() => []);
  stripes.push([]);
  for (let index = 0; index < sides.length; index += 1) {
    const piece = sides[index];
    const centre = (piece.top + piece.bottom) / 2;
    // The first group that does not end above the line's centre: the line is beside it or above it.
    let low = 0;
    let high = groups.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (groups[middle].bottom <= centre) low = middle + 1;
      else high = middle;
    }
    if (low < groups.length && groups[low].top <= centre) groups[low].pieces.push(piece);
    else stripes[low].push(piece);
  }
  const minWidth = COLUMN_LINE_SHARE * reading.width;
  let columns = false;
  const parts: Cut<T>['parts'] = [];
  stripes.forEach((stripe, index) => {
    const left: Piece<T>[] = [];
    const right: Piece<T>[] = [];
    for (const piece of stripe) {
      if (piece.right <= middle) left.push(piece);
      else if (piece.left >= middle) right.push(piece);
      else {
        const split = reading.split(piece.line, middle);
        if (split) {
          left.push(pieceOf(split[0], reading, minGutter));
          right.push(pieceOf(split[1], reading, minGutter));
        } else {
          left.push(piece);
        }
      }
    }
    const top = columnsTop(left, right, minWidth);
    if (top !== undefined && !isHangingLabelSide(sortedBy(besideOthers(left, right), byTopThenLeft), sortedBy(right, byTopThenLeft))) {
      // Lines above the first prose of both columns (running heads, a page number, the last rows
      // of a table over both columns) come first; those set close over their column (its
      // heading, the first items of a list in two columns) open it.
      const maxLink = MAX_LINK_SHARE * Math.max(1, reading.typeSize);
      const above = new Set([...detachedAbove(left, top, maxLink), ...detachedAbove(right, top, maxLink)]);
      if (above.size > 0) parts.push({ whole: [...above] });
      parts.push({ left: left.filter((piece) => !above.has(piece)), right: right.filter((piece) => !above.has(piece)) });
      columns = true;
    } else if (stripe.length > 0) {
      parts.push({ whole: stripe });
    }
    if (index < groups.length) parts.push({ crossing: groups[index].pieces.sort(byTopThenLeft) });
  });
  return columns ? { parts } : undefined;
}

/**
 * The lines of one side above `top` that do not lead down into the side's column: walking up from
 * the column's first line, each line joins it while the space under it is at most `maxLink`.
 */
function detachedAbove<T>(side: readonly Piece<T>[], top: number, maxLink: number): Piece<T>[] {
  let reach = Infinity;
  for (const piece of side) if (piece.bottom > top) reach = Math.min(reach, piece.top);
  const above = side.filter((piece) => piece.bottom <= top).sort((a, b) => b.bottom - a.bottom);
  const detached: Piece<T>[] = [];
  for (const piece of above) {
    if (reach - piece.bottom <= maxLink) reach = Math.min(reach, piece.top);
    else detached.push(piece);
  }
  return detached;
}

/**
 * The region parted where a blank band at least `minBlank` high runs across its whole width (between
 * a title, its authors and the text below them); the parts in order of top.
 */
function slabs<T>(region: readonly Piece<T>[], minBlank: number): Piece<T>[][] {
  const parted: Piece<T>[][] = [];
  let slab: Piece<T>[] = [];
  let bottom = -Infinity;
  const sorted = sortedBy(region, byTopThenLeft);
  for (let index = 0; index < sorted.length; index += 1) {
    const piece = sorted[index];
    if (slab.length > 0 && piece.top - bottom >= minBlank) {
      parted.push(slab);
      slab = [];
    }
    slab.push(piece);
    bottom = Math.max(bottom, piece.bottom);
  }
  if (slab.length > 0) parted.push(slab);
  return parted;
}

/** Whether two lines stand on one row: they overlap by half the height of the taller at least. */
function sharesRow(a: ColumnBox, b: ColumnBox): boolean {
  const overlap = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
  return overlap >= ROW_SHARE * Math.max(a.bottom - a.top, b.bottom - b.top);
}

/**
 * Lines without columns, row by row from the top and each row from the left, so that names or
 * cells on one baseline whose tops differ by a hair are read in order of left.
 */
function inRows<T>(region: readonly Piece<T>[]): Piece<T>[] {
  const ordered: Piece<T>[] = [];
  let row: Piece<T>[] = [];
  const flush = () => ordered.push(...row.sort(byLeft));
  const sorted = sortedBy(region, byTopThenLeft);
  for (let index = 0; index < sorted.length; index += 1) {
    const piece = sorted[index];
    if (row.length > 0 && sharesRow(row[0], piece)) {
      row.push(piece);
      continue;
    }
    flush();
    row = [piece];
  }
  flush();
  return ordered;
}

/**
 * The stretches across the frame that no line's text covers, between the leftmost text and the
 * rightmost, in order of left.
 */
function uncovered<T>(pieces: readonly Piece<T>[]): Span[] {
  const spans = pieces.flatMap((piece) => piece.spans).sort((a, b) => a.left - b.left);
  const free: Span[] = [];
  let right = -Infinity;
  for (const span of spans) {
    if (right > -Infinity && span.left > right) free.push({ left: right, right: span.left });
    right = Math.max(right, span.right);
  }
  return free;
}

/** Whether the lines of one side of a sheet are a page's: lines of prose reaching over most of the height of the sheet's text. */
function isSheetPage<T>(lines: readonly Piece<T>[], top: number, bottom: number, width: number): boolean {
  if (lines.length < MIN_SHEET_PAGE_LINES || widerThan(lines, SHEET_PROSE_LINE_SHARE * width).length === 0) return false;
  let [pageTop, pageBottom] = [Infinity, -Infinity];
  for (const line of lines) {
    pageTop = Math.min(pageTop, line.top);
    pageBottom = Math.max(pageBottom, line.bottom);
  }
  return pageBottom - pageTop >= SHEET_PAGE_HEIGHT_SHARE * (bottom - top);
}

/**
 * The two pages of a sheet wider than it is tall, left and right: the lines either side of a wide
 * gutter near the sheet's middle that no line crosses, when each side reaches over the height of
 * the sheet's text as a page does. Undefined for any other page.
 */
function sheetPages<T extends ColumnBox>(pieces: readonly Piece<T>[], reading: ColumnReading<T>): [Piece<T>[], Piece<T>[]] | undefined {
  const { width, height } = reading;
  if (height === undefined || width <= height || pieces.length < 2 * MIN_SHEET_PAGE_LINES) return undefined;
  const minGutter = SHEET_GUTTER_SHARE * Math.max(1, reading.typeSize);
  const nearMiddle = (span: Span) => Math.abs((span.left + span.right) / 2 - width / 2) <= SHEET_MIDDLE_SHARE * width;
  const gutters = uncovered(pieces).filter((span) => span.right - span.left >= minGutter && nearMiddle(span));
  if (gutters.length === 0) return undefined;
  const gutter = gutters.reduce((widest, span) => (span.right - span.left > widest.right - widest.left ? span : widest));
  const middle = (gutter.left + gutter.right) / 2;
  // No text covers the gutter: a line lies wholly on one side of it, or is parted in its gap.
  const left: Piece<T>[] = [];
  const right: Piece<T>[] = [];
  const minWordGap = MIN_GUTTER_SHARE * Math.max(1, reading.typeSize);
  for (const piece of pieces) {
    if (piece.right <= middle) left.push(piece);
    else if (piece.left >= middle) right.push(piece);
    else {
      const split = reading.split(piece.line, middle);
      if (!split) return undefined;
      left.push(pieceOf(split[0], reading, minWordGap));
      right.push(pieceOf(split[1], reading, minWordGap));
    }
  }
  let [top, bottom] = [Infinity, -Infinity];
  for (const piece of pieces) {
    top = Math.min(top, piece.top);
    bottom = Math.max(bottom, piece.bottom);
  }
  return isSheetPage(left, top, bottom, width) && isSheetPage(right, top, bottom, width) ? [left, right] : undefined;
}

/** Orders lines by the page's gutters: column by column between the lines that cross them. */
export function orderByGutters<T extends ColumnBox>(lines: readonly T[], reading: ColumnReading<T>): T[] {
  const minGutter = MIN_GUTTER_SHARE * Math.max(1, reading.typeSize);
  const minBlank = MIN_BLANK_SHARE * Math.max(1, reading.typeSize);
  const minRowBlank = MIN_ROW_BLANK_SHARE * Math.max(1, reading.typeSize);
  const ordered: T[] = [];
  // Regions are ordered from a stack (last in, first out), so that no page nests calls deeply;
  // past the work allowed, a region is read by top, then left.
  let work = Math.max(MIN_WORK, WORK_PER_LINE * lines.length);
  const tasks: Task<T>[] = [];
  const pushInOrder = (next: Task<T>[]) => {
    for (let index = next.length - 1; index >= 0; index -= 1) tasks.push(next[index]);
  };
  const pieces = lines.map((line) => pieceOf(line, reading, minGutter));
  pushInOrder((sheetPages(pieces, reading) ?? [pieces]).map((region) => ({ region })));
  for (let task = tasks.pop(); task; task = tasks.pop()) {
    if ('piece' in task) {
      ordered.push(task.piece.line);
      continue;
    }
    const region = task.region;
    let cut: Cut<T> | undefined;
    if (region.length >= 2 * MIN_COLUMN_LINES && work > 0) {
      work -= region.length;
      let parted = slabs(region, minBlank);
      // Centred blocks side by side (a paper's authors in a grid) are read row of blocks by row,
      // each row block by block, instead of down the page under each block.
      if (parted.length === 1 && isCentredBlockRegion(region, reading.typeSize, reading.width)) parted = slabs(region, minRowBlank);
      if (parted.length > 1) {
        pushInOrder(parted.map((slab) => ({ region: slab })));
        continue;
      }
      for (const band of candidateBands(region, minGutter)) {
        work -= region.length;
        cut = cutAt(region, band, reading, minGutter);
        if (cut || work <= 0) break;
      }
    }
    if (!cut) {
      pushInOrder(inRows(region).map((piece) => ({ piece })));
      continue;
    }
    pushInOrder(
      cut.parts.flatMap((part): Task<T>[] => {
        if ('crossing' in part) return part.crossing.map((piece) => ({ piece }));
        if ('whole' in part) return [{ region: part.whole }];
        return [{ region: part.left }, { region: part.right }];
      }),
    );
  }
  return ordered;
}
