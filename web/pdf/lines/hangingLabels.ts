import type { TextBox } from './pageTextLines';

/**
 * Whether the left side of a stripe holds the labels of a list whose items stand on the right (a
 * description list, its terms hanging in a narrow band left of the items' text): each label sits on
 * the row of the first line of its item, and the item's text runs on under that row before the
 * next label. Read as two columns, every label would come before every item; read row by row,
 * each label comes just before its item. A column of text beside another fills its rows one
 * after another, however narrow it is.
 */

/** The labels' band is at most this share of the items' width. */
const MAX_LABEL_SIDE_SHARE = 0.5;
/** Lines on one row overlap by at least this share of the taller one's height. */
const ROW_SHARE = 0.5;

function sharesRow(a: TextBox, b: TextBox): boolean {
  const overlap = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
  return overlap >= ROW_SHARE * Math.max(a.bottom - a.top, b.bottom - b.top);
}

function width(lines: readonly TextBox[]): number {
  let left = Infinity;
  let right = -Infinity;
  for (const line of lines) {
    left = Math.min(left, line.left);
    right = Math.max(right, line.right);
  }
  return right - left;
}

/**
 * `labels`, the left side's lines that stand beside the right side's, in order of top; `items`,
 * the right side's lines, in order of top.
 */
export function isHangingLabelSide(labels: readonly TextBox[], items: readonly TextBox[]): boolean {
  if (labels.length < 2 || width(labels) > MAX_LABEL_SIDE_SHARE * width(items)) return false;
  let at = 0;
  for (let index = 0; index < labels.length; index += 1) {
    const label = labels[index];
    while (at < items.length && items[at].bottom <= label.top && !sharesRow(items[at], label)) at += 1;
    if (at === items.length || !sharesRow(items[at], label)) return false;
    // The item runs on under its label's row before the next label.
    const next = labels[index + 1];
    if (next !== undefined && !(at + 1 < items.length && items[at + 1].bottom <= next.top)) return false;
    at += 1;
  }
  return true;
}
