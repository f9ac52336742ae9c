// A page's listings (runs of lines set in a monospaced face) as a reader wants them: each line
// indented as far as it is set in from the listing's left edge, and without the listing's line
// numbers, wherever the page's text layer put them.
import { characterCount } from './characterCount';
import { baselineIndex, nearestOnRow, sameRow, type BaselineIndex } from './baselineRows';
import { resultsBeside } from './listingResults';
import { median } from './median';
import { numberedListingTexts } from './numberedListings';
import type { PageTextLine } from './pageTextLines';

const LINE_NUMBER = /^(\d{1,6})(?:\s+|$)/u;
/**
 * A guard line of a documented source, after its line number if it has one: a guard in angle
 * brackets opening the line, alone where it opens ("∗") or closes ("/") a block of code, or with
 * the code it keeps right after it. Its names are joined by "|", "&", "!", "," and brackets.
 */
const GUARD = /^(?:(\d{1,6})\s*)?([〈⟨]([∗*/+\-−]?)[\p{L}\p{N}@=_.:|&!,()\s]*\p{L}[\p{L}\p{N}@=_.:|&!,()\s]*[〉⟩](?:\S.*)?)$/u;
const BLOCK_GUARD_MARK = /^[∗*/]$/u;
const BARE_NUMBER = /^\d{1,6}$/u;
const NUMBERED_LISTING_SHARE = 0.6;
/** How far left of its code a line number may stand (the code indented), in type sizes of the code. */
const NUMBER_REACH = 16;
/** The most space between two numbers of one listing's column of numbers, in their type sizes. */
const RUN_GAP = 6;

interface Guard {
  /** The guard and the code after it, without the line number. */
  text: string;
  number?: number;
  /** Whether it opens or closes a block of code, standing alone. */
  block: boolean;
}

/** The page's guard lines by line. */
function guardLines(lines: readonly PageTextLine[]): Map<number, Guard> {
  const guards = new Map<number, Guard>();
  lines.forEach((line, index) => {
    if (line.marginLabel) return;
    const match = GUARD.exec(line.text.trim());
    if (!match) return;
    const [, number, text, mark] = match;
    guards.set(index, {
      text,
      ...(number === undefined ? {} : { number: Number(number) }),
      block: BLOCK_GUARD_MARK.test(mark) && /[〉⟩]$/u.test(text),
    });
  });
  return guards;
}

/**
 * The line numbers drawn apart from their code: a number alone on its line, with a line of code
 * beside it on its right on the same baseline. The text layer may put such a number anywhere in
 * the page's reading order (before its code, after it, or with a column of numbers of its own),
 * so the rows are found by where the lines stand. Gives each number line's code line.
 */
function separateLineNumbers(lines: readonly PageTextLine[], guards: ReadonlyMap<number, Guard>): Map<number, number> {
  const code = baselineIndex(lines, (index) => (lines[index].preformatted || guards.has(index)) && !BARE_NUMBER.test(lines[index].text));
  const numbers = new Map<number, number>();
  lines.forEach((line, index) => {
    if (!BARE_NUMBER.test(line.text)) return;
    // The numbers may be set in the body's face, smaller than the code.
    const beside = nearestOnRow(
      lines,
      index,
      code,
      (candidate, gap) => gap >= -0.5 * candidate.size && gap <= NUMBER_REACH * candidate.size && (line.preformatted || line.size <= candidate.size),
    );
    if (beside !== undefined) numbers.set(index, beside);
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
function columnMargin(
  lines: readonly PageTextLine[],
  guards: ReadonlyMap<number, Guard>,
  start: number,
  end: number,
  edge: number,
  characterWidth: number,
): number {
  if (!(edge < Infinity) || characterWidth <= 0) return edge;
  let right = -Infinity;
  for (let i = start; i < end; i += 1) right = Math.max(right, lines[i].reading.right);
  const counts = new Map<number, number>();
  for (const [index, line] of lines.entries()) {
    const { left } = line.reading;
    if (line.preformatted || guards.has(index) || BARE_NUMBER.test(line.text)) continue;
    if (left > edge + characterWidth / 2 || left < edge - MARGIN_REACH * characterWidth) continue;
    if (line.reading.right <= edge || left >= right) continue;
    const key = Math.round(left);
    counts.set(key, (counts.get(key) ?? 0) + 1);
  }
  let margin: [number, number] | undefined;
  for (const [left, count] of counts) if (!margin || count > margin[1]) margin = [left, count];
  return margin ? Math.min(edge, margin[0]) : edge;
}

/**
 * The margin of a documented source's code: its pieces between the prose all open at one margin,
 * where the guards stand, so a piece whose every line is indented (the body of a definition whose
 * first line a guard keeps) is measured from the leftmost code of the pieces with guards a little
 * left of it, not from the prose around it.
 */
function documentedCodeMargin(
  pieces: ReadonlyArray<{ edge: number; guarded: boolean }>,
  edge: number,
  characterWidth: number,
): number {
  if (!(edge < Infinity) || characterWidth <= 0) return edge;
  let margin = edge;
  for (const piece of pieces) {
    if (piece.guarded && piece.edge >= edge - MARGIN_REACH * characterWidth) margin = Math.min(margin, piece.edge);
  }
  return margin;
}

interface Row {
  index: number;
  text: string;
  left: number;
  width: number;
  /** Its number, where it opens with one written into its text. */
  inline?: number;
  /** A guard line: set at the code's margin, its number always taken off. */
  guard?: boolean;
}

interface Run {
  start: number;
  end: number;
  rows: Row[];
  /** The numbers of its rows in their order, written into them or drawn apart. */
  numbers: number[];
}

/** How far a listing's first number may stand past the last number of the listing before it. */
const MAX_NUMBER_STEP = 3;
/** The most a wrapped line may stand below the line before it, in type sizes: one line's step. */
const WRAPPED_LINE_STEP = 1.5;

/** The right edge of the column a prose line stands in: the furthest any prose line beside it reaches. */
function proseColumnRight(lines: readonly PageTextLine[], line: PageTextLine): number {
  let right = line.reading.right;
  for (const other of lines) {
    if (other.preformatted) continue;
    const overlap = Math.min(other.reading.right, line.reading.right) - Math.max(other.reading.left, line.reading.left);
    if (overlap > 0.5 * Math.min(line.reading.right - line.reading.left, other.reading.right - other.reading.left)) {
      right = Math.max(right, other.reading.right);
    }
  }
  return right;
}

/** A line that breaks off after a comma, and the end of the run of names it breaks off in. */
const PAUSE_END = /,$/u;
const RUN_END = /[;.]$/u;

/**
 * Whether a lone line set in the face of code is the end of the prose line above it: a word of
 * code (an option's value, a file's name) that the paragraph wrapped onto a line of its own. The
 * code stands one line's step under that line, which fills its column, so its paragraph runs on;
 * or which breaks off after a comma amid a run of names, the code going on with the run and
 * ending it ("Support for \section*{}, \problem*{}," over "\subsection*{} and \subproblem*{};").
 */
function wrapsProse(lines: readonly PageTextLine[], index: number): boolean {
  const line = lines[index];
  const previous = lines[index - 1];
  if (!previous || previous.preformatted || BARE_NUMBER.test(previous.text) || !stepsUnder(previous, line)) return false;
  if (PAUSE_END.test(previous.text.trim()) && RUN_END.test(line.text.trim())) return true;
  const size = Math.max(1, previous.size, line.size);
  return previous.reading.right >= proseColumnRight(lines, previous) - size;
}

/**
 * Whether a line stands one line's step under another and no further left than `reach` type sizes:
 * the next line of its text.
 */
function stepsUnder(above: PageTextLine, line: PageTextLine, reach = 0.5): boolean {
  const size = Math.max(1, above.size, line.size);
  const step = line.reading.bottom - above.reading.bottom;
  return step > 0 && step <= WRAPPED_LINE_STEP * size && line.reading.left >= above.reading.left - reach * size;
}

/** How far left of a paragraph's indented first line its next line may start, in type sizes. */
const PARAGRAPH_INDENT = 2;

/** A text that ends its sentence, or leads into what is set out after it. */
const CLOSED_TEXT = /[.!?:]$/u;

/**
 * Whether the lines from `start` to `end`, set in the face of code, are code a sentence runs into
 * (an option with its value, wrapped over two lines): the first opens with a word of the sentence
 * in the face of prose and stands one line's step under the unfinished prose line before it (the
 * paragraph's indented first line, it may be), and each further line one line's step under the one before. A listing opens in its own face, set off
 * from a text that ends or leads into it.
 */
function runsOnFromProse(lines: readonly PageTextLine[], start: number, end: number): boolean {
  const previous = lines[start - 1];
  if (!lines[start].opensWithProse || !previous || previous.preformatted || CLOSED_TEXT.test(previous.text.trim())) return false;
  if (!stepsUnder(previous, lines[start], PARAGRAPH_INDENT)) return false;
  for (let index = start + 1; index < end; index += 1) if (!stepsUnder(lines[index - 1], lines[index])) return false;
  return true;
}

/** The most words a description list's term set in the face of code has. */
const MAX_TERM_WORDS = 3;
/** How far right of its term an item's text starts at most, in type sizes. */
const MAX_TERM_GAP = 6;
/** An item's text opens with a word, or a note in brackets before it ("(default) Sorts by name"); what code gives opens with an arrow or a sign. */
const ITEM_TEXT = /^\(?\p{L}{2}/u;

/**
 * Whether a line set in the face of code has prose a little right of it on its row: a term and
 * the first line of its item's text (a note set flush right on the row, a key's initial value,
 * is not).
 */
function termBesideText(lines: readonly PageTextLine[], index: number): boolean {
  const [line, next] = [lines[index], lines[index + 1]];
  return (
    line !== undefined &&
    next !== undefined &&
    line.preformatted &&
    !next.preformatted &&
    !next.marginLabel &&
    sameRow(line, next) &&
    next.reading.left > line.reading.right &&
    next.reading.left - line.reading.right <= MAX_TERM_GAP * Math.max(1, line.size) &&
    ITEM_TEXT.test(next.text.trim()) &&
    line.text.trim().split(/\s+/u).length <= MAX_TERM_WORDS
  );
}

/**
 * Whether a lone line set in the face of code is the term of a description list's item (an
 * option's value, then what it does): its text stands beside it and runs on under itself, or
 * the item before or after it sets its term at the same edge.
 */
function termOfItem(lines: readonly PageTextLine[], index: number): boolean {
  if (!termBesideText(lines, index)) return false;
  const [line, text, after] = [lines[index], lines[index + 1], lines[index + 2]];
  const size = Math.max(1, line.size);
  const sameEdge = (other: number) => termBesideText(lines, other) && Math.abs(lines[other].reading.left - line.reading.left) <= size / 2;
  const runsOn = after !== undefined && stepsUnder(text, after) && Math.abs(after.reading.left - text.reading.left) <= size / 2;
  return runsOn || sameEdge(index - 2) || sameEdge(index + 2);
}

/** A web address's start: its scheme, or "www.". */
const ADDRESS_START = /^(?:(?:https?|ftp):\/\/|www\.)\S/iu;
/** The first part of a web address, broken at a line's end. */
const OPEN_ADDRESS = /^(?:(?:https?|ftp):(?:\/\/\S*)?|www\.\S*)$/iu;

/**
 * Whether a line goes on from the line before it in reading order: on its row, right of it, or
 * one line's step under the row, no further left than a paragraph's indent. A justified row
 * stretched around a long address may come as several lines: the row starts at the leftmost.
 */
function goesOnFrom(lines: readonly PageTextLine[], previousIndex: number, line: PageTextLine): boolean {
  const previous = lines[previousIndex];
  if (sameRow(previous, line)) return line.reading.left >= previous.reading.right;
  let rowStart = previous;
  for (let index = previousIndex - 1; index >= 0 && sameRow(lines[index], previous); index -= 1) {
    if (lines[index].reading.left < rowStart.reading.left) rowStart = lines[index];
  }
  return stepsUnder(rowStart, line, PARAGRAPH_INDENT);
}

/**
 * Whether a run's rows, set in the face of code, are a web address a sentence or a reference runs
 * into, broken over lines: each row one word going on from the line before it, the first from a
 * prose line, the address opening on the first row or at the end of that prose line.
 */
function addressInProse(lines: readonly PageTextLine[], start: number, rows: readonly Row[]): boolean {
  const previous = lines[start - 1];
  const first = lines[rows[0]?.index];
  if (!first || !previous || previous.preformatted || !goesOnFrom(lines, start - 1, first)) return false;
  for (let at = 0; at < rows.length; at += 1) {
    if (/\s/u.test(rows[at].text.trim())) return false;
    if (at > 0 && !goesOnFrom(lines, rows[at - 1].index, lines[rows[at].index])) return false;
  }
  const before = previous.text.trim();
  return ADDRESS_START.test(first.text.trim()) || OPEN_ADDRESS.test(before.slice(before.lastIndexOf(' ') + 1));
}

/**
 * Whether a run of guard lines with no code among them is a listing: each of its lines numbered,
 * the numbers rising, and each guard one that opens or closes a block (a listing whose code lies
 * on the page before or after).
 */
function guardsAlone(rows: readonly Row[], guards: ReadonlyMap<number, Guard>): boolean {
  return rows.every((row, i) => {
    const guard = guards.get(row.index);
    return guard?.block === true && row.inline !== undefined && (i === 0 || row.inline > (rows[i - 1].inline ?? Infinity));
  });
}

/** The listings of the page in reading order, each with its rows (line numbers drawn apart left out). */
function listingRuns(lines: readonly PageTextLine[], numbers: ReadonlyMap<number, number>, guards: ReadonlyMap<number, Guard>): Run[] {
  const numberOf = new Map([...numbers].map(([numberLine, codeLine]) => [codeLine, Number(lines[numberLine].text)]));
  const continues = (i: number) =>
    i < lines.length && !lines[i].marginLabel && (lines[i].preformatted || numbers.has(i) || guards.has(i));
  let results: BaselineIndex | undefined;
  const runs: Run[] = [];
  let start = 0;
  while (start < lines.length) {
    if (!lines[start].preformatted && !guards.has(start)) {
      start += 1;
      continue;
    }
    let run = readRun(lines, start, { numbers, numberOf, guards, continues, pastResults: true });
    // The listing goes on past lines beside its code only where they are what its rows give.
    if (run.pastResults) {
      results ??= baselineIndex(lines, (line) => !lines[line].preformatted && !lines[line].marginLabel);
      if (!givesResults(lines, run.rows, results)) run = readRun(lines, start, { numbers, numberOf, guards, continues, pastResults: false });
    }
    const { end, rows, numbers: values } = run;
    // A web address is no code, whatever number a figure or listing beside it sets on its row.
    const inProse =
      !lines[start].marginLabel &&
      ((values.length === 0 && ((end - start === 1 && (wrapsProse(lines, start) || termOfItem(lines, start))) || runsOnFromProse(lines, start, end))) ||
        addressInProse(lines, start, rows));
    // Guards keep code: without code beside them they are a listing only where they cannot be prose.
    const withCode = rows.some((row) => lines[row.index].preformatted) || guardsAlone(rows, guards);
    if (rows.length > 0 && !inProse && withCode) runs.push({ start, end, rows, numbers: values });
    start = end;
  }
  return runs;
}

/** Whether the rows of a listing's code have results beside them (see `resultsBeside`). */
function givesResults(lines: readonly PageTextLine[], rows: readonly Row[], index: BaselineIndex): boolean {
  const code = rows.filter((row) => !row.guard && lines[row.index].preformatted);
  const width = median(code.map((row) => row.width).filter((w) => w > 0));
  return resultsBeside(lines, code.map((row) => row.index), width, index).size > 0;
}

/**
 * The listing that opens at `start`: its rows, the numbers of its lines, where it ends, and
 * whether it went on past lines beside its code or a last row whose result is longer than its
 * code (where `pastResults` lets it).
 */
function readRun(
  lines: readonly PageTextLine[],
  start: number,
  {
    numbers,
    numberOf,
    guards,
    continues,
    pastResults,
  }: {
    /** The line numbers drawn apart, with their code lines, and the code lines' numbers. */
    numbers: ReadonlyMap<number, number>;
    numberOf: ReadonlyMap<number, number>;
    guards: ReadonlyMap<number, Guard>;
    continues: (index: number) => boolean;
    pastResults: boolean;
  },
): Run & { pastResults: boolean } {
  const rows: Row[] = [];
  const values: number[] = [];
  const take = (i: number, amidRow = false) => {
    const line = lines[i];
    const drawnApart = numberOf.get(i);
    const guard = guards.get(i);
    const match = drawnApart === undefined && !guard && !amidRow ? LINE_NUMBER.exec(line.text) : null;
    const inline = guard ? (drawnApart === undefined ? guard.number : undefined) : match ? Number(match[1]) : undefined;
    rows.push({
      index: i,
      text: guard ? guard.text : line.text,
      left: line.reading.left,
      width: line.characterWidth,
      ...(inline === undefined ? {} : { inline }),
      ...(guard ? { guard: true } : {}),
    });
    const value = drawnApart ?? inline;
    if (value !== undefined) values.push(value);
  };
  // The listing's own line numbers, wherever the text layer read them, do not end it, nor does
  // a number alone that goes on with its numbering (a blank line's) where code follows it or
  // where it closes the listing at its numbers' margin; a name set in the margin stands apart from it.
  if (!numbers.has(start)) take(start);
  let end = start + 1;
  let right = lines[start].reading.right;
  let code = lines[start].preformatted ? start : undefined;
  let codeAbove: number | undefined;
  let past = false;
  while (!lines[start].marginLabel && end < lines.length) {
    const line = lines[end];
    const next =
      !pastResults || code === undefined || continues(end)
        ? undefined
        : pastLinesBeside(lines, end, { top: lines[start].reading.top, right, code, codeAbove }, continues);
    if (continues(end)) {
      if (!numbers.has(end)) take(end);
      right = Math.max(right, line.reading.right);
      if (line.preformatted) [codeAbove, code] = [code, end];
    } else if (pastResults && code !== undefined && codeAbove !== undefined && nextRowWithResult(lines[codeAbove], lines[code], line)) {
      take(end);
      [codeAbove, code, past] = [code, end, true];
    } else if (lines[end - 1].preformatted && !numbers.has(end - 1) && onListingRow(lines[end - 1], line, right)) {
      take(end, true);
    } else if (next !== undefined) {
      [end, past] = [next, true];
      continue;
    } else if (!(BARE_NUMBER.test(line.text) && follows(Number(line.text), values.at(-1)) && (continues(end + 1) || closesListing(lines, start, end)))) {
      break;
    } else {
      take(end);
    }
    end += 1;
  }
  return { start, end, rows, numbers: values, pastResults: past };
}

/**
 * Whether a line in a face of prose goes on with the line of code before it on its row, within
 * the width the listing's lines reach (`right`): text set amid the code (an arrow between a
 * command and what it gives, a value in a script the code's face lacks), read as part of the row.
 * A line of prose beside the code runs on past the listing.
 */
function onListingRow(code: PageTextLine, line: PageTextLine, right: number): boolean {
  return (
    !line.marginLabel &&
    !BARE_NUMBER.test(line.text) &&
    sameRow(code, line) &&
    line.reading.left >= code.reading.right &&
    line.reading.right <= right + 0.5 * Math.max(1, code.size)
  );
}

/**
 * Whether a line that opens with code, in a face of prose after it, is a listing's next row whose
 * result is longer than its code ("\citep{a,b} ⇒ (Zhang, 1994; Zhu, 1973)"): under the last row
 * at the listing's pitch, at that row's left edge.
 */
function nextRowWithResult(above: PageTextLine, last: PageTextLine, line: PageTextLine): boolean {
  if (!line.opensWithCode || line.marginLabel) return false;
  const size = Math.max(1, last.size);
  const pitch = last.reading.bottom - above.reading.bottom;
  const step = line.reading.bottom - last.reading.bottom;
  return pitch > 0 && Math.abs(step - pitch) <= 0.1 * size && Math.abs(line.reading.left - last.reading.left) <= size / 2;
}

/** The most a listing's next row may stand below the row before it, in type sizes of the code. */
const ROW_STEP = 2;

/**
 * Where a listing goes on past the lines from `at` that stand right of its code (`right`), down
 * its rows so far (from `top`) and on the row of its last line of code (`code`): what its rows
 * give ("⇒ [1]"), read by the text layer row by row amid the code, or as a column after it.
 * Gives the index of the listing's next row, or undefined where the listing ends there.
 */
function pastLinesBeside(
  lines: readonly PageTextLine[],
  at: number,
  { top, right, code, codeAbove }: { top: number; right: number; code: number; codeAbove?: number },
  continues: (index: number) => boolean,
): number | undefined {
  const row = lines[code].reading;
  const size = Math.max(1, lines[code].size);
  for (let index = at; index < lines.length; index += 1) {
    const line = lines[index];
    if (index > at && codeAbove !== undefined && nextRowWithResult(lines[codeAbove], lines[code], line)) return index;
    if (continues(index)) {
      const step = line.reading.bottom - row.bottom;
      return index > at && line.preformatted && step > 0 && step <= ROW_STEP * size && line.reading.left < right ? index : undefined;
    }
    if (line.marginLabel || line.reading.left < right || line.reading.bottom <= top || line.reading.top >= row.bottom + size / 2) return undefined;
  }
  return undefined;
}

/**
 * Whether the line at `end` stands under the listing's lines from `start` as its next row would:
 * one line's step under its last line, at the left edge of its numbers, alone on its row (a blank
 * line numbered at the listing's close; a number with text beside it numbers that text).
 */
function closesListing(lines: readonly PageTextLine[], start: number, end: number): boolean {
  const line = lines[end];
  if (end + 1 < lines.length && sameRow(lines[end + 1], line)) return false;
  let left = Infinity;
  let bottom = -Infinity;
  let size = line.size;
  for (let i = start; i < end; i += 1) {
    left = Math.min(left, lines[i].reading.left);
    bottom = Math.max(bottom, lines[i].reading.bottom);
    size = Math.max(size, lines[i].size);
  }
  const step = line.reading.bottom - bottom;
  return step > 0 && step <= WRAPPED_LINE_STEP * size && Math.abs(line.reading.left - left) <= size / 2;
}

/** Whether a number follows another within a listing's numbering. */
function follows(value: number, before: number | undefined): boolean {
  return before !== undefined && value > before && value - before <= MAX_NUMBER_STEP;
}

/**
 * Whether the numbers written at the start of a listing's lines are its line numbers: they open
 * most of its rows and rise down it. A listing of one line has no rising numbers of its own; its
 * number is a line number where it carries on the numbering of the numbered listing nearest
 * before or after it (a name in the margin between them has no number).
 */
function numberedRuns(runs: readonly Run[], numberedCode: ReadonlySet<number>): boolean[] {
  const lastBefore: Array<number | undefined> = [];
  let last: number | undefined;
  for (const run of runs) {
    lastBefore.push(last);
    last = run.numbers.at(-1) ?? last;
  }
  const firstAfter: Array<number | undefined> = new Array(runs.length);
  let first: number | undefined;
  for (let at = runs.length - 1; at >= 0; at -= 1) {
    firstAfter[at] = first;
    first = runs[at].numbers[0] ?? first;
  }
  return runs.map(({ rows }, at) => {
    const inline = rows.flatMap((row) => (row.inline === undefined ? [] : [row.inline]));
    if (inline.length === 0) return false;
    if (rows.length === 1) {
      const after = firstAfter[at];
      return follows(inline[0], lastBefore[at]) || (after !== undefined && follows(after, inline[0]));
    }
    const numberedRows = rows.filter((row) => row.inline !== undefined || numberedCode.has(row.index)).length;
    return numberedRows >= NUMBERED_LISTING_SHARE * rows.length && inline.every((value, i) => i === 0 || value > inline[i - 1]);
  });
}

/**
 * The texts of a page's listings, by line; a line number drawn apart from its code is dropped
 * with its line (null). Numbers written at the start of the lines are taken off where they are
 * the listing's line numbers.
 */
export function listingTexts(lines: readonly PageTextLine[]): Map<number, string | null> {
  const texts = numberedListingTexts(lines);
  // Other listings and the code their numbers stand beside are set in a monospaced face: most pages have none.
  if (!lines.some((line) => line.preformatted)) return texts;
  const guards = guardLines(lines);
  const numbers = separateLineNumbers(lines, guards);
  const numberedCode = new Set(numbers.values());
  const runs = listingRuns(lines, numbers, guards);
  // A number drawn apart is a line number only where its line is a listing's.
  const listed = new Set(runs.flatMap(({ rows }) => rows.map((row) => row.index)));
  for (const [index, codeLine] of numbers) if (listed.has(codeLine)) texts.set(index, null);
  const numbered = numberedRuns(runs, numberedCode);
  const pieces = runs.map(({ rows }, at) => {
    // One width for the whole listing, so that lines set in as far are indented alike.
    const width = median(rows.map((row) => row.width).filter((w) => w > 0));
    const code = rows.map((row) => {
      if (row.guard) return row;
      const match = numbered[at] && row.inline !== undefined ? LINE_NUMBER.exec(row.text) : null;
      if (!match) return row;
      // The number may be set in a face of its own: the code is placed back from the line's end.
      const text = row.text.slice(match[0].length);
      return { ...row, text, left: Math.max(row.left, lines[row.index].reading.right - characterCount(text) * width) };
    });
    let edge = Infinity;
    for (const row of code) if (!row.guard && row.text.trim() !== '') edge = Math.min(edge, row.left);
    return { code, width, edge, guarded: code.some((row) => row.guard) };
  });
  const edges: number[] = [];
  pieces.forEach(({ code, width, edge: ownEdge, guarded }, at) => {
    const { start, end } = runs[at];
    // A name in the margin stands outside any column: it is set flush.
    const edge = lines[start].marginLabel
      ? ownEdge
      : guarded
        ? documentedCodeMargin(pieces, ownEdge, width)
        : columnMargin(lines, guards, start, end, ownEdge, width);
    // Numbered rows with no code closing the listing are left out with their numbers.
    let last = code.length;
    while (last > 0 && code[last - 1].text.trim() === '') texts.set(code[--last].index, null);
    for (const row of code.slice(0, last)) {
      // A guard stands at the code's margin: its source line opens with it.
      const indent = !row.guard && width > 0 && edge < Infinity ? Math.max(0, Math.round((row.left - edge) / width)) : 0;
      // A numbered row with no code is a blank line of the listing.
      texts.set(row.index, row.text.trim() === '' ? ' ' : ' '.repeat(indent) + row.text);
    }
    joinRowPieces(lines, code.slice(0, last), texts);
    edges.push(edge);
  });
  setResultsBeside(lines, pieces, edges, texts);
  return texts;
}

/**
 * Whether some line of a listing crosses the run of white from `left` to `right`: a run of spaces
 * inside the code, not a gutter between a table's columns, which no row crosses.
 */
function crossesGap(lines: readonly PageTextLine[], code: readonly Row[]): (left: number, right: number) => boolean {
  const spans = code.map((row) => lines[row.index].reading).sort((a, b) => a.left - b.left);
  const reach: number[] = [];
  for (const span of spans) reach.push(Math.max(reach.at(-1) ?? -Infinity, span.right));
  return (left, right) => {
    // The furthest right any line reaches that starts left of the run of white.
    let low = 0;
    let high = spans.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (spans[middle].left < left) low = middle + 1;
      else high = middle;
    }
    return low > 0 && reach[low - 1] > right;
  };
}

/**
 * Joins the pieces of a listing's row that the line reader parts at a wide run of spaces (a value
 * aligned under the values above it) into the row's first piece, each piece at its own column:
 * read one after the other, a listing of keys and values would come as two lines a row, and as a
 * grid of cells cut out of its listing. Where no line of the listing crosses the white between
 * two pieces, it is a gutter: the pieces are a table's cells, and stay apart.
 */
function joinRowPieces(lines: readonly PageTextLine[], code: readonly Row[], texts: Map<number, string | null>): void {
  let crosses: ((left: number, right: number) => boolean) | undefined;
  let head: number | undefined;
  let last: number | undefined;
  for (const row of code) {
    const line = lines[row.index];
    const text = texts.get(row.index);
    const previous = head === undefined ? undefined : lines[last!];
    if (previous === undefined || row.guard || !text?.trim() || !sameRow(previous, line) || line.reading.left < previous.reading.right) {
      head = row.guard || !line.preformatted || !text?.trim() ? undefined : row.index;
      last = head;
      continue;
    }
    crosses ??= crossesGap(lines, code);
    if (!crosses(previous.reading.right, line.reading.left)) {
      // Text in a face of prose beside a table's cell is a cell of its own, no line of the listing.
      if (!line.preformatted) texts.delete(row.index);
      head = undefined;
      continue;
    }
    const joined = texts.get(head!)!;
    const column = text.length - text.trimStart().length;
    texts.set(head!, joined + ' '.repeat(Math.max(1, column - joined.length)) + text.trimStart());
    texts.set(row.index, null);
    last = row.index;
  }
}

/**
 * Sets what the listings' lines give beside their code, where the text layer reads it apart, on
 * the code's rows: as far from the listing's edge as it stands, and no longer read on its own.
 */
function setResultsBeside(
  lines: readonly PageTextLine[],
  pieces: ReadonlyArray<{ code: readonly Row[]; width: number }>,
  edges: readonly number[],
  texts: Map<number, string | null>,
): void {
  let index: BaselineIndex | undefined;
  pieces.forEach(({ code, width }, at) => {
    const rows = code.filter((row) => !row.guard && lines[row.index].preformatted && texts.get(row.index)?.trim());
    if (rows.length < 2 || !(edges[at] < Infinity)) return;
    index ??= baselineIndex(lines, (line) => !texts.has(line) && !lines[line].preformatted && !lines[line].marginLabel);
    const results = resultsBeside(lines, rows.map((row) => row.index), width, index);
    // A listing beside another on its rows leaves the other's results to it.
    if ([...results.values()].some((beside) => beside.some((line) => texts.has(line)))) return;
    for (const [row, beside] of results) {
      const text = texts.get(row)!;
      const column = Math.round((lines[beside[0]].reading.left - edges[at]) / width);
      const result = beside.map((line) => lines[line].text.trim()).join(' ');
      texts.set(row, text + ' '.repeat(Math.max(1, column - text.length)) + result);
      for (const line of beside) texts.set(line, null);
    }
  });
}
