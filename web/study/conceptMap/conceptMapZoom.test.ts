import { describe, expect, it } from 'vitest';
import { maximumScale, minimumScale, openingScale, readableScale, wholeMapScale, zoomedIn, zoomedOut } from './conceptMapZoom';

describe('concept map zoom', () => {
  it.each([
    ['a map smaller than the box keeps its size', 400, 140, 540, 400, 1],
    ['a wide chain shrinks to the box width', 1080, 140, 540, 400, 0.5],
    ['a tall map shrinks to the box height', 400, 800, 540, 400, 0.5],
    ['a huge map stops at the smallest scale', 20_000, 140, 540, 400, minimumScale],
    ['an unmeasured box leaves the map as drawn', 1080, 140, 0, 0, 1],
  ])('whole map: %s', (_, mapWidth, mapHeight, boxWidth, boxHeight, expected) => {
    expect(wholeMapScale(mapWidth, mapHeight, boxWidth, boxHeight)).toBeCloseTo(expected);
  });

  it.each([
    ['a map that fits opens as drawn', 400, 540, 1],
    ['a somewhat wider map opens fitted to the width', 720, 540, 0.75],
    ['a long chain opens at the readable scale, scrolled for the rest', 3000, 540, readableScale],
  ])('opening: %s', (_, mapWidth, boxWidth, expected) => {
    expect(openingScale(mapWidth, boxWidth)).toBeCloseTo(expected);
  });

  it('steps in and out within its bounds', () => {
    expect(zoomedIn(1)).toBeCloseTo(1.25);
    expect(zoomedOut(1)).toBeCloseTo(0.8);
    expect(zoomedIn(maximumScale)).toBe(maximumScale);
    expect(zoomedOut(minimumScale)).toBe(minimumScale);
  });
});
