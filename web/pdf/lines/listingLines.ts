// A page's listings (runs of lines set in a monospaced face) as a reader wants them: each line
// indented as far as it is set in from the listing's left edge, and without the listing's line
// numbers, wherever the page's text layer put them.
import { characterCount } from './characterCount';
import { median } from './median';
import type { PageTextLine } from './pageTextLines';

const LINE_NUMBER = /^(\d{1,6})(?:\s+|$)/u;
const BARE_NUMBER = /^\d{1,6}$/u;
const NUMBERED_LISTING_SHARE = 0.6;
/** How far left of its code a line number may stand (the code indented), in type sizes of the code. */
const NUMBER_REACH = 16;
/** The most space between two numbers of one listing's column of numbers, in their type sizes. */
const RUN_GAP = 6;

/** Whether two lines sit on one baseline. */
function sameRow(a: PageTextLine, b: PageTextLine): boolean {
  return Math.abs(a.reading.bottom - b.reading.bottom) <= 0.5 * Math.max(1, Math.min(a.size, b.size));
}

/**
 * The line numbers drawn apart from their code: a number alone on its line, with a line of code
 * beside it on its right on the same baseline. The text layer may put such a number anywhere in
 * the page's reading order (before its code, after it, or with a column of numbers of its own),
 * so the rows are found by where the lines stand. Gives each number line's code line.
 */
function separateLineNumbers(lines: readonly PageTextLine[]): Map<number, number> {
  const byBaseline = new Map<number, number[]>();
  lines.forEach((line, index) => {
    if (!line.preformatted || BARE_NUMBER.test(line.text)) return;
    const key = Math.round(line.reading.bottom);
    const row = byBaseline.get(key);
    if (row) row.push(index);
    else byBaseline.set(key, [index]);
  });
  const numbers = new Map<number, number>();
  lines.forEach((line, index) => {
    // The numbers may be set in the body's face, smaller than the code.
    if (!BARE_NUMBER.test(line.text)) return;
    const reach = Math.ceil(0.5 * Math.max(1, line.size));
    const baseline = Math.round(line.reading.bottom);
    let best: number | undefined;
    for (let key = baseline - reach; key <= baseline + reach; key += 1) {
      for (const candidate of byBaseline.get(key) ?? []) {
        const code = lines[candidate];
        const gap = code.reading.left - line.reading.right;
        if (!sameRow(line, code) || gap < -0.5 * code.size || gap > NUMBER_REACH * code.size) continue;
        if (!line.preformatted && line.size > code.size) continue;
        if (best === undefined || code.reading.left < lines[best].reading.left) best = candidate;
      }
    }
    if (best !== undefined) numbers.set(index, best);
  });
  return risingColumns(lines, numbers);
}

/**
 * The numbers that stand in a column of rising line numbers: a column of numbers that do not
 * rise down the page (the cells of a table) keeps its numbers.
 */
function risingColumns(lines: readonly PageTextLine[], numbers: Map<number, number>): Map<number, number> {
  const columns = new Map<number, number[]>();
  for (const index of numbers.keys()) {
    const key = Math.round(lines[index].reading.left);
    const column = columns.get(key);
    if (column) column.push(index);
    else columns.set(key, [index]);
  }
  for (const column of columns.values()) {
    column.sort((a, b) => lines[a].reading.top - lines[b].reading.top);
    // The column's runs of numbers close under one another: one listing each.
    let start = 0;
    for (let end = 1; end <= column.length; end += 1) {
      const [above, below] = [lines[column[end - 1]], lines[column[end]]];
      if (end < column.length && below.reading.top - above.reading.bottom <= RUN_GAP * Math.max(1, above.size)) continue;
      const run = column.slice(start, end);
      const values = run.map((index) => Number(lines[index].text));
      if (values.some((value, i) => i > 0 && value <= values[i - 1])) for (const index of run) numbers.delete(index);
      start = end;
    }
  }
  return numbers;
}

/** How far left of a listing the margin of its column may stand, in characters of the listing. */
const MARGIN_REACH = 16;

/**
 * The left margin of the column a listing stands in: where most of the column's other lines
 * start, when that is a little left of the listing's leftmost line. A listing that runs on from
 * the page or column before may open indented; measured from the margin, its lines keep their
 * indentation (the listing as a whole is set flush again when its parts are joined).
 */
function columnMargin(lines: readonly PageTextLine[], start: number, end: number, edge: number, characterWidth: number): number {
  if (!(edge < Infinity) || characterWidth <= 0) return edge;
  let right = -Infinity;
  for (let i = start; i < end; i += 1) right = Math.max(right, lines[i].reading.right);
  const counts = new Map<number, number>();
  for (const line of lines) {
    const { left } = line.reading;
    if (line.preformatted || BARE_NUMBER.test(line.text)) continue;
    if (left > edge + characterWidth / 2 || left < edge - MARGIN_REACH * characterWidth) continue;
    if (line.reading.right <= edge || left >= right) continue;
    const key = Math.round(left);
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  let margin: [number, number] | undefined;
  for (const [left, count] of counts) if (!margin || count > margin[1]) margin = [left, count];
  return margin ? Math.min(edge, margin[0]) : edge;
}

interface Row {
  index: number;
  text: string;
  left: number;
  width: number;
  /** Its number, where it opens with one written into its text. */
  inline?: number;
}

/**
 * The texts of a page's listings, by line; a line number drawn apart from its code is dropped
 * with its line (null). Numbers written at the start of the lines are taken off where they open
 * most of the listing's rows and rise down it.
 */
export function listingTexts(lines: readonly PageTextLine[]): Map<number, string | null> {
  const texts = new Map<number, string | null>();
  const numbers = separateLineNumbers(lines);
  for (const index of numbers.keys()) texts.set(index, null);
  const numberedCode = new Set(numbers.values());
  let start = 0;
  while (start < lines.length) {
    if (!lines[start].preformatted) {
      start += 1;
      continue;
    }
    // The listing's own line numbers, wherever the text layer read them, do not end it.
    let end = start;
    while (end < lines.length && (lines[end].preformatted || numbers.has(end))) end += 1;
    const rows: Row[] = [];
    for (let i = start; i < end; i += 1) {
      if (numbers.has(i)) continue;
      const line = lines[i];
      const match = numberedCode.has(i) ? null : LINE_NUMBER.exec(line.text);
      rows.push({
        index: i,
        text: line.text,
        left: line.reading.left,
        width: line.characterWidth,
        ...(match ? { inline: Number(match[1]) } : {}),
      });
    }
    const runStart = start;
    start = end;
    if (rows.length === 0) continue;
    const inline = rows.flatMap((row) => (row.inline === undefined ? [] : [row.inline]));
    const numberedRows = rows.filter((row) => row.inline !== undefined || numberedCode.has(row.index)).length;
    const isNumbered =
      rows.length > 1 &&
      inline.length > 0 &&
      numberedRows >= NUMBERED_LISTING_SHARE * rows.length &&
      inline.every((value, i) => i === 0 || value > inline[i - 1]);
    // One width for the whole listing, so that lines set in as far are indented alike.
    const width = median(rows.map((row) => row.width).filter((w) => w > 0));
    const code = rows.map((row) => {
      const match = isNumbered && row.inline !== undefined ? LINE_NUMBER.exec(row.text) : null;
      if (!match) return row;
      // The number may be set in a face of its own: the code is placed back from the line's end.
      const text = row.text.slice(match[0].length);
      return { ...row, text, left: Math.max(row.left, lines[row.index].reading.right - characterCount(text) * width) };
    });
    let edge = Infinity;
    for (const row of code) if (row.text.trim() !== '') edge = Math.min(edge, row.left);
    edge = columnMargin(lines, runStart, end, edge, width);
    for (const row of code) {
      const indent = width > 0 && edge < Infinity ? Math.max(0, Math.round((row.left - edge) / width)) : 0;
      // A numbered row with no code is a blank line of the listing.
      texts.set(row.index, row.text.trim() === '' ? ' ' : ' '.repeat(indent) + row.text);
    }
  }
  return texts;
}
