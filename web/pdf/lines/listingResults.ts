// What a listing's lines give, set beside them: a column of short texts in a face of prose
// ("\cite{key}   ⇒ [1]", "\newpage   a new page"), each on the row of its line of code.
// The text layer reads such a column apart from the code, as prose of its own; each result
// belongs to its row of the listing.
import type { BaselineIndex } from './baselineRows';
import type { PageTextLine } from './pageTextLines';

/** The most characters a row's result may hold: longer texts beside code are a column of prose. */
const MAX_RESULT_LENGTH = 40;
/** How far right of the listing's widest line its results may start, in characters of the code. */
const RESULT_REACH = 24;
/** One line's step, in type sizes of the code: how far below a listing its column must be free. */
const LINE_STEP = 1.5;
/**
 * How far above a listing its column must be free, in type sizes of the code: a table's header
 * row stands further off over its first row than one line's step, with a rule between them.
 */
const HEADER_STEP = 2.5;

/** The indexed lines whose baselines lie from `low` to `high`. */
function linesBetween(index: BaselineIndex, low: number, high: number): number[] {
  const found: number[] = [];
  for (let key = Math.floor(low); key <= Math.ceil(high); key += 1) found.push(...(index.get(key) ?? []));
  return found;
}

/**
 * The results beside a listing's lines of code (their indexes on the page, with the width of one
 * character of the code): for each line that ends its row, the lines of its result from left to right.
 * None unless every row of the listing has one, in a column of their own right of the code,
 * ragged at their right (a column of prose beside a listing ends its lines at one edge), with
 * nothing else in that column beside the listing or a line's step above or below it. A few rows
 * may run into the column: the text layer read the start of their result with their code
 * ("\cite{a,b}  ⇒" with "[1-2]" apart, or the whole result), so they take the rest or none.
 */
export function resultsBeside(
  lines: readonly PageTextLine[],
  code: readonly number[],
  width: number,
  index: BaselineIndex,
): Map<number, number[]> {
  const results = new Map<number, number[]>();
  if (code.length < 2 || !(width > 0)) return results;
  let right = -Infinity;
  let top = Infinity;
  let bottom = -Infinity;
  let size = 0;
  // A row's last line of code takes its result.
  const rowEnds = new Map<number, number>();
  for (const at of code) {
    const { reading } = lines[at];
    right = Math.max(right, reading.right);
    top = Math.min(top, reading.bottom);
    bottom = Math.max(bottom, reading.bottom);
    size = Math.max(size, lines[at].size);
    const row = Math.round(reading.bottom);
    rowEnds.set(row, Math.max(rowEnds.get(row) ?? -Infinity, reading.right));
  }
  const taken = new Set<number>();
  const ends: number[] = [];
  for (const at of code) {
    const line = lines[at];
    if (line.reading.right < rowEnds.get(Math.round(line.reading.bottom))!) continue;
    ends.push(at);
    const reach = 0.5 * line.size;
    const beside = linesBetween(index, line.reading.bottom - reach, line.reading.bottom + reach).filter((other) => {
      const { left, bottom: baseline } = lines[other].reading;
      return Math.abs(baseline - line.reading.bottom) <= reach && left >= line.reading.right + width && left <= right + RESULT_REACH * width;
    });
    if (beside.length === 0) continue;
    beside.sort((a, b) => lines[a].reading.left - lines[b].reading.left);
    if (beside.map((other) => lines[other].text.trim()).join(' ').length > MAX_RESULT_LENGTH) return new Map();
    results.set(at, beside);
    for (const other of beside) taken.add(other);
  }
  if (results.size < 2) return new Map();
  let column = Infinity;
  for (const beside of results.values()) column = Math.min(column, lines[beside[0]].reading.left);
  // The rows that run into the results' column: a few, and the only ones without a result apart.
  const into = ends.filter((at) => lines[at].reading.right > column - width / 2);
  if (2 * into.length >= ends.length || ends.some((at) => !results.has(at) && lines[at].reading.right <= column)) return new Map();
  let widest = -Infinity;
  for (const [at, beside] of results) {
    // The results open at one left edge, save the rest of one begun on its row's line of code.
    if (lines[beside[0]].reading.left > column + width && !into.includes(at)) return new Map();
    widest = Math.max(widest, lines[beside.at(-1)!].reading.right);
  }
  let flush = 0;
  for (const [at, beside] of results) if (widest - lines[beside.at(-1)!].reading.right <= 0.5 * lines[at].size) flush += 1;
  if (flush > results.size / 2) return new Map();
  // Nothing else stands in the results' column beside the listing, nor a line's step below it or
  // a table's header over it.
  const [above, below] = [HEADER_STEP * size, LINE_STEP * size];
  for (const other of linesBetween(index, top - above, bottom + below)) {
    const line = lines[other].reading;
    if (taken.has(other) || line.bottom <= top - above || line.bottom >= bottom + below) continue;
    const beside = line.bottom >= top - size / 2 && line.bottom <= bottom + size / 2;
    if (beside ? line.right > column : line.left >= column - width && line.left <= widest) return new Map();
  }
  return results;
}
