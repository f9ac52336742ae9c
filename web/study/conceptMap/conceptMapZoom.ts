// The concept map's zoom: it opens fitted to the width of its sheet (never larger than drawn, and
// never so small that labels cannot be read; the rest is reached by scrolling), and the reader can
// zoom out to the whole map, in again, or step either way.

export const minimumScale = 0.25;
export const maximumScale = 1.5;
/** The smallest scale the map opens at; a wider map is scrolled sideways at this scale. */
export const readableScale = 0.6;
const step = 1.25;

const clamp = (scale: number) => Math.min(maximumScale, Math.max(minimumScale, scale));

/** The scale that shows the whole map inside the box, at most the drawn size. */
export function wholeMapScale(mapWidth: number, mapHeight: number, boxWidth: number, boxHeight: number): number {
  if (mapWidth <= 0 || mapHeight <= 0 || boxWidth <= 0) return 1;
  const byWidth = boxWidth / mapWidth;
  const byHeight = boxHeight > 0 ? boxHeight / mapHeight : byWidth;
  return clamp(Math.min(1, byWidth, byHeight));
}

/** The scale the map opens at: fitted to the box's width, but not below the readable scale. */
export function openingScale(mapWidth: number, boxWidth: number): number {
  if (mapWidth <= 0 || boxWidth <= 0) return 1;
  return Math.min(1, Math.max(readableScale, boxWidth / mapWidth));
}

export function zoomedIn(scale: number): number {
  return clamp(scale * step);
}

export function zoomedOut(scale: number): number {
  return clamp(scale / step);
}
