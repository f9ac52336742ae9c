import { OPS } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { describe, expect, test } from 'vitest';
import type { Matrix } from './matrix';
import { listPaintsImage, paintedBoxes, type OperatorList } from './paintedBoxes';

/** The viewport of a 100 × 200 page at scale 1: y flipped. */
const viewport: Matrix = [1, 0, 0, -1, 0, 200];

function list(...ops: Array<[number, unknown[] | null]>): OperatorList {
  return { fnArray: ops.map(([op]) => op), argsArray: ops.map(([, args]) => args) };
}

const path = (bounds: ArrayLike<number>): [number, unknown[]] => [OPS.constructPath, [OPS.fill, [null], bounds]];

describe('paintedBoxes', () => {
  test('paths and images are placed under the current matrix, saved and restored', () => {
    const boxes = paintedBoxes(
      list(
        [OPS.save, null],
        [OPS.transform, [2, 0, 0, 2, 10, 10]],
        path(new Float32Array([0, 0, 5, 5])),
        [OPS.restore, null],
        [OPS.restore, null],
        [OPS.transform, [10, 0, 0, 20, 50, 50]],
        [OPS.paintImageXObject, ['img_1']],
      ),
      viewport,
    );
    expect(boxes).toEqual([
      { left: 10, top: 180, right: 20, bottom: 190 },
      { left: 50, top: 130, right: 60, bottom: 150 },
    ]);
  });

  test('a form object applies its matrix until it ends', () => {
    const boxes = paintedBoxes(
      list(
        [OPS.paintFormXObjectBegin, [[1, 0, 0, 1, 30, 0], [0, 0, 10, 10]]],
        path([0, 0, 10, 10]),
        [OPS.paintFormXObjectEnd, []],
        path([0, 0, 10, 10]),
      ),
      viewport,
    );
    expect(boxes.map((box) => box.left)).toEqual([30, 0]);
  });

  test.each([
    ['an inline image group', [OPS.paintInlineImageXObjectGroup, [{}, [{ transform: [5, 0, 0, 5, 0, 0] }, { transform: [5, 0, 0, 5, 20, 0] }]]]],
    ['an image repeat', [OPS.paintImageXObjectRepeat, ['img_1', 5, 5, [0, 0, 20, 0]]]],
    ['an image mask group', [OPS.paintImageMaskXObjectGroup, [[{ transform: [5, 0, 0, 5, 0, 0] }, { transform: [5, 0, 0, 5, 20, 0] }]]]],
    ['an image mask repeat', [OPS.paintImageMaskXObjectRepeat, [{}, 5, 0, 0, 5, [0, 0, 20, 0]]]],
  ] as Array<[string, [number, unknown[]]]>)('every copy of %s is a box', (_, op) => {
    const painted = list(op);
    expect(paintedBoxes(painted, viewport)).toEqual([
      { left: 0, top: 195, right: 5, bottom: 200 },
      { left: 20, top: 195, right: 25, bottom: 200 },
    ]);
    expect(listPaintsImage(painted)).toBe(true);
  });

  test('a solid-colour mask paints the unit square', () => {
    expect(paintedBoxes(list([OPS.transform, [4, 0, 0, 4, 0, 0]], [OPS.paintSolidColorImageMask, []]), viewport)).toEqual([
      { left: 0, top: 196, right: 4, bottom: 200 },
    ]);
  });

  test('a clipping path that is also filled is painted', () => {
    expect(paintedBoxes(list([OPS.clip, []], path([0, 0, 5, 5])), viewport)).toEqual([{ left: 0, top: 195, right: 5, bottom: 200 }]);
  });

  test.each([
    ['an empty path', [Infinity, Infinity, -Infinity, -Infinity]],
    ['not-a-number bounds', [0, NaN, 5, 5]],
    ['too few bounds', [0, 0, 5]],
  ])('%s makes no box', (_, bounds) => {
    expect(paintedBoxes(list(path(bounds)), viewport)).toEqual([]);
  });

  test('text, clipping and shading make no boxes and are not images', () => {
    const other = list(
      [OPS.showText, [[]]],
      [OPS.clip, []],
      [OPS.constructPath, [OPS.endPath, [null], [0, 0, 100, 200]]],
      [OPS.shadingFill, ['sh']],
    );
    expect(paintedBoxes(other, viewport)).toEqual([]);
    expect(listPaintsImage(other)).toBe(false);
  });
});
