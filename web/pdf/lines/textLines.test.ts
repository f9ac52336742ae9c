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

/** A block of lines centred on `centre`, 12 points apart, one line of each width. */
function centredBlock(prefix: string, centre: number, top: number, widths: readonly number[]): PositionedFragment[] {
  return widths.map((width, i) => fragment(`${prefix}${i + 1}`, centre - width / 2, top + i * 12, width));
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

  test.each<[string, Array<[string, string | undefined]>, string | undefined]>([
    ['a line set in one face, its space in another', [['Method', 'F2'], [' ', 'F1'], ['Design', 'F2']], 'F2'],
    ['a bold label run into text in the body’s face', [['Syntax:', 'F2'], ['bop stream', 'F1']], undefined],
    ['a line whose face the source does not name', [['Method', undefined]], undefined],
  ])('names the face of %s', (_, parts, face) => {
    let left = 40;
    const fragments = parts.map(([text, name]) => {
      const piece = { ...fragment(text, left, 100, 5 * text.length), ...(name === undefined ? {} : { face: name }) };
      left = piece.right + 1;
      return piece;
    });
    expect(orderPositionedTextLines(fragments, 600).map((line) => line.face)).toEqual([face]);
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

  /** Two columns of prose, 220 points wide with a gutter of 20, `count` lines each from the top. */
  const columns = (top: number, count: number, left = 'L', right = 'R') => [
    ...column(left, 60, top, count, 220),
    ...column(right, 300, top, count, 220),
  ];

  test.each<[string, PositionedFragment[], string[], number?]>([
    [
      'a column whose display maths stands far right is still read after the left column',
      [
        ...columns(100, 4),
        // Formula pieces and equation numbers in the right column, beside its lines.
        ...[0, 1, 2].flatMap((i) => [fragment(`(${i + 1})`, 505, 160 + i * 14, 15), fragment('x', 440, 160 + i * 14, 8)]),
        ...column('S', 300, 204, 2, 220),
      ],
      ['L1', 'L2', 'L3', 'L4', 'R1', 'R2', 'R3', 'R4', 'x', '(1)', 'x', '(2)', 'x', '(3)', 'S1', 'S2'],
    ],
    [
      'three columns are read one after another',
      [...column('A', 40, 100, 3, 160), ...column('B', 220, 100, 3, 160), ...column('C', 400, 100, 3, 160)],
      ['A1', 'A2', 'A3', 'B1', 'B2', 'B3', 'C1', 'C2', 'C3'],
    ],
    [
      'a caption across both columns parts the columns above it from those below',
      [...columns(100, 3, 'A', 'B'), fragment('Figure 1: a caption that runs across both columns', 150, 150, 300), ...columns(170, 3, 'C', 'D')],
      ['A1', 'A2', 'A3', 'B1', 'B2', 'B3', 'Figure 1: a caption that runs across both columns', 'C1', 'C2', 'C3', 'D1', 'D2', 'D3'],
    ],
    [
      'running heads over both columns come before them',
      [fragment('Journal of Tests', 60, 70, 80), fragment('Author et al.', 460, 70, 60), ...columns(100, 3)],
      ['Journal of Tests', 'Author et al.', 'L1', 'L2', 'L3', 'R1', 'R2', 'R3'],
    ],
    [
      'headings set close over both columns open their columns',
      [fragment('ABSTRACT', 60, 86, 60), fragment('KEYWORDS', 300, 86, 60), ...columns(100, 3)],
      ['ABSTRACT', 'L1', 'L2', 'L3', 'KEYWORDS', 'R1', 'R2', 'R3'],
    ],
    [
      'a list in two columns whose first items are short reads down each column',
      [
        ...[['• amsmath', '• graphicx'], ['• fancyhdr', '• titlesec']].flatMap(([left, right], row) => [fragment(left, 60, 100 + row * 14, 50), fragment(right, 300, 100 + row * 14, 50)]),
        ...column('• a longer item on the left ', 60, 128, 2, 200),
        ...column('• a longer item on the right ', 300, 128, 2, 200),
      ],
      ['• amsmath', '• fancyhdr', '• a longer item on the left 1', '• a longer item on the left 2', '• graphicx', '• titlesec', '• a longer item on the right 1', '• a longer item on the right 2'],
    ],
    [
      'the terms of a description list, hanging left of their items, are read each before its item',
      [fragment('T1', 60, 100, 60), ...column('I', 140, 100, 3, 300), fragment('T2', 60, 148, 60), ...column('J', 140, 148, 2, 300)],
      ['T1', 'I1', 'I2', 'I3', 'T2', 'J1', 'J2'],
    ],
    [
      'a narrow column beside a wide one is read whole before it',
      [...column('N', 60, 100, 4, 100), ...column('W', 200, 100, 4, 300)],
      ['N1', 'N2', 'N3', 'N4', 'W1', 'W2', 'W3', 'W4'],
    ],
    [
      'a spread reads its left page, then its right page',
      [
        ...column('P', 60, 100, 4, 400),
        fragment('12', 255, 170, 10),
        ...column('Q', 660, 100, 4, 400),
        fragment('13', 855, 170, 10),
      ],
      ['P1', 'P2', 'P3', 'P4', '12', 'Q1', 'Q2', 'Q3', 'Q4', '13'],
      1200,
    ],
    [
      'authors side by side under a two-line title are read author by author, then the columns',
      [
        fragment('A title set large over the whole page', 60, 40, 480, 20),
        fragment('Second', 270, 64, 60, 20),
        ...['Ann', 'Ben', 'Cy'].flatMap((name, i) => column(`${name} `, 60 + i * 190, 110, 3, 100)),
        ...columns(190, 3),
      ],
      ['A title set large over the whole page', 'Second', 'Ann 1', 'Ann 2', 'Ann 3', 'Ben 1', 'Ben 2', 'Ben 3', 'Cy 1', 'Cy 2', 'Cy 3', 'L1', 'L2', 'L3', 'R1', 'R2', 'R3'],
    ],
    [
      'a grid of centred author blocks is read block by block, row by row',
      [
        fragment('The Name of the Title', 190, 78, 232, 17),
        ...centredBlock('A', 142, 106, [64, 68, 106, 138, 152, 76]),
        ...centredBlock('B', 306, 106, [69, 84, 58, 82]),
        ...centredBlock('C', 470, 106, [82, 102, 89]),
        ...centredBlock('D', 142, 191, [64, 98, 146]),
        ...centredBlock('E', 306, 191, [63, 83, 125]),
        ...centredBlock('F', 470, 191, [74, 121, 102, 73]),
        ...centredBlock('G', 224, 249, [55, 84, 58, 90]),
        ...centredBlock('H', 388, 249, [87, 107, 63, 115]),
      ],
      ['The Name of the Title', ...['A1', 'A2', 'A3', 'A4', 'A5', 'A6', 'B1', 'B2', 'B3', 'B4', 'C1', 'C2', 'C3'], ...['D1', 'D2', 'D3', 'E1', 'E2', 'E3', 'F1', 'F2', 'F3', 'F4'], ...['G1', 'G2', 'G3', 'G4', 'H1', 'H2', 'H3', 'H4']],
    ],
    [
      'names on one row whose tops differ by a hair are read from the left',
      [fragment('Cy', 440, 99.8, 60), fragment('Ben', 250, 100, 60), fragment('Ann', 60, 100.3, 60)],
      ['Ann', 'Ben', 'Cy'],
    ],
    [
      'the cells of a table are read row by row',
      [0, 1, 2, 3].flatMap((row) => [fragment(`name${row}`, 60, 100 + row * 14, 40), fragment(`value${row}`, 300, 100 + row * 14, 40)]),
      ['name0', 'value0', 'name1', 'value1', 'name2', 'value2', 'name3', 'value3'],
    ],
  ])('%s', (_, fragments, expected, width = 600) => {
    expect(texts(fragments, width)).toEqual(expected);
  });

  describe('a sheet wider than it is tall', () => {
    const [WIDTH, HEIGHT] = [1200, 840];
    /**
     * One page of an exam printed two-up, from x: a running head, a question of three lines near
     * the top, blank space left for the answer, a question set lower on the page than the other
     * page's, and a folio. `firstWide` lines of the first question fill the page's measure.
     */
    const examPage = (name: string, x: number, secondTop: number, firstWide: number) => [
      fragment(`${name} head`, x, 40, 90),
      ...[0, 1, 2].map((i) => fragment(`${name}1.${i + 1}`, x, 70 + 14 * i, i < firstWide ? 420 : 100)),
      ...[0, 1].map((i) => fragment(`${name}2.${i + 1}`, x, secondTop + 14 * i, 380)),
      fragment(`${name} folio`, x + 200, 790, 30),
    ];
    const pageTexts = (name: string) => [`${name} head`, `${name}1.1`, `${name}1.2`, `${name}1.3`, `${name}2.1`, `${name}2.2`, `${name} folio`];
    /** A table of two columns of short cells, the second starting at x. */
    const cells = (x: number) =>
      Array.from({ length: 8 }, (_, row) => [fragment(`name${row}`, 480, 110 + row * 14, 60), fragment(`value${row}`, x, 110 + row * 14, 60)]).flat();
    const rows = Array.from({ length: 8 }, (_, row) => [`name${row}`, `value${row}`]).flat();

    test.each<[string, PositionedFragment[], string[]]>([
      [
        'two pages side by side are read left page whole, then right page',
        [...examPage('L', 80, 430, 3), ...examPage('R', 680, 410, 1)],
        [...pageTexts('L'), ...pageTexts('R')],
      ],
      ['a table whose columns stand a few type sizes apart is read row by row', cells(580), rows],
      ['a table whose columns stand far apart is read row by row', cells(700), rows],
    ])('%s', (_, fragments, expected) => {
      expect(orderPositionedTextLines(fragments, WIDTH, HEIGHT).map((line) => line.text)).toEqual(expected);
    });
  });

  /** A line of words from x, each `width` wide, the gaps between them given. */
  const wordsFrom = (x: number, top: number, words: string[], gaps: number[], width = 40) =>
    words.map((word, i) => fragment(word, x + i * width + gaps.slice(0, i).reduce((sum, gap) => sum + gap, 0), top, width));

  test.each<[string, PositionedFragment[], string[]]>([
    [
      'a justified line with a wide gap after a sentence stays one line',
      [
        ...wordsFrom(60, 100, ['one', 'two', 'three', 'four', 'five'], [4, 4, 4, 4]),
        ...wordsFrom(60, 114, ['six', 'end.', 'Then', 'more', 'words'], [4, 20, 4, 4]),
        ...wordsFrom(60, 128, ['last', 'line', 'of', 'the', 'text'], [4, 4, 4, 4]),
      ],
      ['one two three four five', 'six end. Then more words', 'last line of the text'],
    ],
    [
      'a section number stays with its title',
      [fragment('2.1', 60, 100, 15), fragment('Template Styles', 92, 100, 80), ...wordsFrom(60, 114, ['The', 'first', 'line', 'of', 'it'], [4, 4, 4, 4])],
      ['2.1 Template Styles', 'The first line of it'],
    ],
    [
      'the first row of a table under a paragraph keeps its cells apart',
      [
        ...wordsFrom(60, 100, ['one', 'two', 'three', 'four', 'five'], [4, 4, 4, 4]),
        ...[114, 128, 142].flatMap((top, row) => [fragment(`cell${row}`, 60, top, 40), fragment(`value${row}`, 120, top, 40)]),
      ],
      ['one two three four five', 'cell0', 'value0', 'cell1', 'value1', 'cell2', 'value2'],
    ],
    [
      'lines meeting at a narrow gutter stay in their columns',
      [...column('L', 60, 100, 4, 228), ...column('R', 300, 100, 4, 228)],
      ['L1', 'L2', 'L3', 'L4', 'R1', 'R2', 'R3', 'R4'],
    ],
  ])('%s', (_, fragments, expected) => {
    expect(texts(fragments)).toEqual(expected);
  });

  test('a page of 5,000 one-character columns reads row by row', () => {
    const fragments = Array.from({ length: 5_000 }, (_, i) => [fragment('a', i * 14, 100, 2), fragment('b', i * 14, 114, 2)]).flat();
    const lines = texts(fragments, 70_000);
    expect(lines).toHaveLength(10_000);
    expect(lines.slice(0, 3)).toEqual(['a', 'a', 'a']);
    expect(lines.at(-1)).toBe('b');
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

describe('scripts of inline mathematics', () => {
  /** A run given by its edges, as a page's text gives it. */
  const run = (text: string, left: number, right: number, top: number, bottom: number): PositionedFragment => ({ text, left, top, right, bottom });
  /** A letter with a superscript set over a subscript (7 points, under 10-point type on a baseline at `base`), as mathematics sets them. */
  const scripted = (letter: string, upper: string, lower: string, left: number, base: number, raise = 4.5): PositionedFragment[] => [
    run(letter, left, left + 6, base - 10, base),
    run(upper, left + 6, left + 6 + 3.5 * upper.length, base - raise - 7, base - raise),
    run(lower, left + 6, left + 6 + 3.5 * lower.length, base - 3.6, base + 3.4),
  ];

  test.each<[string, PositionedFragment[], string[]]>([
    [
      'a superscript raised over a subscript, reaching above its line, stays on its line',
      [
        run('Here we utilized the fact that', 106, 222, 303, 313),
        ...scripted('B', '1,2', '1,39', 225, 313),
        run('\u226a', 247, 256, 303, 313),
        ...scripted('A', '1,2', '1,39', 259, 313),
        run('. While the resonant enhancement is provided by the', 278, 489, 303, 313),
      ],
      ['Here we utilized the fact that B1,2 1,39 \u226a A1,2 1,39. While the resonant enhancement is provided by the'],
    ],
    [
      'superscripts that touch the line above are read on their own line, not the one above',
      [
        run('Mie coefficient here, the translational coefficient reduces the effect. That is why if one tries', 106, 489, 315, 325),
        run('to couple the light to the dipole transition the effect is much weaker as', 106, 431, 327, 337),
        ...scripted('A', '0,1', '1,39', 434, 337, 4.5),
        run('.', 486, 489, 327, 337),
      ],
      [
        'Mie coefficient here, the translational coefficient reduces the effect. That is why if one tries',
        'to couple the light to the dipole transition the effect is much weaker as A0,1 1,39.',
      ],
    ],
    [
      "a logo's raised letter kerned under the letter before it keeps its place",
      [run('sions (lengths, in L', 140.2, 234.8, 202.1, 214.1), run('A', 230.6, 237, 203.3, 211.3), run('TEX parlance).', 235.2, 300, 202.1, 214.1)],
      ['sions (lengths, in LATEX parlance).'],
    ],
  ])('%s', (_, fragments, expected) => {
    expect(texts(fragments)).toEqual(expected);
  });
});

describe('dots and accents stacked on a line', () => {
  /** A glyph boxed as the page's text gives it: as tall as its type (14.3 points) from its own baseline. */
  const glyph = (text: string, left: number, width: number, baseline: number): PositionedFragment => ({
    text,
    left,
    top: baseline - 14.3,
    right: left + width,
    bottom: baseline,
  });
  // "TOC: ⋱, ⋮, ⋰, X⃛ and": the dots of each symbol drawn one by one above the baseline at 93.1.
  const heading = [
    glyph('Testing in headers and TOC:', 90.3, 205.1, 93.1),
    glyph('. ', 301.6, 5.5, 83.2),
    glyph('. ', 307.1, 5.5, 87.4),
    glyph('.', 312.6, 3.9, 91.7),
    glyph(',', 317.3, 4.5, 93.1),
    glyph('.', 327.1, 3.9, 81.8),
    glyph('.', 327.1, 3.9, 87.4),
    glyph('.', 327.1, 3.9, 93.1),
    glyph(',', 331, 4.5, 93.1),
    glyph('. ', 341.7, 5.5, 91.7),
    glyph('. ', 347.2, 5.5, 87.4),
    glyph('.', 352.7, 3.9, 83.2),
    glyph(',', 356.6, 4.5, 93.1),
    glyph('˙˙˙', 368.9, 9.6, 89.4),
    glyph('X', 366.5, 11.7, 93.1),
    glyph('and', 384.6, 25.8, 93.1),
  ];
  const spaces = [295.4, 321.8, 335.5, 361.1, 378.1].map((left) => ({ text: ' ', left, top: 92.1, right: left + 6, bottom: 93.1 }));

  test.each<[string, PositionedFragment[], string[]]>([
    ['the dots of symbols raised over the baseline are read in their places along it', [...heading, ...spaces], ['Testing in headers and TOC: ..., ..., ..., Ẋ˙˙ and']],
    [
      'a row of dots between two lines stays a row of its own',
      [glyph('The line above.', 90, 100, 93.1), glyph('. . .', 130, 20, 110), glyph('The line below.', 90, 100, 127)],
      ['The line above.', '. . .', 'The line below.'],
    ],
  ])('%s', (_, fragments, expected) => {
    expect(texts(fragments)).toEqual(expected);
  });
});

describe('letter-spaced titles of a script without spaces', () => {
  /** Characters of 20.9 points on one baseline, each `gaps[i]` after the one before (an exam's title). */
  function spacedRow(characters: string[], gaps: number[], size = 20.9): PositionedFragment[] {
    let left = 83;
    return characters.map((text, index) => {
      if (index > 0) left += gaps[index - 1];
      const piece = fragment(text, left, 70, size * [...text].length, size);
      left = piece.right;
      return piece;
    });
  }
  const even = (count: number, gap: number) => Array.from({ length: count }, () => gap);
  test.each<[string, PositionedFragment[], string[]]>([
    ['evenly spaced characters and the piece after them are one line', spacedRow([...'合肥工业大学试卷', '（A）'], even(8, 25.5)), ['合肥工业大学试卷 （A）']],
    [
      'a spaced title over two columns, a gap of it over their gutter, stays whole above them',
      [
        ...spacedRow([...'合肥工业大学期中试卷'], even(9, 25.5)),
        fragment('2021～2022 学年第二学期', 60, 104, 160, 14),
        fragment('数学（下）', 340, 104, 120, 14),
        ...column('L', 40, 126, 6, 240),
        ...column('R', 320, 126, 6, 240),
      ],
      ['合肥工业大学期中试卷', '2021～2022 学年第二学期', 'L1', 'L2', 'L3', 'L4', 'L5', 'L6', '数学（下）', 'R1', 'R2', 'R3', 'R4', 'R5', 'R6'],
    ],
    ['three labels around a form’s blanks stay apart', spacedRow([...'年月日'], even(2, 31)), ['年', '月', '日']],
    ['characters at uneven gaps stay apart', spacedRow([...'甲乙丙丁'], [25.5, 35, 25.5]), ['甲', '乙', '丙', '丁']],
    ['one-character cells further apart than a spaced title stay apart', spacedRow([...'一二三四五'], even(4, 50)), ['一', '二', '三', '四', '五']],
  ])('%s', (_, fragments, expected) => {
    expect(texts(fragments)).toEqual(expected);
  });
});

describe('drop caps', () => {
  test('a capital two lines tall opens the first line beside it, and the lines read in order', () => {
    // Its top is the first line's, its baseline the second line's; the lines under it start at the margin.
    const fragments = [
      fragment('T', 72, 99, 17, 23),
      fragment('his paper reads its first line', 89, 100, 300),
      fragment('beside the letter, and its second', 89, 112, 300),
      fragment('line under the first, then the rest.', 72, 124, 300),
    ];
    expect(texts(fragments)).toEqual(['This paper reads its first line', 'beside the letter, and its second', 'line under the first, then the rest.']);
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

describe('listing lines', () => {
  const mono = (text: string, left: number, top = 10): PositionedFragment => ({ ...fragment(text, left, top, text.length * 6), monospace: true });
  test.each([
    ['a line of code', [mono('return a;', 40)], true, false],
    ['code after its line number set in the body face', [fragment('16', 30, 10, 8), mono('}', 40)], true, false],
    ['a list item whose bullet comes in a face called monospaced', [mono('• it gathers the runs of lines', 40)], false, false],
    ['prose with a word of code in it', [fragment('The function', 20, 10, 60), mono('f', 84), fragment('returns its sum and stops there.', 92, 10, 160)], false, false],
    ['code a sentence runs into', [fragment('to', 20, 10, 10), mono('\\geometry{top = 2.5cm,', 34)], true, true],
    [
      'a command with its placeholders set in the face of prose',
      [mono('\\UnitLine[', 40), fragment('〈', 100, 10, 4), fragment('unit width', 104, 10, 40), fragment('〉', 144, 10, 4), mono(']{', 148), fragment('⟨description⟩', 160, 10, 52), mono('}', 212)],
      true,
      false,
    ],
    [
      'prose that names a placeholder beside a command',
      [fragment('Give', 20, 10, 20), fragment('⟨options⟩', 44, 10, 40), fragment('as a list of keys to', 88, 10, 90), mono('\\documentclass', 182)],
      false,
      false,
    ],
  ])('%s: preformatted %s, opens with prose %s', (_, fragments, preformatted, opensWithProse) => {
    const [line] = orderPositionedTextLines(fragments, 600);
    expect([line.preformatted, line.opensWithProse ?? false]).toEqual([preformatted, opensWithProse]);
  });

  // Documented code sets its unindented lines a sliver after their numbers, at the numbers' margin.
  test.each([
    ['set a sliver after it', 39.4, '68 end'],
    ['set against it', 38, '68 end'],
  ])('code %s stays apart from its line number in the body face', (_, left, expected) => {
    const [line] = orderPositionedTextLines([fragment('68', 30, 10, 8), mono('end', left)], 600);
    expect(line.text).toBe(expected);
  });

  // A sentence's words a word space (narrower than a character of the code's face) from an address.
  test.each<[string, PositionedFragment[], string]>([
    [
      'prose words around a typewriter address',
      [fragment('to', 20, 10, 8), mono('general-request@example.edu', 30.8), fragment('with', 195.6, 10, 19)],
      'to general-request@example.edu with',
    ],
    ['prose word set against the address', [fragment('to', 20, 10, 8), mono('request@example.edu', 28.2)], 'torequest@example.edu'],
    ['a space the fragment draws itself', [fragment('to ', 20, 10, 10.8), mono('request@example.edu', 30.8)], 'to request@example.edu'],
  ])('%s', (_, fragments, expected) => {
    const [line] = orderPositionedTextLines(fragments, 600);
    expect([line.preformatted, line.text]).toEqual([true, expected]);
  });
});

describe('strokes drawn in glyphs without text', () => {
  test.each([
    [
      'a stroke over a word, off its baseline, is no line of the text',
      [fragment('The macro allows to', 10, 10, 200), fragment('\u0018\u0018', 20, 17, 20), fragment('cancel math and use it.', 10, 24, 200)],
      ['The macro allows to', 'cancel math and use it.'],
    ],
    [
      'a text layer of such glyphs alone is kept, for the page to be found unreadable',
      [fragment('\u0001\u0002\u0003', 10, 10, 60), fragment('\u0004\u0005', 10, 24, 60)],
      ['\u0001\u0002\u0003', '\u0004\u0005'],
    ],
  ])('%s', (_, fragments, expected) => {
    expect(texts(fragments)).toEqual(expected);
  });
});
