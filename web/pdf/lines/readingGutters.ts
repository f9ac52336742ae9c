// The gutters the line builder parted a page at when it read it: a sheet of two pages side by
// side read left page whole, then right page, or two columns read one after the other. What is
// put together after the lines are read (the pieces of a formula on one row) never reaches across
// such a gutter, since the reading has already said the two sides are apart.
import type { ContentBlock } from '../../store';

/**
 * Where the reading parts the page's lines (of one page, in reading order): each x between a
 * line and the next in the order such that every line read up to it lies left of every line read
 * after it, and the reading turns back up there (the next line stands wholly above the one before
 * it, as a column's top above the foot of the column before). In order of left.
 */
export function readingGutters(lines: readonly ContentBlock[]): number[] {
  const count = lines.length;
  if (count < 2) return [];
  // The leftmost edge of the lines from each position on.
  const leftAfter = new Array<number>(count);
  let left = Infinity;
  for (let index = count - 1; index >= 0; index -= 1) {
    left = Math.min(left, lines[index].rect.x);
    leftAfter[index] = left;
  }
  const gutters: number[] = [];
  let right = -Infinity;
  for (let index = 0; index + 1 < count; index += 1) {
    const line = lines[index];
    const next = lines[index + 1];
    right = Math.max(right, line.rect.x + line.rect.width);
    if (right < leftAfter[index + 1] && next.rect.y + next.rect.height <= line.rect.y) gutters.push((right + leftAfter[index + 1]) / 2);
  }
  return gutters;
}

/** The side of the gutters a line stands on: how many of them lie left of it. */
export function sideOf(line: ContentBlock, gutters: readonly number[]): number {
  let side = 0;
  while (side < gutters.length && gutters[side] <= line.rect.x) side += 1;
  return side;
}
