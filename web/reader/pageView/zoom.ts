// Zoom arithmetic of the source page view, shared with the shell's zoom buttons.

export const MIN_ZOOM = 1;
export const MAX_ZOOM = 3;
export const zoomStep = 0.5;
export const MAX_CANVAS_PIXELS = 16_000_000;
const MAX_PIXEL_RATIO = 2;
const MIN_PIXEL_RATIO = 0.5;

/** 1 for anything that is not a number, else the zoom limited to 1..3. */
export function clampZoom(zoom: number): number {
  if (typeof zoom !== 'number' || Number.isNaN(zoom)) return MIN_ZOOM;
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
}

export interface ZoomAboutPoint {
  from: number;
  to: number;
  pointX: number;
  pointY: number;
  scrollLeft: number;
  scrollTop: number;
  originX?: number;
  originY?: number;
}

/** The scroll offsets that keep the content point under (pointX, pointY) in place across a zoom. */
export function zoomAboutPoint({ from, to, pointX, pointY, scrollLeft, scrollTop, originX = 0, originY = 0 }: ZoomAboutPoint) {
  const scale = clampZoom(to);
  const ratio = from > 0 ? scale / from : 1;
  return {
    scale,
    scrollLeft: Math.max(0, originX + (scrollLeft + pointX - originX) * ratio - pointX),
    scrollTop: Math.max(0, originY + (scrollTop + pointY - originY) * ratio - pointY),
  };
}

/** The canvas pixel ratio: the screen's, at most 2, lowered so the canvas stays within the pixel budget. */
export function renderOutputScale(width: number, height: number, devicePixelRatio: number, maxPixels = MAX_CANVAS_PIXELS): number {
  const base = Number.isFinite(devicePixelRatio) && devicePixelRatio > 0 ? Math.min(devicePixelRatio, MAX_PIXEL_RATIO) : 1;
  const area = width * height;
  if (!(area > 0)) return base;
  return Math.max(MIN_PIXEL_RATIO, Math.min(base, Math.sqrt(maxPixels / area)));
}
