// The lines of a page's text content as the column detection reads them.
import type { ColumnLine } from './textColumn';

interface TextItemLike {
  str?: unknown;
  width?: unknown;
  transform?: unknown;
}

/** Items with a six-number transform, a text that is not blank and a width above 0, as lines. */
export function columnLines(items: readonly unknown[]): ColumnLine[] {
  const lines: ColumnLine[] = [];
  for (const item of items as TextItemLike[]) {
    const { str, width, transform } = item;
    if (typeof str !== 'string' || str.trim() === '' || typeof width !== 'number' || !(width > 0)) continue;
    if (!Array.isArray(transform) || transform.length !== 6 || !transform.every((n) => typeof n === 'number')) continue;
    const left = transform[4] as number;
    lines.push({ left, right: left + width, baseline: transform[5] as number });
  }
  return lines;
}
