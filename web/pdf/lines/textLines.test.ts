import { describe, expect, test } from 'vitest';
import { median } from './median';
import { orderPositionedTextLines, orderSelectionFragments, type PositionedFragment } from './textLines';

function fragment(text: string, left: number, top: number, width = 40, height = 10): PositionedFragment {
  return { text, left, top, right: left + width, bottom: top + height };
}

/** A column of lines, one fragment each, 14 points apart. */
function column(prefix: string, left: number, top: number, count: number, width = 200): PositionedFragment[] {
  return Array.from({ length: count }, (_, i) => fragment(`${prefix}${i + 1}`, left, top + i * 14, width));
}

const texts = (fragments: PositionedFragment[], width = 600) =>
  orderPositionedTextLines(fragments, width).map((line) => line.text);

describe('median', () => {
  test.each([
    [[8, 10, 12, 14], 12],
    [[3, 1, 2], 2],
    [[], 0],
    // Zeros of either sign, and NaN, stay where an ordinary numeric sort leaves them.
    [[0, -0], -0],
    [[-0, 0, 5], 0],
    [[2, NaN, 1], NaN],
  ])('of %j is %d', (values, expected) => expect(median(values)).toBe(expected));
});

describe('orderPositionedTextLines', () => {
  test('rejects a frame without width', () => {
    expect(() => orderPositionedTextLines([], 0)).toThrow(new RangeError('Page width must be positive'));
  });

  test('drops blank and degenerate fragments', () => {
    expect(texts([fragment('  ', 10, 10), fragment('x', 10, 10, 0), fragment('y', 10, 10, 5, 0)])).toEqual([]);
  });

  test('joins the fragments of one baseline in order of left', () => {
    const line = orderPositionedTextLines([fragment('world', 60, 10, 30), fragment('Hello', 20, 10, 30)], 600);
    expect(line).toEqual([{ text: 'Hello world', left: 20, top: 10, right: 90, bottom: 20, size: 10, preformatted: false, characterWidth: 0 }]);
  });

  test('fragments on one baseline farther apart than the horizontal reach become two lines', () => {
    // m = 10, reach = min(0.06 × 600, 1.05 × 10) = 10.5
    expect(texts([fragment('near', 0, 10, 40), fragment('by', 50.5, 10, 20)])).toEqual(['near by']);
    expect(texts([fragment('far', 0, 10, 40), fragment('away', 51, 10, 20)])).toEqual(['far', 'away']);
  });

  test('reads the left column, then the right column', () => {
    const fragments = [...column('R', 320, 100, 5), ...column('L', 40, 100, 5)];
    expect(texts(fragments)).toEqual(['L1', 'L2', 'L3', 'L4', 'L5', 'R1', 'R2', 'R3', 'R4', 'R5']);
  });

  test('a full-width heading closes the columns above it', () => {
    const fragments = [
      ...column('A', 40, 100, 3),
      ...column('B', 320, 100, 3),
      fragment('Full width heading', 40, 160, 480, 12),
      ...column('C', 40, 190, 3),
      ...column('D', 320, 190, 3),
    ];
    expect(texts(fragments)).toEqual([
      'A1', 'A2', 'A3', 'B1', 'B2', 'B3', 'Full width heading', 'C1', 'C2', 'C3', 'D1', 'D2', 'D3',
    ]);
  });

  test('a run with one line on its right side is not split into columns', () => {
    const fragments = [...column('L', 40, 100, 3), fragment('R', 320, 114, 100)];
    expect(texts(fragments)).toEqual(['L1', 'L2', 'R', 'L3']);
  });

  test.each([
    ['a closing mark after a gap', [['word', 0, 30], [',', 35, 3]], 'word,'],
    ['an opening corner bracket', [['「', 0, 10], ['文', 15, 10]], '「文'],
    ['two CJK fragments with a wide gap', [['中文', 0, 20], ['字', 30, 10]], '中文字'],
    ['Latin fragments within 8 % of the line height', [['abc', 0, 30], ['def', 30.75, 30]], 'abcdef'],
    ['Latin fragments beyond 8 % of the line height', [['abc', 0, 30], ['def', 30.9, 30]], 'abc def'],
    ['white space inside a fragment', [['a  \t b ', 0, 30]], 'a b'],
  ] as const)('spacing: %s', (_, parts, expected) => {
    const fragments = parts.map(([text, left, width]) => fragment(text, left, 0, width));
    expect(texts(fragments)).toEqual([expected]);
  });
});

describe('orderSelectionFragments', () => {
  test('joins a CJK line break without a space and removes space before closing marks', () => {
    const result = orderSelectionFragments(
      [fragment('這是第一行', 0, 0, 50), fragment('的文字 。', 0, 14, 50), fragment('Then ( English', 0, 28, 80)],
      600,
    );
    expect(result.lines).toEqual(['這是第一行', '的文字 。', 'Then ( English']);
    expect(result.text).toBe('這是第一行的文字。 Then ( English');
  });

  test('removes space after a full-width opening mark only', () => {
    expect(orderSelectionFragments([fragment('「 引文', 0, 0, 50)], 600).text).toBe('「引文');
  });
});
