// Listings set in a face of prose (code highlighted in proportional faces), known by their line
// numbers: a column of numbers rising one by one down the rows of the code at one pitch, set
// smaller than the code. The text layer reads a number with its code as one line, or apart from it
// where the code is indented, and a blank line's number alone; each row is read as the listing's
// line, without its number, indented as far as it is set in.
import { characterCount } from './characterCount';
import { baselineIndex, nearestOnRow, type BaselineIndex } from './baselineRows';
import { median } from './median';
import type { PageTextLine } from './pageTextLines';

/** A line that opens with a number: the number alone, or with the code after it. */
const NUMBERED = /^(\d{1,4})(?:\s+(\S.*))?$/u;
const MIN_ROWS = 3;
/** A blank line's number is set at most this share of the code's size. */
const SMALL_NUMBER_SHARE = 0.8;
/** How far right of its number a line of code may start, in type sizes of the code. */
const CODE_REACH = 16;
/** How far the rows' steps may stray from the listing's pitch, in type sizes of the code. */
const PITCH_TOLERANCE = 0.2;
/**
 * The least share of a listing's numbered rows that hold code (the rest are blank lines): a
 * manuscript numbers its lines at a pitch of its own, most numbers on no line's baseline.
 */
const CODE_ROW_SHARE = 2 / 3;
/** The most a listing's first step may be, in type sizes of the code. */
const MAX_PITCH = 2.5;

interface NumberedRow {
  number: number;
  /** The line that holds the number. */
  line: number;
  /** The line of code beside a number read apart from it. */
  apart?: number;
  code: string;
  /** Where the code starts, and the size it is set in. */
  left: number;
  size: number;
  bottom: number;
}

/** The page's rows that open with a number, in a face of prose. */
function numberedRows(lines: readonly PageTextLine[]): NumberedRow[] {
  const rows: NumberedRow[] = [];
  let index: BaselineIndex | undefined;
  lines.forEach((line, at) => {
    if (line.preformatted || line.marginLabel) return;
    const match = NUMBERED.exec(line.text.trim());
    if (!match) return;
    const [, number, code] = match;
    const { left, right, bottom } = line.reading;
    if (code !== undefined) {
      // The code starts as far back from the line's end as its share of the characters.
      const start = right - ((right - left) * characterCount(code)) / characterCount(line.text.trim());
      rows.push({ number: Number(number), line: at, code, left: start, size: line.size, bottom });
      return;
    }
    index ??= baselineIndex(lines, (other) => !lines[other].marginLabel && !NUMBERED.test(lines[other].text.trim()));
    // The line of code on a lone number's row is the nearest right of it.
    const apart = nearestOnRow(lines, at, index, (code, gap) => gap >= 0 && gap <= CODE_REACH * code.size);
    const beside = apart === undefined ? undefined : lines[apart];
    rows.push({
      number: Number(number),
      line: at,
      ...(apart === undefined ? {} : { apart }),
      code: beside?.text ?? '',
      left: beside?.reading.left ?? right,
      size: beside?.size ?? line.size,
      bottom,
    });
  });
  return rows;
}

/** Runs of rows whose numbers rise one by one down one column at one pitch. */
function numberRuns(lines: readonly PageTextLine[], rows: NumberedRow[]): NumberedRow[][] {
  const runs: Array<{ rows: NumberedRow[]; pitch?: number }> = [];
  // The runs by the number each waits for next: a row looks only at those it may go on.
  const waiting = new Map<number, Array<(typeof runs)[number]>>();
  for (const row of [...rows].sort((a, b) => a.bottom - b.bottom)) {
    const line = lines[row.line].reading;
    const open = waiting.get(row.number) ?? [];
    const at = open.findIndex(({ rows: taken, pitch }) => {
      const last = taken.at(-1)!;
      const size = Math.max(1, last.size, row.size);
      const step = row.bottom - last.bottom;
      return (
        Math.abs(line.left - lines[last.line].reading.left) <= size &&
        step > 0 &&
        (pitch === undefined ? step <= MAX_PITCH * size : Math.abs(step - pitch) <= PITCH_TOLERANCE * size)
      );
    });
    const run = at < 0 ? { rows: [] } : open.splice(at, 1)[0];
    if (at < 0) runs.push(run);
    else run.pitch ??= row.bottom - run.rows.at(-1)!.bottom;
    run.rows.push(row);
    const next = waiting.get(row.number + 1);
    if (next) next.push(run);
    else waiting.set(row.number + 1, [run]);
  }
  return runs.map((run) => run.rows);
}

/**
 * Whether a run of numbered rows is a listing: rows enough, code on most of them, none in a
 * monospaced face (those are read as listings already), and a number alone set smaller than
 * the code: a contents' or a list's numbers are set as large as their entries, and the numbers of
 * a manuscript's lines stand beside prose justified to one edge.
 */
function isListing(lines: readonly PageTextLine[], run: readonly NumberedRow[]): boolean {
  if (run.length < MIN_ROWS) return false;
  const code = run.filter((row) => row.code !== '');
  if (code.length < 2 || code.length < CODE_ROW_SHARE * run.length || code.some((row) => row.apart !== undefined && lines[row.apart].preformatted)) return false;
  const size = median(code.map((row) => row.size));
  if (!run.some((row) => row.apart === undefined && row.code === '' && lines[row.line].size <= SMALL_NUMBER_SHARE * size)) return false;
  const rights = code.map((row) => lines[row.apart ?? row.line].reading.right);
  const widest = Math.max(...rights);
  return 2 * rights.filter((right) => widest - right <= size).length <= rights.length;
}

/**
 * The texts of a page's numbered listings set in a face of prose, by line: each row's code without
 * its number, indented as far as it is set in from the listing's leftmost code; a number read
 * apart from its code is dropped (null), and so are the numbers of blank lines closing a listing.
 */
export function numberedListingTexts(lines: readonly PageTextLine[]): Map<number, string | null> {
  const texts = new Map<number, string | null>();
  // Most pages have no three lines opening with a number.
  let numbered = 0;
  for (const line of lines) if (NUMBERED.test(line.text.trim()) && ++numbered >= MIN_ROWS) break;
  if (numbered < MIN_ROWS) return texts;
  for (const run of numberRuns(lines, numberedRows(lines))) {
    if (!isListing(lines, run)) continue;
    const code = run.filter((row) => row.code !== '');
    const width = median(code.map((row) => (lines[row.apart ?? row.line].reading.right - row.left) / Math.max(1, characterCount(row.code))));
    const edge = Math.min(...code.map((row) => row.left));
    let last = run.length;
    while (run[last - 1].code === '') last -= 1;
    run.forEach((row, at) => {
      if (row.apart !== undefined) texts.set(row.line, null);
      // Where the code starts is estimated on a line read with its number: a quarter of a character is no indent.
      const indent = width > 0 ? Math.max(0, Math.round((row.left - edge) / width - 0.25)) : 0;
      const text = row.code === '' ? (at < last ? ' ' : null) : ' '.repeat(indent) + row.code;
      texts.set(row.apart ?? row.line, text);
    });
  }
  return texts;
}
