// The page's text column, for fitting a narrow window to the text rather than to the paper.
import { median } from '../../pdf';
import { clampZoom } from './zoom';

export interface ColumnLine {
  left: number;
  right: number;
  baseline: number;
}

/** In the page's own units (the viewport at scale 1). */
export interface TextColumn {
  width: number;
  left: number;
  contentLeft: number;
  contentWidth: number;
}

export interface TextColumnOptions {
  baselineTolerance?: number;
  percentile?: number;
}

export const NARROW_WINDOW_BELOW = 520;

/** The column of the page's lines, or nothing with fewer than three lines. */
export function detectTextColumn(
  lines: readonly ColumnLine[],
  { baselineTolerance = 1.5, percentile = 0.8 }: TextColumnOptions = {},
): TextColumn | undefined {
  const merged: ColumnLine[] = [];
  for (const line of lines) {
    if (!(line.right > line.left)) continue;
    const same = merged.find((known) => Math.abs(known.baseline - line.baseline) <= baselineTolerance);
    if (same) {
      same.left = Math.min(same.left, line.left);
      same.right = Math.max(same.right, line.right);
    } else {
      merged.push({ ...line });
    }
  }
  if (merged.length < 3) return undefined;
  const widths = merged.map((line) => line.right - line.left).sort((a, b) => a - b);
  const width = widths[Math.min(widths.length - 1, Math.floor((widths.length - 1) * percentile))];
  if (!(width > 0)) return undefined;
  const wide = merged.filter((line) => line.right - line.left >= 0.8 * width).map((line) => line.left);
  const contentLeft = Math.min(...merged.map((line) => line.left));
  const contentRight = Math.max(...merged.map((line) => line.right));
  return {
    width,
    left: median(wide),
    contentLeft,
    contentWidth: Math.max(width, contentRight - contentLeft),
  };
}

export interface FitColumnZoom {
  availableWidth: number;
  pageWidth: number;
  column: TextColumn | undefined;
  renderWidth: number;
  narrowBelow?: number;
}

/** The zoom at which the whole text block spans the available width of a narrow window; else 1. */
export function fitColumnZoom({ availableWidth, pageWidth, column, renderWidth, narrowBelow = NARROW_WINDOW_BELOW }: FitColumnZoom): number {
  if (!(availableWidth > 0) || !(pageWidth > 0) || availableWidth >= narrowBelow) return 1;
  if (!column || !(column.width > 0)) return 1;
  const rendering = renderWidth > 0 ? renderWidth : availableWidth;
  return clampZoom(((availableWidth / rendering) * pageWidth) / column.contentWidth);
}

/** Where the text block starts, as a fraction of the page width. */
export function columnScrollRatio(column: TextColumn | undefined, pageWidth: number): number {
  if (!column || !(pageWidth > 0)) return 0;
  return Math.min(1, Math.max(0, column.contentLeft / pageWidth));
}
