import type { NormalizedRect } from '../../store';
import type { TextBox } from './pageTextLines';

/** The smallest positive extent a rectangle may have, so that a degenerate line still validates. */
export const MIN_RECT_EXTENT = 2 ** -52;

function clamp01(value: number): number {
  return Math.min(1, Math.max(0, value));
}

/** A page box (viewport units) as fractions of a page of width W and height H. */
export function normalizePageBox(box: TextBox, W: number, H: number): NormalizedRect {
  const x = clamp01(box.left / W);
  const y = clamp01(box.top / H);
  return {
    x,
    y,
    width: Math.max(MIN_RECT_EXTENT, Math.min((box.right - box.left) / W, 1 - x)),
    height: Math.max(MIN_RECT_EXTENT, Math.min((box.bottom - box.top) / H, 1 - y)),
  };
}
