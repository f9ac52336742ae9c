import { describe, expect, test } from 'vitest';
import { clampRect, clusterRects, isPlausibleFigure, textCoverage, unionRect, type Rect } from './regions';

/** The merge loop as it reads: merge the first overlapping pair into the earlier one, start over. */
function clusterByRestarting(rects: readonly Rect[], gap = 0.02): Rect[] {
  const list = [...rects];
  const near = (a: Rect, b: Rect) =>
    Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x) + gap > 0 &&
    Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y) + gap > 0;
  for (;;) {
    let merged = false;
    outer: for (let i = 0; i < list.length; i += 1) {
      for (let j = i + 1; j < list.length; j += 1) {
        if (near(list[i], list[j])) {
          list[i] = unionRect(list[i], list[j]);
          list.splice(j, 1);
          merged = true;
          break outer;
        }
      }
    }
    if (!merged) return list;
  }
}

function random(seed: number): () => number {
  let state = seed;
  return () => {
    state = (state * 1664525 + 1013904223) % 2 ** 32;
    return state / 2 ** 32;
  };
}

describe('clusterRects', () => {
  test.each([1, 2, 3, 4, 5, 6, 7, 8])('gives what the restarting merge gives (random page %i)', (seed) => {
    const next = random(seed);
    const rects = Array.from({ length: 60 }, () => ({
      x: next() * 0.9,
      y: next() * 0.9,
      width: next() * 0.08,
      height: next() * 0.05,
    }));
    expect(clusterRects(rects)).toEqual(clusterByRestarting(rects));
  });

  test.each([
    [0.015, 1],
    [0.025, 2],
  ])('two panels %f apart make %i cluster(s)', (gap, count) => {
    const left = { x: 0.1, y: 0.2, width: 0.3, height: 0.2 };
    expect(clusterRects([left, { ...left, x: 0.4 + gap }])).toHaveLength(count);
  });

  test('a chain that closes late still merges with a cluster made before it grew', () => {
    const rects = [
      { x: 0.5, y: 0.1, width: 0.05, height: 0.05 },
      { x: 0.1, y: 0.1, width: 0.05, height: 0.05 },
      { x: 0.16, y: 0.1, width: 0.33, height: 0.05 },
    ];
    const [cluster, ...others] = clusterRects(rects);
    expect(others).toEqual([]);
    expect(cluster.x).toBeCloseTo(0.1, 10);
    expect(cluster.width).toBeCloseTo(0.45, 10);
  });
});

describe('rect helpers', () => {
  test.each([
    [{ x: -0.1, y: 0.5, width: 0.3, height: 0.7 }, { x: 0, y: 0.5, width: 0.2, height: 0.5 }],
    [{ x: 1.2, y: -0.5, width: 0.3, height: 0.2 }, { x: 1, y: 0, width: 0, height: 0 }],
  ])('clampRect %o', (rect, clamped) => {
    const result = clampRect(rect);
    for (const key of ['x', 'y', 'width', 'height'] as const) expect(result[key]).toBeCloseTo(clamped[key], 10);
  });

  test.each([
    [{ x: 0, y: 0, width: 0.12, height: 0.125 }, true],
    [{ x: 0, y: 0, width: 0.11, height: 0.5 }, false],
    [{ x: 0, y: 0, width: 0.5, height: 0.04 }, false],
    [{ x: 0, y: 0, width: 0.2, height: 0.07 }, false],
    [{ x: 0, y: 0, width: 1, height: 0.92 }, true],
    [{ x: 0, y: 0, width: 1, height: 0.93 }, false],
  ])('isPlausibleFigure %o is %s', (rect, plausible) => {
    expect(isPlausibleFigure(rect)).toBe(plausible);
  });

  test('textCoverage sums the overlaps, and a region without area has none', () => {
    const region = { x: 0, y: 0, width: 0.5, height: 0.5 };
    expect(textCoverage(region, [{ x: 0.4, y: 0.4, width: 0.2, height: 0.2 }, { x: 0, y: 0, width: 0.1, height: 0.1 }])).toBeCloseTo(0.08);
    expect(textCoverage({ ...region, width: 0 }, [region])).toBe(0);
  });
});
