import { describe, expect, it } from 'vitest';
import { columnScrollRatio, detectTextColumn, fitColumnZoom, type ColumnLine } from './textColumn';
import { selectionToolbarPosition } from './toolbarPosition';
import { clampZoom, renderOutputScale, zoomAboutPoint } from './zoom';

/** Body lines of a block `width` units wide starting at `left`, one per baseline. */
function block(left: number, width: number, count = 10): ColumnLine[] {
  return Array.from({ length: count }, (_, n) => ({ left, right: left + width, baseline: 700 - n * 14 }));
}

describe('column fit', () => {
  it.each([
    ['a narrow window fits the text block', 400, block(106, 400), 1.53],
    ['a window of 520 px or more stays at 1', 600, block(106, 400), 1],
    ['under three lines never fit', 400, block(106, 400, 2), 1],
    ['a text block as wide as the page keeps 1', 400, block(0, 612), 1],
  ])('%s', (_, availableWidth, lines, zoom) => {
    const column = detectTextColumn(lines);
    const renderWidth = Math.min(920, Math.max(280, availableWidth));
    expect(fitColumnZoom({ availableWidth, pageWidth: 612, column, renderWidth })).toBeCloseTo(zoom, 2);
  });

  it('scrolls to the text block left edge and merges fragments of one baseline', () => {
    const lines = [...block(106, 300), { left: 410, right: 506, baseline: 700.5 }, { left: 9, right: 9, baseline: 100 }];
    const column = detectTextColumn(lines)!;
    expect(column).toMatchObject({ contentLeft: 106, contentWidth: 400, left: 106 });
    expect(columnScrollRatio(column, 612)).toBeCloseTo(106 / 612);
    expect(columnScrollRatio(undefined, 612)).toBe(0);
    expect(detectTextColumn([])).toBeUndefined();
  });
});

describe('zoom arithmetic', () => {
  it.each([
    [Number.NaN, 1],
    [0.4, 1],
    [3.7, 3],
    [2.25, 2.25],
  ])('clampZoom(%s) = %s', (zoom, clamped) => expect(clampZoom(zoom)).toBe(clamped));

  it.each([
    ['a 3× screen, 920 px at zoom 3', 2760, 3570, 3, 1.27],
    ['a 1× screen', 612, 792, 1, 1],
    ['a 2× screen, small page', 800, 1000, 2, 2],
    ['no ratio given', 800, 1000, Number.NaN, 1],
    ['an empty page', 0, 0, 3, 2],
  ])('renderOutputScale: %s', (_, width, height, ratio, expected) => {
    expect(renderOutputScale(width, height, ratio)).toBeCloseTo(expected, 2);
  });

  it('keeps the point under the pointer in place', () => {
    const next = zoomAboutPoint({ from: 1, to: 2, pointX: 100, pointY: 50, scrollLeft: 0, scrollTop: 0, originX: 20, originY: 0 });
    // The content point 80 px into the box lies 160 px into it after doubling, 180 px into the host.
    expect(next).toEqual({ scale: 2, scrollLeft: 80, scrollTop: 50 });
    expect(zoomAboutPoint({ from: 2, to: 1, pointX: 10, pointY: 10, scrollLeft: 0, scrollTop: 0 }).scrollLeft).toBe(0);
  });
});

describe('selection toolbar position', () => {
  it.each([
    ['the top-left corner stands off the edges', { left: 10, top: 5, width: 20 }, { left: 138, top: 54 }],
    ['the middle of the page stands above the selection', { left: 400, top: 300, width: 100 }, { left: 450, top: 288 }],
    ['the right edge keeps 138 px', { left: 780, top: 300, width: 20 }, { left: 662, top: 288 }],
  ])('%s', (_, first, expected) => {
    expect(selectionToolbarPosition(first, { left: 0, top: 0 }, { scrollLeft: 0, scrollTop: 0, scrollWidth: 800 })).toEqual(expected);
  });
});
