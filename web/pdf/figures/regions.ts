import type { Box } from './matrix';

/** A rectangle as fractions of the page (y downwards); unlike a stored rectangle it may be empty. */
export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const wholePageArea = 0.92;
export const maxFigureArea = 0.92;
export const minFigureWidth = 0.12;
export const minFigureHeight = 0.05;
export const minFigureArea = 0.015;
export const clusterGap = 0.02;

/** A box in viewport units as fractions of a page `width` wide and `height` high. */
export function scaleRect(box: Box, width: number, height: number): Rect {
  return {
    x: box.left / width,
    y: box.top / height,
    width: (box.right - box.left) / width,
    height: (box.bottom - box.top) / height,
  };
}

function clamp01(value: number): number {
  return Math.min(1, Math.max(0, value));
}

/** The part of a rectangle that lies on the page. */
export function clampRect(rect: Rect): Rect {
  const x = clamp01(rect.x);
  const y = clamp01(rect.y);
  return {
    x,
    y,
    width: Math.max(0, Math.min(1 - x, rect.width + Math.min(0, rect.x))),
    height: Math.max(0, Math.min(1 - y, rect.height + Math.min(0, rect.y))),
  };
}

export function rectArea(rect: Rect): number {
  return rect.width * rect.height;
}

export function coversWholePage(rect: Rect): boolean {
  return rectArea(rect) >= wholePageArea;
}

/** Whether a cluster of painted boxes is large enough, and not so large, to be a figure. */
export function isPlausibleFigure(rect: Rect): boolean {
  const area = rectArea(rect);
  return rect.width >= minFigureWidth && rect.height >= minFigureHeight && area >= minFigureArea && area <= maxFigureArea;
}

export function unionRect(a: Rect, b: Rect): Rect {
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return {
    x,
    y,
    width: Math.max(a.x + a.width, b.x + b.width) - x,
    height: Math.max(a.y + a.height, b.y + b.height) - y,
  };
}

/** The area that two rectangles share. */
export function overlapArea(a: Rect, b: Rect): number {
  const width = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);
  const height = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y);
  return width > 0 && height > 0 ? width * height : 0;
}

function nearEnough(a: Rect, b: Rect, margin: number): boolean {
  return (
    Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x) + 2 * margin > 0 &&
    Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y) + 2 * margin > 0
  );
}

interface Cluster {
  rect: Rect;
  /** Position of the cluster's earliest box in the input. */
  first: number;
}

/**
 * Merges rectangles that, each grown by half the gap on every side, overlap, until no two
 * clusters do. The outcome is the same as repeatedly merging the first overlapping pair into
 * the earlier one (every such merge is forced whatever the order), but each box is only tested
 * against the clusters made so far, so thousands of painted paths stay cheap. Clusters keep the
 * position of their earliest box.
 */
export function clusterRects(rects: readonly Rect[], gap = clusterGap): Rect[] {
  const margin = gap / 2;
  const clusters: Cluster[] = [];
  rects.forEach((rect, first) => {
    let merged: Cluster = { rect, first };
    // Absorb every cluster the new one reaches; once it grew, it may reach clusters tested before.
    let grew = true;
    while (grew) {
      grew = false;
      for (let i = clusters.length - 1; i >= 0; i -= 1) {
        const cluster = clusters[i];
        if (!nearEnough(cluster.rect, merged.rect, margin)) continue;
        merged = { rect: unionRect(cluster.rect, merged.rect), first: Math.min(cluster.first, merged.first) };
        clusters[i] = clusters[clusters.length - 1];
        clusters.pop();
        grew = true;
      }
    }
    clusters.push(merged);
  });
  return clusters.sort((a, b) => a.first - b.first).map((cluster) => cluster.rect);
}

/** The share of a region covered by the given rectangles (0 for a region without area). */
export function textCoverage(region: Rect, rects: readonly Rect[]): number {
  const area = rectArea(region);
  if (area <= 0) return 0;
  return rects.reduce((sum, rect) => sum + overlapArea(region, rect), 0) / area;
}
