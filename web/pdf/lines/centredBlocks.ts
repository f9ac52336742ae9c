import type { TextBox } from './pageTextLines';

/**
 * Whether a region's lines are set in centred blocks (a paper's authors, each name over its
 * affiliation and address, in a grid of blocks): the lines stacked in one block share their middle
 * while their left edges differ, more often than lines stand flush left under one another as the
 * lines of a column of prose or of a list do. A line as wide as half the frame is prose, never such
 * a block's.
 */

/** Lines whose middles lie within this share of the type size of one another share their middle. */
const MIDDLE_SHARE = 0.3;
/** Left edges this share of the type size apart or more differ (a paragraph's indent, at least). */
const LEFT_SHARE = 1;
/** A line of prose across the frame is at least this share of its width. */
const PROSE_SHARE = 0.5;
/** Each line is compared with at most this many lines below it, for the first that stands under it. */
const LOOKED_BELOW = 8;

function middle(box: TextBox): number {
  return (box.left + box.right) / 2;
}

export function isCentredBlockRegion(lines: readonly TextBox[], typeSize: number, width: number): boolean {
  if (lines.some((line) => line.right - line.left >= PROSE_SHARE * width)) return false;
  const byTop = [...lines].sort((a, b) => a.top - b.top || a.left - b.left);
  let centred = 0;
  let flush = 0;
  byTop.forEach((line, index) => {
    const last = Math.min(byTop.length - 1, index + LOOKED_BELOW);
    for (let at = index + 1; at <= last; at += 1) {
      const below = byTop[at];
      if (below.top < line.bottom || below.right <= line.left || below.left >= line.right) continue;
      const leftsDiffer = Math.abs(below.left - line.left) >= LEFT_SHARE * typeSize;
      if (!leftsDiffer) flush += 1;
      else if (Math.abs(middle(below) - middle(line)) <= MIDDLE_SHARE * typeSize) centred += 1;
      return;
    }
  });
  return centred > flush;
}
