// Lines found by the row they stand on: a page's lines indexed by their baselines, and the line
// nearest right of one on its row (a listing's code beside the number the text layer read apart).
import type { PageTextLine } from './pageTextLines';

/** The page's lines that a search may take, by their rounded baseline. */
export type BaselineIndex = ReadonlyMap<number, readonly number[]>;

/** Indexes the lines `include` keeps by their rounded baselines. */
export function baselineIndex(lines: readonly PageTextLine[], include: (index: number) => boolean): BaselineIndex {
  const index = new Map<number, number[]>();
  lines.forEach((line, at) => {
    if (!include(at)) return;
    const key = Math.round(line.reading.bottom);
    const row = index.get(key);
    if (row) row.push(at);
    else index.set(key, [at]);
  });
  return index;
}

/** Whether two lines sit on one baseline. */
export function sameRow(a: PageTextLine, b: PageTextLine): boolean {
  return Math.abs(a.reading.bottom - b.reading.bottom) <= 0.5 * Math.max(1, Math.min(a.size, b.size));
}

/**
 * The indexed line on the row of the line at `at` that starts nearest its left, among those `fits`
 * takes with the gap from the line's right edge to theirs (negative where they overlap it).
 */
export function nearestOnRow(
  lines: readonly PageTextLine[],
  at: number,
  index: BaselineIndex,
  fits: (candidate: PageTextLine, gap: number) => boolean,
): number | undefined {
  const line = lines[at];
  const reach = Math.ceil(0.5 * Math.max(1, line.size));
  const baseline = Math.round(line.reading.bottom);
  let best: number | undefined;
  for (let key = baseline - reach; key <= baseline + reach; key += 1) {
    for (const candidate of index.get(key) ?? []) {
      const other = lines[candidate];
      if (candidate === at || !sameRow(line, other) || !fits(other, other.reading.left - line.reading.right)) continue;
      if (best === undefined || other.reading.left < lines[best].reading.left) best = candidate;
    }
  }
  return best;
}
