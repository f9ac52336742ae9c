import { describe, expect, test } from 'vitest';
import { groupBlocksIntoParagraphs } from './paragraphs';
import { lineBlock } from '../testing/blockFixtures';

const PROSE_BEFORE = 'Here is a complete table of the beautiful letters drawn by the artist:';
const PROSE_AFTER = 'The letters are used in place of the calligraphic ones in formulas.';

/** A cell: its text, its left edge and width, and its row's top. */
type Cell = [text: string, x: number, width: number, y: number];

/** A page of prose, then the cells in reading order (row by row), then prose again. */
function page(cells: readonly Cell[], { before = PROSE_BEFORE, after = PROSE_AFTER } = {}) {
  const last = Math.max(...cells.map(([, , , y]) => y));
  return [
    lineBlock(before, { readingOrder: 0, y: 0.1 }),
    ...cells.map(([text, x, width, y], index) => lineBlock(text, { readingOrder: index + 1, x, width, y })),
    lineBlock(after, { readingOrder: cells.length + 1, x: 0.1, y: last + 0.03 }),
  ];
}

/** Rows of cells at the given left edges, each cell 0.03 wide, one row every 0.014 from `top`. */
const grid = (rows: readonly (readonly string[])[], lefts: readonly number[], top = 0.13): Cell[] =>
  rows.flatMap((row, at) => row.map((text, column): Cell => [text, lefts[column], 0.03, top + 0.014 * at]));

const readings = (cells: readonly Cell[], prose?: { before?: string; after?: string }) =>
  groupBlocksIntoParagraphs(page(cells, prose)).map((block) => [block.kind, block.text]);

describe('a grid of short cells among prose', () => {
  test.each([
    [
      'letters in columns, some read together as one line',
      grid([['A B', 'C', 'D'], ['E', 'F G', 'H'], ['I', 'J', 'K L']], [0.3, 0.4, 0.5]),
      'A B C D\nE F G H\nI J K L',
    ],
    [
      // A header centred over two columns each, over a header row and the body.
      'a header spanning columns over the table',
      [
        ['D4h', 0.32, 0.03, 0.13],
        ['D5h', 0.5, 0.03, 0.13],
        ...grid(
          [['Ion', '1st alternative', '2nd alternative', 'lst alternative'], ['K', '(2e) + (2f)', '(4i)', '(2c) + (2d)'], ['Mn', '(2g)', '(4e)', '(2a) + (2b)']],
          [0.17, 0.25, 0.42, 0.58],
          0.144,
        ),
      ] as Cell[],
      'D4h D5h\nIon 1st alternative 2nd alternative lst alternative\nK (2e) + (2f) (4i) (2c) + (2d)\nMn (2g) (4e) (2a) + (2b)',
    ],
    [
      'an exam’s points table whose last row holds only its label, its other cells left empty',
      grid([['Aufgabe', 'A 1', 'Σ'], ['Punkte', '15', '15'], ['erreicht']], [0.3, 0.4, 0.5]),
      'Aufgabe A 1 Σ\nPunkte 15 15\nerreicht',
    ],
    [
      'figures aligned on their decimal points, one with the point and no decimals',
      grid([['One', 'Two', 'Three'], ['He', '2.77234', '45672.'], ['Ca', '12537.64', '37.66345']], [0.3, 0.4, 0.5]),
      'One Two Three\nHe 2.77234 45672.\nCa 12537.64 37.66345',
    ],
  ])('%s is one table read row by row', (_, cells, table) => {
    expect(readings(cells)).toEqual([
      ['paragraph', PROSE_BEFORE],
      ['table', table],
      ['paragraph', PROSE_AFTER],
    ]);
  });

  test.each([
    ['short lines whose columns the rows do not share', [['one', 0.3, 0.03, 0.13], ['two', 0.5, 0.03, 0.13], ['three', 0.36, 0.03, 0.144], ['four', 0.6, 0.03, 0.144]] as Cell[]],
    ['list items side by side', grid([['• apples and pears', '• plums'], ['• figs', '• dates and nuts']], [0.2, 0.5])],
    ['sentences side by side', grid([['It rains.', 'It pours.'], ['We stay.', 'They go.']], [0.2, 0.5])],
  ])('%s are no table', (_, cells) => {
    const read = readings(cells);
    expect(read.some(([kind]) => kind === 'table')).toBe(false);
    expect(read.map(([, text]) => text).join(' ')).toContain(cells[0][0]);
  });

  test('a short line under the grid, out of its first column, stays out of it', () => {
    const read = readings(grid([['Aufgabe', 'A 1', 'Σ'], ['Punkte', '15', '15'], ['', 'erreicht']], [0.3, 0.4, 0.5]).filter(([text]) => text !== ''));
    expect(read).toContainEqual(['table', 'Aufgabe A 1 Σ\nPunkte 15 15']);
  });

  test('a grid a sentence runs on through is left to the sentence', () => {
    const cells = grid([['1', '0'], ['0', '1']], [0.4, 0.5]);
    const read = readings(cells, { before: 'so the matrix of the map, which we write as', after: 'is the identity, as the reader may check by hand.' });
    expect(read.some(([kind]) => kind === 'table')).toBe(false);
  });

  test('a table under its caption that a sentence runs on around is a table, with its header row', () => {
    // A float set at the page's top inside a paragraph: the column heads run together into one
    // line reaching past the last column of numbers, and a rule parts them from the body.
    const rows = grid([['Drill', '14', '159'], ['Mug', '6', '613']], [0.13, 0.29, 0.78], 0.169);
    const after = 'representation. Hence, they are faster and need less memory than volumetric methods.';
    const lines = [
      lineBlock('Table 1.1: Statistics for the time taken to merge various models', { kind: 'caption', x: 0.22, width: 0.52, y: 0.1 }),
      lineBlock('Model', { readingOrder: 1, x: 0.13, width: 0.06, y: 0.14 }),
      lineBlock('Num. Scans Input Triangles Output Triangles Time Taken (secs)', { readingOrder: 2, x: 0.24, width: 0.64, y: 0.14 }),
      ...rows.map(([text, x, width, y], index) => lineBlock(text, { readingOrder: 3 + index, x, width, y })),
      lineBlock(after, { readingOrder: 3 + rows.length, y: 0.22 }),
    ];
    expect(groupBlocksIntoParagraphs(lines).map((block) => [block.kind, block.text])).toEqual([
      ['caption', 'Table 1.1: Statistics for the time taken to merge various models'],
      ['table', 'Model Num. Scans Input Triangles Output Triangles Time Taken (secs)\nDrill 14 159\nMug 6 613'],
      ['paragraph', after],
    ]);
  });

  test('a grid of authors between a date and their addresses is a table, the date and the addresses apart', () => {
    const cells = grid([['Brett A. Becker', 'Jiahao Xu'], ['Dublin, Ireland', 'Beijing, China']], [0.2, 0.5]);
    const addresses = 'brett.becker@ucd.ie, jiahao.xu@ucdconnect.ie, zixiang.xu@ucdconnect.ie';
    expect(readings(cells, { before: 'Version 1.0: May 09, 2020', after: addresses })).toEqual([
      ['paragraph', 'Version 1.0: May 09, 2020'],
      ['table', 'Brett A. Becker Jiahao Xu\nDublin, Ireland Beijing, China'],
      ['paragraph', addresses],
    ]);
  });

  test('a page of thousands of one-character columns has no table', () => {
    const cells = Array.from({ length: 5000 }, (_, index): Cell => ['x', 0.1 + index * 0.00016, 0.00012, 0.13]);
    expect(readings(cells).some(([kind]) => kind === 'table')).toBe(false);
  });
});
