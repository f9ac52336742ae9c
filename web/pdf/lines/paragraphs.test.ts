import { describe, expect, test } from 'vitest';
import { contentBlockSchema, deriveBlockId, type ContentBlock } from '../../store';
import { groupBlocksIntoParagraphs, isPanelLabel, isRunningHeadOrFolio } from './paragraphs';
import { FIXTURE_DOCUMENT_ID, lineBlock, LINE_HEIGHT, pageLines, type LineSpec } from '../testing/blockFixtures';

const texts = (blocks: ReturnType<typeof groupBlocksIntoParagraphs>) => blocks.map((b) => b.text);
const BODY = [
  'The first line of a long paragraph runs across the',
  'whole measure of the page and carries on to the next',
  'line without a break of any kind until it ends here.',
];

describe('isRunningHeadOrFolio', () => {
  test.each([
    ['a 60-character line at y 0.05', { y: 0.05 }, 'x'.repeat(60), true],
    ['the same line at y 0.06', { y: 0.06 }, 'x'.repeat(60), false],
    ['a folio at the foot', { y: 0.94, height: 0.01 }, '17', true],
    ['a long line at the top', { y: 0.05 }, 'x'.repeat(71), false],
  ])('%s → %s', (_, rect, text, expected) => {
    expect(isRunningHeadOrFolio(lineBlock(text, rect))).toBe(expected);
  });
});

describe('isPanelLabel', () => {
  test.each([
    ['(a)', true],
    ['b)', true],
    ['a, b', true],
    ['(c) (d)', true],
    ['（a）、（b）', true],
    ['(A)', false],
    ['ab', false],
    ['', false],
    ['(a) (b) (c) (d) (e)', false],
  ])('%j → %s', (text, expected) => expect(isPanelLabel(text)).toBe(expected));
});

describe('groupBlocksIntoParagraphs', () => {
  test('joins the lines of a paragraph and validates the block', () => {
    const [paragraph] = groupBlocksIntoParagraphs(pageLines(0, BODY));
    expect(paragraph.text).toBe(BODY.join(' '));
    expect(paragraph.blockId).toBe(deriveBlockId(FIXTURE_DOCUMENT_ID, 0, 0, paragraph.text));
    expect(contentBlockSchema.parse(paragraph)).toEqual(paragraph);
    expect(paragraph.rect).toEqual({ x: 0.1, y: 0.1, width: 0.8, height: expect.closeTo(0.0286 + LINE_HEIGHT, 9) });
  });

  describe('a table under its caption', () => {
    // Cells as the line reader gives them: parted at the gaps between the columns, the first two
    // columns read row by row and the third after them.
    // The first column is set in a monospaced face, which the line reader takes for a listing's.
    const cell = (text: string, column: number, row: number, readingOrder: number) =>
      lineBlock(text, {
        pageIndex: 1,
        readingOrder,
        kind: column === 0 && row > 0 ? 'table' : 'paragraph',
        x: [0.12, 0.3, 0.45][column],
        y: 0.14 + 0.016 * row,
        width: 0.12,
      });
    const tablePage = [
      lineBlock('Table 1: Degrees and the careers named for them.', { pageIndex: 1, kind: 'caption', y: 0.12 }),
      ...[
        ['Degree', 0, 0], ['Length', 1, 0], ['Careers', 2, 0],
        ['PhD', 0, 1], ['5–6 years', 1, 1], ['PsyD', 0, 2], ['4–6 years', 1, 2],
        ['research, teaching', 2, 1], ['clinical practice', 2, 2],
      ].map(([text, column, row], index) => cell(text as string, column as number, row as number, index + 1)),
      lineBlock('usually have an advanced degree in the field.', { pageIndex: 1, readingOrder: 10, y: 0.22 }),
    ];
    const pageBefore = pageLines(0, ['Adjunct faculty members and instructors'], { top: 0.86 });

    test('is one table block read row by row, and the paragraph it interrupts runs on around it', () => {
      const paragraphs = groupBlocksIntoParagraphs([...pageBefore, ...tablePage]);
      expect(paragraphs.map((b) => [b.pageIndex, b.kind, b.text])).toEqual([
        [0, 'paragraph', 'Adjunct faculty members and instructors usually have an advanced degree in the field.'],
        [1, 'caption', 'Table 1: Degrees and the careers named for them.'],
        [1, 'table', 'Degree Length Careers\nPhD 5–6 years research, teaching\nPsyD 4–6 years clinical practice'],
      ]);
    });

    test('lines of prose side by side under a caption are no cells', () => {
      const prose = 'the two columns of the page carry on with their sentences here';
      const columns = [0, 1, 2].flatMap((row) =>
        [0.1, 0.52].map((x, side) => lineBlock(prose, { pageIndex: 1, readingOrder: 1 + 2 * row + side, x, width: 0.38, y: 0.14 + 0.016 * row })),
      );
      const paragraphs = groupBlocksIntoParagraphs([tablePage[0], ...columns]);
      expect(paragraphs.some((b) => b.kind === 'table')).toBe(false);
    });
  });

  test('the entries of a contents page are one table, each title with its page number', () => {
    // As the line reader gives them: a title, then its number far right on the row, or a title
    // with its leaders and number in one line.
    const entry = (title: string, page: string, row: number, order: number) => [
      lineBlock(title, { readingOrder: order, y: 0.3 + 0.03 * row, width: 0.2 }),
      lineBlock(page, { readingOrder: order + 1, x: 0.76, y: 0.3 + 0.03 * row, width: 0.014 }),
    ];
    const page = [
      lineBlock('Contents', { kind: 'heading', y: 0.2, height: 0.03, width: 0.2 }),
      ...entry('1 Introduction', '1', 0, 1),
      ...entry('2 State of the Art', '3', 1, 3),
      lineBlock('3 Things I Did . . . . . . . . . . . . . 7', { readingOrder: 5, y: 0.36, width: 0.674 }),
      ...entry('Bibliography', '13', 3, 6),
    ];
    expect(groupBlocksIntoParagraphs(page).map((b) => [b.kind, b.text])).toEqual([
      ['heading', 'Contents'],
      ['table', '1 Introduction 1\n2 State of the Art 3\n3 Things I Did 7\nBibliography 13'],
    ]);
  });

  test('a contents in two columns is a table a column, each title whole with its page number', () => {
    // As unifith's documentation sets it: titles run on to an indented second line, the right
    // column's numbers stand past the text's right edge, its last row just over the folio.
    const lines: ContentBlock[] = [];
    const column = (x: number, labelRight: number, entries: ReadonlyArray<readonly [number, readonly string[], string]>) => {
      for (const [y, title, page] of entries) {
        title.forEach((text, line) => {
          lines.push(lineBlock(text, { readingOrder: lines.length, x: x + (line > 0 ? 0.03 : 0), y: y + 0.0143 * line, width: 0.25 }));
        });
        const width = 0.007 * page.length;
        lines.push(lineBlock(page, { readingOrder: lines.length, x: labelRight - width, y: y + 0.0143 * (title.length - 1), width }));
      }
    };
    lines.push(lineBlock('Contents', { kind: 'heading', y: 0.75, height: 0.02, width: 0.15 }));
    column(0.1, 0.45, [
      [0.8, ['1 Introduction'], '2'],
      [0.825, ['2 Requirements', 'and installation'], '2'],
      [0.864, ['2.1 The problem of the logo'], '3'],
      [0.9, ['B PhD thesis example'], '11'],
    ]);
    column(0.55, 0.925, [
      [0.8, ['C Laurea (Magistrale)', 'thesis example'], '12'],
      [0.843, ['D Other useful commands'], '13'],
      [0.8857, ['E.7 How to create an archiv-', 'able pdf?'], '18'],
    ]);
    lines.push(lineBlock('1', { readingOrder: lines.length, x: 0.49, y: 0.95, width: 0.01 }));
    expect(groupBlocksIntoParagraphs(lines).map((b) => [b.kind, b.text])).toEqual([
      ['heading', 'Contents'],
      ['table', '1 Introduction 2\n2 Requirements and installation 2\n2.1 The problem of the logo 3\nB PhD thesis example 11'],
      ['table', 'C Laurea (Magistrale) thesis example 12\nD Other useful commands 13\nE.7 How to create an archivable pdf? 18'],
    ]);
  });

  test('an index in two columns is one table, an entry and the pages carried on from it a row', () => {
    const column = (x: number, firstOrder: number, texts: string[]) =>
      pageLines(0, texts.map((text) => ({ text, x, width: 0.38 })), { top: 0.3, firstOrder });
    const left = column(0.1, 2, [
      'Symbols',
      '\\& . . . . . . . . . . . . . . . . 365',
      '\\\\ . . . . . . . . . 468, 469, 470,',
      '472, 473, 502',
      'A',
      '\\abstract . . . . . . . . . . 7, 27, 550',
      'box commands:',
      // The pages set apart from their leaders, and a name too long for any.
      '\\box_if_exist:NTF . . . . . . . .',
      '255, 430',
      '\\authorshipDeclaration 8, 601',
    ]);
    const page = [
      lineBlock('Index', { kind: 'heading', y: 0.2, height: 0.03, width: 0.2 }),
      lineBlock('The italic numbers denote the pages where the corresponding entry is described.', { readingOrder: 1, y: 0.25 }),
      ...left,
      ...column(0.52, 2 + left.length, ['C', '\\caption . . . . . . . . . . . . 6', '\\centering . . . . . . 453, 456']),
    ];
    expect(groupBlocksIntoParagraphs(page).map((b) => [b.kind, b.text])).toEqual([
      ['heading', 'Index'],
      ['paragraph', 'The italic numbers denote the pages where the corresponding entry is described.'],
      [
        'table',
        [
          'Symbols',
          '\\& 365',
          '\\\\ 468, 469, 470, 472, 473, 502',
          'A',
          '\\abstract 7, 27, 550',
          'box commands:',
          '\\box_if_exist:NTF 255, 430',
          '\\authorshipDeclaration 8, 601',
          'C',
          '\\caption 6',
          '\\centering 453, 456',
        ].join('\n'),
      ],
    ]);
  });

  test('page numbers standing right of every title and its leaders stay with their entries', () => {
    // The leaders stop short of the numbers on every row: the numbers stand outside the page's
    // lines of words, as a margin's numbers do, and are still the entries' own; so is the number
    // of a chapter's entry set without leaders.
    const entry = (title: string, page: string, row: number) => [
      lineBlock(title, { readingOrder: 2 * row + 1, y: 0.3 + 0.03 * row, width: title.includes('. .') ? 0.6 : 0.2 }),
      lineBlock(page, { readingOrder: 2 * row + 2, x: 0.8, y: 0.3 + 0.03 * row, width: 0.01 }),
    ];
    const page = [
      lineBlock('Contents', { kind: 'heading', y: 0.2, height: 0.03, width: 0.2 }),
      ...entry('Change History', '1', 0),
      ...entry('1 Introduction', '2', 1),
      ...entry('1.1 State of Research . . . . . . . . . . . .', '2', 2),
      ...entry('1.2 Questions . . . . . . . . . . . .', '3', 3),
      ...entry('2 Methods', '4', 4),
      ...entry('2.1 Tips . . . . . . . . . . . .', '4', 5),
      ...entry('References . . . . . . . . . . . .', '5', 6),
    ];
    expect(groupBlocksIntoParagraphs(page).map((b) => [b.kind, b.text])).toEqual([
      ['heading', 'Contents'],
      ['table', 'Change History 1\n1 Introduction 2\n1.1 State of Research 2\n1.2 Questions 3\n2 Methods 4\n2.1 Tips 4\nReferences 5'],
    ]);
  });

  test('leader dots and lone marks make no paragraph; a listing keeps its closing brace', () => {
    const page = pageLines(0, [
      { text: 'A sentence that stands above a diagram of dots.', width: 0.4 },
      { text: '. . .', gapBefore: 0.03, width: 0.05 },
      { text: '˙˙˙ ,', gapBefore: 0.03, width: 0.05 },
      { text: '}', kind: 'table', gapBefore: 0.03, width: 0.01 },
    ]);
    expect(texts(groupBlocksIntoParagraphs(page))).toEqual(['A sentence that stands above a diagram of dots.', '}']);
  });

  test('labels beside one another on a row stay apart; a line close beside the one before it joins it', () => {
    const row = (parts: Array<[string, number, number]>) =>
      parts.map(([text, x, width], readingOrder) => lineBlock(text, { x, width, y: 0.3, readingOrder }));
    expect(texts(groupBlocksIntoParagraphs(row([['DETAIL 1 NORTH WALL', 0.1, 0.17], ['DETAIL 2 NORTH WALL', 0.39, 0.17], ['DETAIL 3 NORTH WALL', 0.67, 0.17]])))).toEqual([
      'DETAIL 1 NORTH WALL',
      'DETAIL 2 NORTH WALL',
      'DETAIL 3 NORTH WALL',
    ]);
    expect(texts(groupBlocksIntoParagraphs(row([['The pressure rises as', 0.1, 0.3], ['the heart contracts', 0.41, 0.3]])))).toEqual([
      'The pressure rises as the heart contracts',
    ]);
  });

  describe('the terms of a description list, set apart left of their items', () => {
    // Lines as [text, x, y, width], in reading order: a term and, well right of it on its row, its text.
    const lines = (specs: Array<[string, number, number, number]>) =>
      specs.map(([text, x, y, width], readingOrder) => lineBlock(text, { x, y, width, readingOrder }));
    test.each<[string, Array<[string, number, number, number]>, string[]]>([
      [
        'a term whose text runs on under itself opens its item',
        [
          ['Bei Klassenoptionen handelt es sich um Optionen.', 0.1, 0.2, 0.6],
          ['/ Setupoption', 0.1, 0.25, 0.1],
          ['Die Klasse stellt das Makro bereit,', 0.28, 0.25, 0.6],
          ['welchem die Setupoptionen übergeben werden.', 0.28, 0.2643, 0.5],
        ],
        ['Bei Klassenoptionen handelt es sich um Optionen.', '/ Setupoption Die Klasse stellt das Makro bereit, welchem die Setupoptionen übergeben werden.'],
      ],
      [
        'items of one line each, their terms and texts lined up, stay items',
        [
          ['nty', 0.2, 0.3, 0.03],
          ['(default) Sort by name, title, year', 0.32, 0.3, 0.27],
          ['nyt', 0.2, 0.33, 0.03],
          ['Sort by name, year, title', 0.32, 0.33, 0.19],
        ],
        ['nty (default) Sort by name, title, year', 'nyt Sort by name, year, title'],
      ],
      [
        'a line back at the term’s edge opens the next item, its term read into it',
        [
          ['microtype', 0.1, 0.3, 0.08],
          ['Verbesserungen des Schriftsatzes durch Änderungen der Abstände', 0.24, 0.3, 0.6],
          ['zwischen einzelnen Buchstaben und Wörtern', 0.24, 0.3143, 0.4],
          ['setspace Umschaltung zwischen einzeilig und anderthalbzeilig', 0.1, 0.3343, 0.6],
        ],
        ['microtype Verbesserungen des Schriftsatzes durch Änderungen der Abstände zwischen einzelnen Buchstaben und Wörtern', 'setspace Umschaltung zwischen einzeilig und anderthalbzeilig'],
      ],
      [
        'labels of a drawing on one row stay apart',
        [
          ['Border', 0.2, 0.3, 0.08],
          ['Hole (Clockwise)', 0.32, 0.3, 0.15],
          ['A sentence set well under the drawing.', 0.1, 0.4, 0.4],
        ],
        ['Border', 'Hole (Clockwise)', 'A sentence set well under the drawing.'],
      ],
    ])('%s', (_, specs, expected) => {
      expect(texts(groupBlocksIntoParagraphs(lines(specs)))).toEqual(expected);
    });
  });

  test('drops running heads and folios but keeps a line at y 0.06', () => {
    const blocks = [
      lineBlock('x'.repeat(60), { y: 0.05, readingOrder: 0 }),
      lineBlock('A kept line at y 0.06 that is long enough.', { y: 0.06, readingOrder: 1, width: 0.8 }),
      lineBlock('217', { y: 0.95, readingOrder: 2, width: 0.03 }),
    ];
    expect(texts(groupBlocksIntoParagraphs(blocks))).toEqual(['A kept line at y 0.06 that is long enough.']);
  });

  describe('a detached top line', () => {
    const body = (top: string, options: Record<string, unknown> = {}) => [
      lineBlock(top, { y: 0.07, width: 0.4, ...options }),
      ...pageLines(0, BODY, { top: 0.12, firstOrder: 1 }),
    ];
    test.each([
      ['a short unfinished line far above the text', 'Journal of Things, volume 4', {}, false],
      ['a line that ends a sentence', 'This line ends a sentence.', {}, true],
      ['a line that ends with et al.', 'Smith J, Jones K, et al.', {}, false],
      ['a heading', 'Journal of Things', { kind: 'heading' }, true],
      ['a line as wide as the text', 'Journal of Things, volume 4', { width: 0.8 }, true],
      ['a line taller than 1.05 × the median', 'Journal of Things, volume 4', { height: 0.02 }, true],
      ['a line that carries on a sentence in lower case', 'and the rest of its sentence', {}, true],
      ['a line that ends with a comma', 'Sixty years ago, in Vienna,', {}, true],
    ])('%s: kept %s', (_, text, options, kept) => {
      const result = texts(groupBlocksIntoParagraphs(body(text, options)));
      expect(result.includes(text)).toBe(kept);
    });

    // Read with the page before, the page has had its running heads told by its neighbours.
    test.each([
      ['in the text’s type is the page’s first paragraph', {}, true],
      ['set smaller than the text stays a head', { height: 0.009 }, false],
    ])('read with the page before, a line %s', (_, options, kept) => {
      const top = 'Work in a non-Roman alphabet';
      const before = pageLines(0, [...BODY, { text: 'A page ends.', width: 0.2 }], { top: 0.12 });
      const page = [lineBlock(top, { pageIndex: 1, y: 0.07, width: 0.4, ...options }), ...pageLines(1, BODY, { top: 0.12, firstOrder: 1 })];
      expect(texts(groupBlocksIntoParagraphs(page)).includes(top)).toBe(false);
      expect(texts(groupBlocksIntoParagraphs([...before, ...page], 1))).toEqual(kept ? [top, BODY.join(' ')] : [BODY.join(' ')]);
    });

    test('a line that opens a sentence running on through the display under it is kept in its paragraph', () => {
      const line = (readingOrder: number, text: string, x: number, y: number, width: number) =>
        lineBlock(text, { readingOrder, x, y, width, height: 0.0133 });
      const blocks = [
        line(0, 'The numbered equation', 0.144, 0.07, 0.2),
        line(1, 'u − ∆u + u5 = 0 in R3 × [0, ∞[ . (2-1)', 0.35, 0.11, 0.3),
        line(2, 'is automatically numbered as equation 2-1.', 0.144, 0.14, 0.4),
        line(3, 'You can create numbered, bulleted, and description lists using the tag popup at the', 0.144, 0.17, 0.712),
        line(4, 'bottom left of the screen, as the next section shows with an example of each kind.', 0.144, 0.185, 0.712),
      ];
      expect(texts(groupBlocksIntoParagraphs(blocks))[0]).toBe(
        'The numbered equation u − ∆u + u5 = 0 in R3 × [0, ∞[ . (2-1) is automatically numbered as equation 2-1.',
      );
    });
  });

  test('a full-width heading that runs on in lower case becomes a paragraph', () => {
    const blocks = [
      lineBlock('RESULTS OF THE FIRST TRIAL IN THE', { kind: 'heading', readingOrder: 0 }),
      ...pageLines(0, ['whole group were reported as expected.'], { top: 0.1 + 0.0143, firstOrder: 1 }),
    ];
    const [paragraph, ...rest] = groupBlocksIntoParagraphs(blocks);
    expect(rest).toEqual([]);
    expect(paragraph.kind).toBe('paragraph');
    expect(paragraph.text).toBe('RESULTS OF THE FIRST TRIAL IN THE whole group were reported as expected.');
  });

  test.each([
    ['a wide vertical gap', [BODY[0], { text: BODY[1], gapBefore: 0.01 }]],
    ['a short line that ends a sentence', [{ text: 'A short line.', width: 0.5 }, BODY[1]]],
    ['a jump upwards to a new column', [BODY[0], { text: BODY[1], y: 0.07 }]],
    ['a bullet', ['By the end of this section, you will be able to:', '• Understand the importance of Wundt']],
  ])('breaks at %s', (_, specs) => {
    expect(groupBlocksIntoParagraphs(pageLines(0, specs))).toHaveLength(2);
  });

  test('a page of fewer than 4 blocks measures its short lines against the document edge', () => {
    const full = pageLines(0, [...BODY, ...BODY, { text: 'Closing heading', kind: 'heading' }]);
    const shortPage = pageLines(1, [
      { text: 'Ends a sentence.', width: 0.6 },
      { text: 'Next sentence starts.', width: 0.6 },
    ]);
    // Own right edge 0.7 would not break; the document's 0.9 does.
    expect(texts(groupBlocksIntoParagraphs([...full, ...shortPage])).slice(-2)).toEqual([
      'Ends a sentence.',
      'Next sentence starts.',
    ]);
  });

  describe('across a page break', () => {
    test('a sentence becomes one paragraph of the first page with that page’s rectangle', () => {
      const first = pageLines(
        0,
        [...BODY, { text: 'the sentence that crosses the page break keeps on', gapBefore: 0.02 }],
        { top: 0.8 },
      );
      const second = pageLines(1, ['going on the next page and ends.', 'Another paragraph.'], { top: 0.1 });
      second[1] = lineBlock('Another paragraph starts here.', { pageIndex: 1, readingOrder: 1, y: 0.2 });
      const result = groupBlocksIntoParagraphs([...second, ...first]);
      expect(result.map((b) => [b.pageIndex, b.readingOrder])).toEqual([[0, 0], [0, 1], [1, 0]]);
      expect(result[1].text).toBe('the sentence that crosses the page break keeps on going on the next page and ends.');
      expect(result[1].rect.y).toBeCloseTo(0.8 + 3 * 0.0143 + 0.02, 9);
      expect(result[1].rect.height).toBeCloseTo(LINE_HEIGHT, 9);
    });

    test.each([
      ['starts at the margin', 0.1, 1],
      ['is indented', 0.13, 2],
    ])('a full stop at the right margin continues when the next page %s', (_, x, count) => {
      const first = pageLines(0, [...BODY, 'and this line ends at the right margin of the page.'], { top: 0.8 });
      const second = pageLines(1, [
        { text: 'The next page starts here', x },
        'with more lines of text',
        'set at the margin',
        'of the page.',
      ]);
      expect(groupBlocksIntoParagraphs([...first, ...second])).toHaveLength(count);
    });

    test('a paragraph of the page read alone runs on past the next page\u2019s notes onto the page after', () => {
      const first = pageLines(0, [...BODY, { text: 'the sentence that crosses the page break keeps on', gapBefore: 0.02 }], {
        top: 0.8,
      });
      const second = pageLines(1, [
        'going on over the whole of the next page and still',
        { text: '1 A note at the foot of the next page.', kind: 'footnote', y: 0.9 },
      ]);
      const third = pageLines(2, ['on to the third page where it ends.', { text: 'Another paragraph starts here.', gapBefore: 0.03 }]);
      expect(texts(groupBlocksIntoParagraphs([...first, ...second, ...third], 0))).toEqual([
        BODY.join(' '),
        'the sentence that crosses the page break keeps on going on over the whole of the next page and still on to the third page where it ends.',
      ]);
    });

    test.each([
      ['an indented paragraph', 'Psychology is a relatively young science with', 0.13, false],
      ['a display line set in from the margin', 'variable = initial value + increment', 0.3, false],
      ['a line at the margin', 'and the science grew quickly after that, with', 0.1, true],
    ])('a short line at a page’s foot, then %s on the next page', (_, text, x, runsOn) => {
      const first = pageLines(0, [...BODY, { text: '• Understand how the cognitive revolution shifted', gapBefore: 0.02 }, { text: 'the focus back to the mind', x: 0.12, width: 0.3 }], {
        top: 0.8,
      });
      const second = pageLines(1, [{ text, x, width: 0.6 }, 'its experimental roots in the nineteenth century', 'and it grew quickly after that.']);
      const item = '• Understand how the cognitive revolution shifted the focus back to the mind';
      expect(texts(groupBlocksIntoParagraphs([...first, ...second], 0)).at(-1)).toBe(runsOn ? `${item} ${text} ${second.slice(1).map((line) => line.text).join(' ')}` : item);
    });

    test.each([
      ['a Chinese numeral’s section', '三、计算题（共 6 小题，每小题 8 分，共 48 分）', false],
      ['a line that opens with no mark', '计算题，每小题 8 分，共 48 分', true],
    ])('an unfinished line across a page’s foot, then %s at the top of the next', (_, text, runsOn) => {
      const option = '(C) 选项三的公式 f (x) dx = f (x)';
      const first = pageLines(0, [...BODY, { text: option, gapBefore: 0.02 }], { top: 0.8 });
      const second = pageLines(1, [{ text, width: 0.4 }, '1. 从正态总体中抽出样本容量为 16 的样本，算得其平均数为 3160，标准差为 100。']);
      expect(texts(groupBlocksIntoParagraphs([...first, ...second], 0)).at(-1)).toBe(runsOn ? `${option} ${text}` : option);
    });

    describe('numbered examples and items at the top of the next page, after a line leading into them', () => {
      const lead = 'Numbered examples are set with the example environment (for single-line examples):';
      const first = pageLines(0, [...BODY, { text: lead, gapBefore: 0.02 }], { top: 0.8 });
      // A label alone on its line, its text beside it, as the line reader parts them at the gap.
      const labelled = (label: string, text: string, y: number, order: number) => [
        lineBlock(label, { pageIndex: 1, readingOrder: order, y, width: 0.023 }),
        lineBlock(text, { pageIndex: 1, readingOrder: order + 1, y, x: 0.149, width: 0.3 }),
      ];
      test.each([
        [
          'examples whose labels stand apart from their text, the first of two paragraphs',
          [...labelled('(1)', 'This is a multi-line example', 0.12, 0), lineBlock('It might consist of several paragraphs', { pageIndex: 1, readingOrder: 2, y: 0.147, x: 0.149, width: 0.3 }), ...labelled('(2)', 'This is a single-line example', 0.184, 3)],
          [lead, '(1) This is a multi-line example', 'It might consist of several paragraphs', '(2) This is a single-line example'],
        ],
        [
          'a numbered item with its text on its line',
          pageLines(1, [{ text: '1. Open the file and read its first line', width: 0.5 }]),
          [lead, '1. Open the file and read its first line'],
        ],
      ])('%s', (_, second, expected) => {
        expect(texts(groupBlocksIntoParagraphs([...first, ...second])).slice(1)).toEqual(expected);
      });
    });

    test('a paragraph read with the next page runs on past the labels and caption of a figure there', () => {
      const first = pageLines(0, [...BODY, { text: 'the sentence that crosses the page break keeps on', gapBefore: 0.02 }], { top: 0.8 });
      const second = pageLines(1, [
        'going on at the top of the next page, where its purpose was',
        { text: 'adaptation', x: 0.45, width: 0.08, gapBefore: 0.08 },
        { text: 'mind', x: 0.3, width: 0.04 },
        { text: 'environment', x: 0.6, width: 0.1, y: 0.1 + 0.0143 + 0.08 + 0.0143 },
        { text: 'Figure 1.1: What a mental activity does for an organism.', kind: 'caption', gapBefore: 0.04 },
        { text: 'to study the function of behavior in the world.', gapBefore: 0.06 },
      ]);
      expect(texts(groupBlocksIntoParagraphs([...first, ...second], 0))).toEqual([
        BODY.join(' '),
        'the sentence that crosses the page break keeps on going on at the top of the next page, where its purpose was to study the function of behavior in the world.',
      ]);
    });

    describe('a paragraph read with the next page, at whose top a figure has labels set as headings', () => {
      const ending = 'the sentence that crosses the page break needs no intermediate';
      const figure: Parameters<typeof pageLines>[1] = [
        { text: 'Border (Counter Clockwise)', kind: 'heading', x: 0.3, width: 0.2 },
        { text: 'Hole (Clockwise)', kind: 'heading', x: 0.55, width: 0.12, gapBefore: 0.03 },
        { text: 'Counter Clockwise Triangle', kind: 'heading', x: 0.4, width: 0.2, gapBefore: 0.03 },
        { text: 'Figure 1.1: Boundary edges.', kind: 'caption', gapBefore: 0.04, width: 0.3 },
      ];
      const table: Parameters<typeof pageLines>[1] = [
        { text: 'Table 1.1: Statistics for the time taken to merge various models', kind: 'caption', gapBefore: 0.04 },
        { text: 'Model Scans Time', kind: 'table', gapBefore: 0.02, width: 0.3 },
        { text: 'Drill 14 159', kind: 'table', width: 0.3 },
        { text: 'Notes on the statistics above.', kind: 'footnote', gapBefore: 0.02, width: 0.3 },
      ];
      test.each([
        ['runs on in lower case past it and a table under it', table, 'representation. Hence, they are faster and need less memory.', true],
        ['stays apart from a line that opens afresh under it', [], 'TABLE 2. A wide table set across the page.', false],
      ])('%s', (_, floats, text, runsOn) => {
        const first = pageLines(0, [...BODY, { text: ending, gapBefore: 0.02 }], { top: 0.8 });
        const second = pageLines(1, [...figure, ...floats, { text, gapBefore: 0.06 }]);
        expect(texts(groupBlocksIntoParagraphs([...first, ...second], 0)).slice(1, 2)).toEqual([runsOn ? `${ending} ${text}` : ending]);
      });
    });

    test.each([
      ['a mark', '∗ Serbian option [serbianc], for both engines, uses cyrillic.'],
      ['a letter', 'a The z parameter of these positions is a quarter.'],
    ])('a paragraph read with the next page runs on past a table there and the note under it opened by %s', (_, note) => {
      const ending = 'If a language option is called for which there is no';
      const first = pageLines(0, [...BODY, { text: ending, gapBefore: 0.02 }], { top: 0.8 });
      const second = pageLines(1, [
        { text: 'TABLE 1: Languages and the options that call them.', kind: 'caption' },
        { text: 'Language Option pdfLaTeX', kind: 'table', gapBefore: 0.01, width: 0.4 },
        { text: 'Serbian serbianc∗ X', kind: 'table', width: 0.4 },
        { text: note, x: 0.12, width: 0.6, height: 0.011 },
        { text: 'file, an error will result. Such languages may still have an .ini file.', gapBefore: 0.03 },
      ]);
      const read = texts(groupBlocksIntoParagraphs([...first, ...second], 1));
      expect(read).toContain(note);
      expect(read).not.toContain(second[4].text);
      expect(texts(groupBlocksIntoParagraphs([...first, ...second], 0))[1]).toBe(`${ending} ${second[4].text}`);
    });

    test.each([
      ['the next entry, standing out over its set-in lines', 'Glomm, G., and B. Ravikumar (1992) “Public versus private investment in human', 0.1, false],
      ['the entry’s own lines, set in as its others', 'and Company, a publisher of books on economics and public finance, with', 0.12, true],
    ])('a reference set with a hanging indent at a page’s foot, then %s', (_, text, x, runsOn) => {
      const first = pageLines(0, [
        ...BODY,
        { text: 'Atkinson, A., and J. Stiglitz (1980) Lectures on Public Economics, New York:', gapBefore: 0.02 },
        { text: 'McGraw-Hill', x: 0.12, width: 0.1 },
      ], { top: 0.8 });
      const second = pageLines(1, [
        { text, x },
        { text: 'capital endogenous growth,” Journal of Political Economy 100, 813–34', x: 0.12, width: 0.7 },
      ]);
      const entry = 'Atkinson, A., and J. Stiglitz (1980) Lectures on Public Economics, New York: McGraw-Hill';
      const next = second.map((line) => line.text).join(' ');
      expect(texts(groupBlocksIntoParagraphs([...first, ...second])).slice(1)).toEqual(runsOn ? [`${entry} ${next}`] : [entry, next]);
    });

    describe('a page whose text ends early, well above the foot the text reaches', () => {
      // A story set in three columns: the first two reach the page's foot, the last ends short.
      const STORY = 'then the match went out and she was alone in the cold street';
      const column = (x: number, lines: string[], firstOrder: number, last?: { text: string; width: number }) => [
        ...lines.map((text, index) => lineBlock(text, { pageIndex: 0, readingOrder: firstOrder + index, x, y: 0.09 + index * 0.0151, width: 0.235, height: 0.013 })),
        ...(last ? [lineBlock(last.text, { pageIndex: 0, readingOrder: firstOrder + lines.length, x, y: 0.09 + lines.length * 0.0151, width: last.width, height: 0.013 })] : []),
      ];
      const story = (last: { text: string; width: number }) => [
        ...column(0.118, Array.from({ length: 40 }, () => STORY), 0),
        ...column(0.385, Array.from({ length: 40 }, () => STORY), 40),
        ...column(0.653, Array.from({ length: 15 }, () => STORY), 80, last),
      ];
      const nextPage = (text: string, y: number) => [lineBlock(text, { pageIndex: 1, x: 0.118, y, width: 0.32, height: 0.013 })];
      // A title page: a few centred lines, the next page's citation block set low on it.
      const titlePage = pageLines(0, [
        { text: 'A Master Thesis Example Document', kind: 'heading', x: 0.19, width: 0.62, height: 0.029 },
        { text: 'Stephan Lukasczyk', x: 0.42, width: 0.16, gapBefore: 0.02 },
        { text: 'Master Thesis in Computer Science', x: 0.37, width: 0.27, gapBefore: 0.03 },
        { text: 'Faculty of Examples', x: 0.43, width: 0.15 },
        { text: '10th January 2023', x: 0.43, width: 0.14, gapBefore: 0.1 },
      ], { top: 0.27 });
      const citation = pageLines(1, [
        { text: 'Stephan Lukasczyk:', x: 0.28, width: 0.16 },
        { text: 'A Master Thesis Example Document', x: 0.28, width: 0.26 },
        { text: 'Master Thesis, University of Passau, 2023.', x: 0.28, width: 0.31 },
      ], { top: 0.735 });
      test.each<[string, ContentBlock[], boolean]>([
        ['a short last column ends a sentence short of its line', [...story({ text: 'for they were with God.', width: 0.171 }), ...nextPage('This is a page containing destination', 0.087)], false],
        ['a short last column’s last line fills its line', [...story({ text: 'and the matches glowed with a light that', width: 0.235 }), ...nextPage('was brighter than the noon-day, and her', 0.087)], true],
        ['a short last column’s last line leads on with a comma', [...story({ text: 'in her arms, and they both flew,', width: 0.2 }), ...nextPage('upwards in brightness and joy far above', 0.087)], true],
        ['a title page’s last line, the next page’s text set low', [...titlePage, ...citation], false],
      ])('%s', (_, blocks, runsOn) => {
        const last = blocks.findLast((line) => line.pageIndex === 0)!.text;
        const read = texts(groupBlocksIntoParagraphs(blocks));
        const next = blocks.filter((line) => line.pageIndex === 1).map((line) => line.text).join(' ');
        expect(read.some((text) => text.endsWith(runsOn ? `${last} ${next}` : last))).toBe(true);
      });
    });

    test.each<[string, LineSpec, number, boolean]>([
      ['runs on past a note in smaller type under the page’s text, with no number of its own', 'Nam lacus libero, pretium at, lobortis vitae, ultricies et,', 0.03, true],
      ['takes no line in smaller type set close under the text for a note', 'Nam lacus libero, pretium at, lobortis vitae, ultricies et,', 0.002, false],
      ['takes no line under a display over two rows for a note', { text: 'lim g(h) = L h→0+', x: 0.3, width: 0.3, height: 0.027 }, 0.03, false],
    ])('a paragraph at a page’s foot %s', (_, last, gap, note) => {
      const first = pageLines(0, [
        'Nam dui ligula, fringilla a, euismod sodales, sollicitudin vel, wisi.',
        last,
        { text: 'Accepted for publication at the International Conference on Hacks.', height: 0.0085, width: 0.5, gapBefore: gap },
      ], { top: 0.8 });
      const second = pageLines(1, ['tellus. Donec aliquet, tortor sed accumsan bibendum.']);
      const read = groupBlocksIntoParagraphs([...first, ...second]);
      expect(read.some((b) => b.kind === 'footnote')).toBe(note);
      expect(read[0].text.endsWith('et, tellus. Donec aliquet, tortor sed accumsan bibendum.')).toBe(note);
    });

    test('a heading never joins across the break', () => {
      const first = pageLines(0, ['an unfinished line of text that'], { top: 0.85 });
      const second = [lineBlock('Chapter 4', { pageIndex: 1, kind: 'heading' })];
      expect(groupBlocksIntoParagraphs([...first, ...second])).toHaveLength(2);
    });

    test('a caption that took in the last line of its page leaves the next page\u2019s first line to that page', () => {
      const first = pageLines(0, [
        { text: 'Figure 1.4 (a) A portrait of the founder. (b) One of his books, A', kind: 'caption' },
        'General Introduction, published in 1922.',
      ], { top: 0.86 });
      const second = pageLines(1, ['His ideas were influential, and you will learn more about them', 'in later chapters.']);
      expect(groupBlocksIntoParagraphs([...first, ...second], 1).map((b) => [b.kind, b.text])).toEqual([
        ['paragraph', 'His ideas were influential, and you will learn more about them in later chapters.'],
      ]);
    });
  });

  test.each([
    ['一生之中每分', '鐘跳動約七十次。', '一生之中每分鐘跳動約七十次。'],
    ['心臟的構造', 'and its work.', '心臟的構造 and its work.'],
    ['四個腔室，', '分擔工作。', '四個腔室，分擔工作。'],
    ['treat-', 'ment of the condition.', 'treatment of the condition.'],
    ['Covid-', '19 cases were seen.', 'Covid- 19 cases were seen.'],
    ['for ex-', 'ample in the laboratory.', 'for example in the laboratory.'],
    ['a 4-', 'year course of study.', 'a 4-year course of study.'],
    ['a self-', 'propelled vehicle.', 'a self-propelled vehicle.'],
    ['the Runge-', 'Kutta method of order four.', 'the Runge-Kutta method of order four.'],
    ['an article in TUG-', 'boat on fonts.', 'an article in TUG-boat on fonts.'],
    ['the logo of META-', 'FONT and its kin.', 'the logo of META-FONT and its kin.'],
    ['OpenType Layout Fea\u2010', 'ture vert was not enabled.', 'OpenType Layout Feature vert was not enabled.'],
    ['a self\u2010', 'propelled vehicle.', 'a self\u2010propelled vehicle.'],
    ['LDL ³', '3 mmol in all patients.', 'LDL ≥ 3 mmol in all patients.'],
    ['values £', '5 mg were excluded.', 'values ≤ 5 mg were excluded.'],
    ['x³', '3 is the volume.', 'x³ 3 is the volume.'],
  ])('joins and repairs %j + %j', (a, b, expected) => {
    expect(texts(groupBlocksIntoParagraphs(pageLines(0, [a, b])))).toEqual([expected]);
  });

  describe('where no gap parts two paragraphs', () => {
    const FULL = 'whole measure of the page and carries on to the end of it.';
    test.each<[string, Parameters<typeof pageLines>[1], string[]]>([
      [
        'an indented line under a line that ends a sentence starts a paragraph',
        [BODY[0], FULL, { text: 'A new paragraph starts here', x: 0.12, width: 0.78 }, 'and carries on at the margin.'],
        [`${BODY[0]} ${FULL}`, 'A new paragraph starts here and carries on at the margin.'],
      ],
      [
        'a title in a script without capitals, on its own line over an indented paragraph, stands apart',
        [{ text: '摘要', width: 0.04 }, { text: '这是文章的摘要。我们用中文书写，描述了问题，方法和结果，', x: 0.12, width: 0.78 }, { text: '还包括了参考文献。', width: 0.2 }],
        ['摘要', '这是文章的摘要。我们用中文书写，描述了问题，方法和结果，还包括了参考文献。'],
      ],
      [
        'a title in Devanagari over an indented paragraph stands apart',
        [{ text: 'सारांश', width: 0.05 }, { text: 'यह हिंदी में लिखे गए एक लेख का सारांश है। समस्या, विधियों और परिणामों', x: 0.12, width: 0.78 }, { text: 'का वर्णन किया गया है।', width: 0.3 }],
        ['सारांश', 'यह हिंदी में लिखे गए एक लेख का सारांश है। समस्या, विधियों और परिणामों का वर्णन किया गया है।'],
      ],
      [
        'a short line whose next word would have fitted ends its paragraph',
        [{ text: 'Learning Objectives', width: 0.2 }, 'By the end of this section, you will be able to find your way.'],
        ['Learning Objectives', 'By the end of this section, you will be able to find your way.'],
      ],
      [
        'a full line runs on into a line that opens with a capital',
        ['He travelled over the whole of the country and came to', 'Paris before the winter set in.'],
        ['He travelled over the whole of the country and came to Paris before the winter set in.'],
      ],
      [
        'each bulleted item is a paragraph, its wrapped lines with it',
        [
          { text: 'The list follows:', width: 0.2 },
          { text: '• the first item of the list', width: 0.3 },
          '• the second item of the list, which is long enough that it wraps',
          { text: 'over two lines', x: 0.12, width: 0.15 },
        ],
        ['The list follows:', '• the first item of the list', '• the second item of the list, which is long enough that it wraps over two lines'],
      ],
      [
        'an item set a little apart from the sentence that ends above it starts a paragraph',
        [...BODY, { text: '\\studienkennzahl{<code>}: the code of the degree.', gapBefore: 0.005 }],
        [BODY.join(' '), '\\studienkennzahl{<code>}: the code of the degree.'],
      ],
      [
        'two examples set off a little apart, the first left trailing off, are two paragraphs',
        [
          BODY[0],
          BODY[1],
          'line, unless the reference to the figure is at the start of the sentence:',
          { text: 'Figure 1 shows a schematic view of…', x: 0.15, width: 0.45, gapBefore: 0.008 },
          { text: '…as shown in Fig. 1.', x: 0.15, width: 0.25, gapBefore: 0.005 },
        ],
        [
          `${BODY[0]} ${BODY[1]} line, unless the reference to the figure is at the start of the sentence:`,
          'Figure 1 shows a schematic view of…',
          '…as shown in Fig. 1.',
        ],
      ],
      [
        'a line set a little apart under an unfinished sentence carries it on',
        [BODY[0], BODY[1], 'line as far as the margin and past the', { text: 'formula, where it ends.', gapBefore: 0.005 }],
        [`${BODY[0]} ${BODY[1]} line as far as the margin and past the formula, where it ends.`],
      ],
      [
        'each numbered reference is a paragraph, its hanging lines with it',
        [
          '[1] K. Danziger, “The history of introspection reconsidered,” Journal of the',
          { text: 'History of the Behavioral Sciences, vol. 16, pp. 241–262, 1980.', x: 0.12, width: 0.7 },
          '[2] S. Nicolas and L. Ferrand, “Wundt’s laboratory at Leipzig in 1891,”',
          { text: 'History of Psychology, vol. 2, pp. 194–203, 1999.', x: 0.12, width: 0.5 },
          '[3] D. A. Anisi. 2003. Optimal Motion Control of a Ground Vehicle. Master’s thesis.',
          { text: 'Royal Institute of Technology, Stockholm, Sweden.', x: 0.12, width: 0.5 },
        ],
        [
          '[1] K. Danziger, “The history of introspection reconsidered,” Journal of the History of the Behavioral Sciences, vol. 16, pp. 241–262, 1980.',
          '[2] S. Nicolas and L. Ferrand, “Wundt’s laboratory at Leipzig in 1891,” History of Psychology, vol. 2, pp. 194–203, 1999.',
          '[3] D. A. Anisi. 2003. Optimal Motion Control of a Ground Vehicle. Master’s thesis. Royal Institute of Technology, Stockholm, Sweden.',
        ],
      ],
      [
        'each reference set with a hanging indent is a paragraph, those opened by a dash or a lower-case name too',
        [
          'Glomm, G., and B. Ravikumar (1992) “Public versus private investment in human',
          { text: 'capital endogenous growth and income inequality,” Journal of Political', x: 0.12, width: 0.7 },
          { text: 'Economy 100, 813–34', x: 0.12, width: 0.2 },
          '—— (1997) “Productive government expenditures and long-run growth,” Journal',
          { text: 'of Economic Dynamics and Control 21, 183–204', x: 0.12, width: 0.4 },
          'Mendoza, E. G. (1991) “Real business cycles in a small open economy,” American',
          { text: 'Economic Review 81, 717–818', x: 0.12, width: 0.27 },
          'van der Pol, M. M., and J. A. Cairns (2000) “Zero and negative time preference for',
          { text: 'health,” Health Economics 9, 171–75', x: 0.12, width: 0.3 },
        ],
        [
          'Glomm, G., and B. Ravikumar (1992) “Public versus private investment in human capital endogenous growth and income inequality,” Journal of Political Economy 100, 813–34',
          '—— (1997) “Productive government expenditures and long-run growth,” Journal of Economic Dynamics and Control 21, 183–204',
          'Mendoza, E. G. (1991) “Real business cycles in a small open economy,” American Economic Review 81, 717–818',
          'van der Pol, M. M., and J. A. Cairns (2000) “Zero and negative time preference for health,” Health Economics 9, 171–75',
        ],
      ],
      [
        'each entry opened by a lower-case name is a paragraph, whatever the last of its hung-in lines holds',
        [
          'cmap (makes the text of the document searchable and copyable for every accented',
          { text: 'letter, though it is loaded only when the document is compiled by pdflatex,', x: 0.14, width: 0.76 },
          { text: 'later)', x: 0.14, width: 0.05 },
          'hyperref (for the electronic version of the thesis, with the options it is given)',
        ],
        [
          'cmap (makes the text of the document searchable and copyable for every accented letter, though it is loaded only when the document is compiled by pdflatex, later)',
          'hyperref (for the electronic version of the thesis, with the options it is given)',
        ],
      ],
      [
        'each item of a description list set apart by a little space is a paragraph, its lines hung in by its long term',
        [
          BODY[0],
          BODY[1],
          { text: 'line of the page, and two popular options are:', width: 0.4 },
          { text: 'alphabetic (default) Prints labels similar to the traditional BibTeX style alpha.bst,', gapBefore: 0.008 },
          { text: 'for instance [Lan+15] or [LHD17]', x: 0.21, width: 0.27 },
          { text: 'numeric Uses numeric labels, such as [1] or [37]', gapBefore: 0.005, width: 0.44 },
        ],
        [
          `${BODY[0]} ${BODY[1]} line of the page, and two popular options are:`,
          'alphabetic (default) Prints labels similar to the traditional BibTeX style alpha.bst, for instance [Lan+15] or [LHD17]',
          'numeric Uses numeric labels, such as [1] or [37]',
        ],
      ],
      [
        'text running on at the margin under a formula set in by a little stays in its paragraph',
        ['The energy held by a body at rest is given by the formula', { text: 'E = mc² + pv (5)', x: 0.14, width: 0.7 }, 'where m is its mass and c the speed of light.'],
        ['The energy held by a body at rest is given by the formula E = mc² + pv (5) where m is its mass and c the speed of light.'],
      ],
      [
        'indented one-line comments on a page of short lines are paragraphs of their own, measured against its full lines',
        [
          { text: 'End of prl code.', x: 0.125, width: 0.12 },
          { text: 'Here is code specific to per.', width: 0.2 },
          { text: 'To first order, PER is the same as PRB, with superscript citations.', width: 0.48 },
          { text: 'Per Mark Doyle (2009-12-22), the default is longbibliography.', width: 0.44 },
          { text: '“Section heads are bold, centered (Roman numeral, Latin letter)”', x: 0.125, width: 0.47 },
          { text: 'Article titles do not have surrounding double-quotes!', x: 0.125, width: 0.38 },
          { text: 'End of prb code.', x: 0.125, width: 0.12 },
          { text: 'There is no code specific to prstab.', width: 0.24 },
          'If this option has been selected, we will read in the needed code from the file',
          { text: 'apsrmp.rtx.', width: 0.09 },
          'All APS journals except RMP effectively invoke the footinbib option. We rely',
          { text: 'on the RMP-specific code to override this assignment.', width: 0.4 },
        ],
        [
          'End of prl code.',
          'Here is code specific to per.',
          'To first order, PER is the same as PRB, with superscript citations.',
          'Per Mark Doyle (2009-12-22), the default is longbibliography.',
          '“Section heads are bold, centered (Roman numeral, Latin letter)”',
          'Article titles do not have surrounding double-quotes!',
          'End of prb code.',
          'There is no code specific to prstab.',
          'If this option has been selected, we will read in the needed code from the file apsrmp.rtx.',
          'All APS journals except RMP effectively invoke the footinbib option. We rely on the RMP-specific code to override this assignment.',
        ],
      ],
      [
        'numbered items after a colon are paragraphs',
        ['Read the chapter in this order, whatever your interest in it:', '1. the history of the field from its start', '2. the fields of today'],
        ['Read the chapter in this order, whatever your interest in it:', '1. the history of the field from its start', '2. the fields of today'],
      ],
    ])('%s', (_, lines, expected) => {
      expect(texts(groupBlocksIntoParagraphs(pageLines(0, lines)))).toEqual(expected);
    });

    test('the line after an indented line that was not seen to open a paragraph stays with it', () => {
      const lines = [
        { text: '\\execute@message@insert The procedure is like the one before in all', x: 0.05, width: 0.85 },
        'respects but its penalty, and at the same time we prepare the box so that',
        'these insertions can be dealt with by the handler that is called.',
        { text: 'Note: If more insertions are added to LaTeX (presumably via \\newinsert),', x: 0.12, width: 0.78 },
        'then they must be dealt with in a way entirely analogous to the notes.',
      ];
      expect(texts(groupBlocksIntoParagraphs(pageLines(0, lines))).at(-1)).toContain('(presumably via \\newinsert), then they must');
    });
  });

  describe('on a page of two columns', () => {
    const column = (x: number, specs: ReadonlyArray<string | { text: string; indent?: number; width?: number }>, firstOrder: number) =>
      pageLines(
        0,
        specs.map((spec) => {
          const { text, indent = 0, width = 0.38 } = typeof spec === 'string' ? { text: spec } : spec;
          return { text, x: x + indent, width: width - indent };
        }),
        { top: 0.3, firstOrder },
      );
    const left = column(
      0.1,
      [
        { text: 'What is creativity? What are prejudice and discrimination?', indent: 0.02 },
        'What is consciousness? The field of psychology explores',
        'questions like these. Psychology refers to the study',
        { text: 'of the mind and behaviour.', width: 0.2 },
      ],
      0,
    );
    const right = column(0.52, ['Scientists test that which is perceivable and measurable.', 'For example, the hypothesis that a bird sings because it', 'is happy is not a hypothesis that can be tested.'], 4);

    test('a line that fills its column ends no paragraph with its sentence', () => {
      expect(texts(groupBlocksIntoParagraphs([...left, ...right]))).toEqual([
        'What is creativity? What are prejudice and discrimination? What is consciousness? The field of psychology explores questions like these. Psychology refers to the study of the mind and behaviour.',
        'Scientists test that which is perceivable and measurable. For example, the hypothesis that a bird sings because it is happy is not a hypothesis that can be tested.',
      ]);
    });

    test('an indented line in the right column starts a paragraph though the paragraph before began in the left one', () => {
      const before = column(
        0.1,
        [
          { text: 'The field of psychology explores questions about the mind', indent: 0.02 },
          'and behaviour, and it asks them of people and of animals',
          'in the laboratory and in the field, day after day, over',
        ],
        0,
      );
      const after = column(
        0.52,
        ['years of patient work that no single study can replace.', { text: 'A new paragraph starts with an indent here, as', indent: 0.02 }, 'papers set it, and runs on at the margin.'],
        3,
      );
      expect(texts(groupBlocksIntoParagraphs([...before, ...after]))).toEqual([
        'The field of psychology explores questions about the mind and behaviour, and it asks them of people and of animals in the laboratory and in the field, day after day, over years of patient work that no single study can replace.',
        'A new paragraph starts with an indent here, as papers set it, and runs on at the margin.',
      ]);
    });

    test('authors set centred side by side are one paragraph each', () => {
      const author = (centre: number, lines: ReadonlyArray<[string, number]>, firstOrder: number) =>
        pageLines(
          0,
          lines.map(([text, width]) => ({ text, x: centre - width / 2, width })),
          { top: 0.15, firstOrder },
        );
      const authors = [
        ...author(0.25, [['Ada Lindqvist', 0.1], ['Department of Reading', 0.15], ['Quillmere Laboratory', 0.14], ['ada@example.org', 0.12]], 0),
        ...author(0.5, [['Tomás Okafor', 0.1], ['School of Typesetting', 0.14], ['Harbour University', 0.13], ['tomas@example.org', 0.13]], 4),
        ...author(0.75, [['Mei-Ling Chow', 0.11], ['Institute of Translation', 0.15], ['Northfield College', 0.12], ['meiling@example.org', 0.14]], 8),
      ];
      const body = [...left, ...right].map((line) => ({ ...line, readingOrder: line.readingOrder + authors.length }));
      expect(texts(groupBlocksIntoParagraphs([...authors, ...body])).slice(0, 3)).toEqual([
        'Ada Lindqvist Department of Reading Quillmere Laboratory ada@example.org',
        'Tomás Okafor School of Typesetting Harbour University tomas@example.org',
        'Mei-Ling Chow Institute of Translation Northfield College meiling@example.org',
      ]);
    });
  });

  describe('a paragraph interrupted', () => {
    test('by a figure continues below its caption', () => {
      const blocks = pageLines(0, [
        'The first half of the sentence runs to the end of its line and',
        { text: 'Figure 2. A chart of the results.', kind: 'caption', gapBefore: 0.2, width: 0.4 },
        { text: 'on below the figure, where it ends.', gapBefore: 0.05 },
      ]);
      expect(texts(groupBlocksIntoParagraphs(blocks))).toEqual([
        'The first half of the sentence runs to the end of its line and on below the figure, where it ends.',
        'Figure 2. A chart of the results.',
      ]);
    });

    test.each([
      [
        'a sentence carries on at the top of the next',
        ['The paragraph runs down the left', 'column until its foot and'],
        'carries on in the right column.',
        ['The paragraph runs down the left column until its foot and carries on in the right column.'],
      ],
      [
        'the next numbered reference opens the next on its own',
        ['[5] S. Anzaroot and A. McCallum. 2013. UMass', 'Citation Field Extraction Dataset. Retrieved from'],
        '[6] S. Anzaroot and A. Passos. 2014. Learning Soft',
        ['[5] S. Anzaroot and A. McCallum. 2013. UMass Citation Field Extraction Dataset. Retrieved from', '[6] S. Anzaroot and A. Passos. 2014. Learning Soft'],
      ],
    ])('by the foot of a column: %s', (_, leftTexts, rightText, expected) => {
      const left = pageLines(0, leftTexts.map((text) => ({ text, width: 0.38 })), { top: 0.85 });
      const right = pageLines(1, [{ text: rightText, x: 0.52, width: 0.38 }], { top: 0.1 }).map((block) => ({
        ...block,
        pageIndex: 0,
        readingOrder: 2,
      }));
      expect(texts(groupBlocksIntoParagraphs([...left, ...right]))).toEqual(expected);
    });
  });

  test.each<[string, Parameters<typeof pageLines>[1], Array<[string, string]>]>([
    [
      'a section number set apart from its title is one heading with it',
      [{ text: '3.1', width: 0.03 }, { text: 'Traces', x: 0.16, y: 0.1, width: 0.1 }, 'A trace is a path through the program that loops.'],
      [
        ['heading', '3.1 Traces'],
        ['paragraph', 'A trace is a path through the program that loops.'],
      ],
    ],
    [
      'a Roman section number set apart from its title in capitals is one heading with it',
      [{ text: 'VI.', width: 0.02 }, { text: 'CITATIONS AND REFERENCES', kind: 'heading', x: 0.13, y: 0.1, width: 0.22 }, 'A trace is a path through the program that loops.'],
      [
        ['heading', 'VI. CITATIONS AND REFERENCES'],
        ['paragraph', 'A trace is a path through the program that loops.'],
      ],
    ],
    [
      'a body line that opens with a table’s name carries on its sentence',
      ['The values of the trial are set out in the second part of', { text: 'Table 2.1 of the appendix, where they end.', kind: 'caption' }],
      [['paragraph', 'The values of the trial are set out in the second part of Table 2.1 of the appendix, where they end.']],
    ],
    [
      'a body line that opens with a figure’s name carries on its sentence on a page set double spaced',
      [
        'Each figure or table must be numbered consecutively (do not',
        { text: 'renumber each chapter unless you include chapter numbers, e.g.,', gapBefore: 0.012 },
        { text: 'Fig. 1.1, Fig. 2.1, etc.) and should have a caption.', kind: 'caption', gapBefore: 0.012 },
      ],
      [
        [
          'paragraph',
          'Each figure or table must be numbered consecutively (do not renumber each chapter unless you include chapter numbers, e.g., Fig. 1.1, Fig. 2.1, etc.) and should have a caption.',
        ],
      ],
    ],
    [
      'a caption set further off than the lines of a page set double spaced stays a caption',
      [
        'The results of the three trials are drawn in the figure below,',
        { text: 'each beside the others and each in its own colour, as the', gapBefore: 0.012 },
        { text: 'key under them tells, with their names given in', gapBefore: 0.012 },
        { text: 'Figure 4: The three trials side by side.', kind: 'caption', gapBefore: 0.03 },
      ],
      [
        ['paragraph', 'The results of the three trials are drawn in the figure below, each beside the others and each in its own colour, as the key under them tells, with their names given in'],
        ['caption', 'Figure 4: The three trials side by side.'],
      ],
    ],
    [
      'a title in body type over a sentence is a heading',
      [{ text: 'Learning Objectives', width: 0.2 }, 'By the end of this section, you will be able to:'],
      [
        ['heading', 'Learning Objectives'],
        ['paragraph', 'By the end of this section, you will be able to:'],
      ],
    ],
    [
      'a name over an address stays a paragraph',
      [
        { text: 'Institute for Clarity in Documentation', width: 0.3 },
        { text: 'Dublin, Ohio, USA', width: 0.2 },
        { text: BODY[0], gapBefore: 0.03 },
        BODY[1],
        BODY[2],
      ],
      [
        ['paragraph', 'Institute for Clarity in Documentation'],
        ['paragraph', 'Dublin, Ohio, USA'],
        ['paragraph', BODY.join(' ')],
      ],
    ],
    [
      'numbered list items taken for headings are body text',
      [
        { text: '1. Define psychology', kind: 'heading', width: 0.3 },
        { text: '2. Understand the merits of the field', kind: 'heading', width: 0.4 },
      ],
      [
        ['paragraph', '1. Define psychology'],
        ['paragraph', '2. Understand the merits of the field'],
      ],
    ],
  ])('%s', (_, lines, expected) => {
    expect(groupBlocksIntoParagraphs(pageLines(0, lines)).map((b) => [b.kind, b.text])).toEqual(expected);
  });

  describe('captions', () => {
    test('a caption that does not end a sentence absorbs the aligned line below it', () => {
      const blocks = pageLines(0, [
        { text: 'Figure 3. The pipeline of the analysis from', kind: 'caption' },
        { text: 'the raw page to the paragraph.', x: 0.13 },
        { text: 'Body text that is not aligned.', x: 0.2 },
      ]);
      const result = groupBlocksIntoParagraphs(blocks);
      expect(texts(result)).toEqual([
        'Figure 3. The pipeline of the analysis from the raw page to the paragraph.',
        'Body text that is not aligned.',
      ]);
      expect(result[0].kind).toBe('caption');
    });

    test.each([
      ['set in its type runs on', 0.0113, 'TABLE IV. A table with more columns still fits in a column. Inspect the input for this table.'],
      ['is left by text in another type', 0.0126, 'TABLE IV. A table with more columns still fits in a column.'],
    ])('a caption whose first line ends a sentence at its full width: the next line %s', (_, height, expected) => {
      const blocks = pageLines(0, [
        { text: 'TABLE IV. A table with more columns still fits in a column.', kind: 'caption', height: 0.0113 },
        { text: 'Inspect the input for this table.', width: 0.4, height },
      ]);
      expect(texts(groupBlocksIntoParagraphs(blocks))[0]).toBe(expected);
    });

    test('a short label line does not absorb the next line', () => {
      const blocks = pageLines(0, [{ text: 'Figure 3.', kind: 'caption', width: 0.1 }, BODY[0], BODY[1], BODY[2]]);
      expect(texts(groupBlocksIntoParagraphs(blocks))[0]).toBe('Figure 3.');
    });

    test('two headings in a row stay two blocks', () => {
      const blocks = pageLines(0, [
        { text: 'PART ONE', kind: 'heading' },
        { text: 'Chapter 1', kind: 'heading' },
      ]);
      expect(groupBlocksIntoParagraphs(blocks)).toHaveLength(2);
    });
  });

  const LINE = `${'word '.repeat(99)}word`; // 499 characters, no sentence end
  const SENTENCE = `${'word '.repeat(98)}ends.`; // 495 characters, ending a sentence
  test.each([
    ['after the last line before the limit that ends a sentence', [LINE, SENTENCE, LINE, LINE], [995, 999]],
    ['at the first line past the limit that ends a sentence', [LINE, LINE, SENTENCE, LINE], [1495, 499]],
    ['at twice the limit when no line ends a sentence', [LINE, LINE, LINE, LINE, LINE, LINE, LINE], [2499, 999]],
  ])('a paragraph over 1,400 characters is cut %s', (_, lines, lengths) => {
    expect(groupBlocksIntoParagraphs(pageLines(0, lines)).map((b) => b.text.length)).toEqual(lengths);
  });

  test.each([
    ['after a slash', ['[1] The manual, at http://www.example.org/docs/', 'pdfs/manual.pdf.'], 'http://www.example.org/docs/pdfs/manual.pdf.'],
    ['after its scheme', ['[2] The reference (Version 8.0). http:', '//www.example.org/reference.pdf.'], 'http://www.example.org/reference.pdf.'],
    ['after a dot', ['See the journal at http://ajt.', 'example.kr/assets/cho.pdf for more.'], 'http://ajt.example.kr/assets/cho.pdf for'],
    ['at its end, a word following', ['Found at http://www.example.org/', 'for those who ask.'], 'http://www.example.org/ for'],
    ['before its last part, alone on the line', ['[13] Accessed August 17, 2019, URL https://www.ctan.org/pkg/', 'lineno.'], 'https://www.ctan.org/pkg/lineno.'],
    ['before a last part holding a digit', ['[5] DOI 10.1115/1.4042912. URL https://doi.org/10.1115/1.', '4042912. Accessed today.'], 'https://doi.org/10.1115/1.4042912. Accessed'],
    ['at its end, a sentence following', ['[23] The Title of the Proceedings. URL http://web.mit.edu.', 'Optional.'], 'http://web.mit.edu. Optional.'],
  ])('a web address broken %s reads whole', (_, lines, expected) => {
    expect(texts(groupBlocksIntoParagraphs(pageLines(0, lines)))[0]).toContain(expected);
  });

  test('a panel label between two lines of one sentence stands alone', () => {
    const result = groupBlocksIntoParagraphs(pageLines(0, ['The first half of a sentence', '(b)', 'and its second half.']));
    expect(texts(result)).toEqual(['The first half of a sentence', '(b)', 'and its second half.']);
  });

  test('an empty group leaves a gap in the reading order', () => {
    const blocks = pageLines(0, ['First paragraph.', { text: '  ', gapBefore: 0.05 }, { text: 'Third.', gapBefore: 0.05 }]);
    expect(groupBlocksIntoParagraphs(blocks).map((b) => [b.text, b.readingOrder])).toEqual([
      ['First paragraph.', 0],
      ['Third.', 2],
    ]);
  });

  test('a page with a References line ends with that heading followed only by footnotes', () => {
    const blocks = pageLines(0, [
      'Body text of the chapter ends here.',
      { text: 'References', kind: 'heading', gapBefore: 0.02 },
      { text: 'Smith J. A study of things. 2020.', gapBefore: 0.02 },
      { text: 'Jones K. Another study. 2021.', gapBefore: 0.02 },
    ]);
    expect(groupBlocksIntoParagraphs(blocks).map((b) => b.kind)).toEqual(['paragraph', 'heading', 'footnote', 'footnote']);
  });

  test('notes at a page foot are one note per mark, each with its lines joined', () => {
    const notes = ['† The Computer Centre', 'Egham Hill', 'Tel: +44 1784 443172', '∗ This manual describes version 3.'];
    const blocks = pageLines(0, [...BODY, ...notes.map((text, index) => ({ text, kind: 'footnote' as const, gapBefore: index === 0 ? 0.03 : 0 }))]);
    expect(groupBlocksIntoParagraphs(blocks).filter((b) => b.kind === 'footnote').map((b) => b.text)).toEqual([
      '† The Computer Centre Egham Hill Tel: +44 1784 443172',
      '∗ This manual describes version 3.',
    ]);
  });

  test.each([
    [
      'a note set without a mark under a short note is a note of its own',
      [
        { text: '∗ Corresponding author: ada@example.org', width: 0.3 },
        { text: 'Documentation for the class. Version 1.19; November 7, 2020.', width: 0.55 },
      ],
      ['∗ Corresponding author: ada@example.org', 'Documentation for the class. Version 1.19; November 7, 2020.'],
    ],
    [
      'a note set without a mark under a note short of its edge by less than its first word is a note of its own',
      [
        { text: '∗ Corresponding author: ada@example.org, kate@example.gov', width: 0.65 },
        { text: 'Documentation for the class: Version 1.34, December 30, 2022.', width: 0.75 },
      ],
      ['∗ Corresponding author: ada@example.org, kate@example.gov', 'Documentation for the class: Version 1.34, December 30, 2022.'],
    ],
    [
      "an address's short lines stay in their note",
      [
        { text: '† The Computer Centre', width: 0.2 },
        { text: 'Egham Hill', width: 0.1 },
        { text: 'Tel: +44 1784 443172', width: 0.18 },
      ],
      ['† The Computer Centre Egham Hill Tel: +44 1784 443172'],
    ],
  ])('%s', (_, notes, expected) => {
    const blocks = pageLines(0, [...BODY, ...notes.map((note, index) => ({ ...note, kind: 'footnote' as const, gapBefore: index === 0 ? 0.03 : 0 }))]);
    expect(groupBlocksIntoParagraphs(blocks).filter((b) => b.kind === 'footnote').map((b) => b.text)).toEqual(expected);
  });

  const LISTED_80 = `Society for the Study of ${'x'.repeat(55)}`;

  test.each([
    ['a DOI', 'Published online. doi: 10.1000/xyz123', 'footnote'],
    ['a received date', 'Received: 3 March 2020', 'footnote'],
    ['a corresponding author', 'Corresponding author: J. Smith', 'footnote'],
    ['names run into affiliation numbers', 'Smith,1Jones,2Brown', 'footnote'],
    ['endorsing bodies', 'American Heart Association, European Society of Cardiology, World Heart Federation', 'footnote'],
    ['a list of places', 'Paris, London, Berlin', 'paragraph'],
    ['a permission note', 'Permission to make digital or hard copies of all or part of this work is granted.', 'footnote'],
    ['a copyright line', 'Copyright © 2018 Association for Computing Machinery.', 'footnote'],
    ['a copyright line opening with the sign', '© 2026 The authors. Permission to copy this paper is granted.', 'footnote'],
    ['a sentence about copyright', 'Copyright law differs from one country to the next.', 'paragraph'],
    // A listed part may run to 80 characters once the white space around it is trimmed.
    ['endorsing bodies parted by full-width marks', `Heart Association，\u3000 ${LISTED_80} \u3000；World Heart Federation`, 'footnote'],
    ['a part one character too long', `Heart Association，\u3000 ${LISTED_80}x \u3000；World Heart Federation`, 'paragraph'],
  ])('marks %s as a front-matter notice', (_, text, kind) => {
    expect(groupBlocksIntoParagraphs([lineBlock(text)])[0].kind).toBe(kind);
  });

  test('confidence is the smallest of the members', () => {
    const blocks = pageLines(0, [BODY[0], { text: BODY[1], confidence: 0.4 }]);
    expect(groupBlocksIntoParagraphs(blocks)[0].confidence).toBe(0.4);
  });
});

describe('listings', () => {
  const code = (pageIndex: number, lines: string[], options: { top: number; x?: number; firstOrder?: number }) =>
    pageLines(
      pageIndex,
      lines.map((text) => ({ text, kind: 'table' as const, x: options.x ?? 0.1, width: 0.3 })),
      options,
    );
  const note = (pageIndex: number, readingOrder: number) =>
    lineBlock('* A note at the foot of the first column.', { pageIndex, readingOrder, kind: 'footnote', y: 0.9, width: 0.35 });
  const listingsOf = (blocks: ReturnType<typeof groupBlocksIntoParagraphs>) => blocks.filter((b) => b.kind === 'table').map((b) => b.text);

  test.each([
    [
      'into the next column, past the note at the first column’s foot',
      () => [...code(0, ['a = 1', 'b = 2'], { top: 0.8 }), note(0, 2), ...code(0, ['c = 3', 'd = 4'], { top: 0.1, x: 0.55, firstOrder: 3 })],
    ],
    ['on to the next page', () => [...code(0, ['a = 1', 'b = 2'], { top: 0.85 }), ...code(1, ['c = 3', 'd = 4'], { top: 0.1 })]],
    [
      'on to the next page, past the note at the first page’s foot and a figure set at the next page’s top',
      () => [
        ...code(0, ['a = 1', 'b = 2'], { top: 0.8 }),
        note(0, 2),
        ...pageLines(1, [{ text: 'baselines', x: 0.3, width: 0.08 }, { text: 'next page', x: 0.5, width: 0.08, y: 0.2 }]),
        lineBlock('Fig. 1. The road from a page’s text items to its paragraphs.', { pageIndex: 1, readingOrder: 2, kind: 'caption', y: 0.28, width: 0.5 }),
        ...code(1, ['c = 3', 'd = 4'], { top: 0.34, firstOrder: 3 }),
      ],
    ],
  ])('a listing runs on %s and stays one listing', (_, blocks) => {
    expect(listingsOf(groupBlocksIntoParagraphs(blocks()))).toEqual(['a = 1\nb = 2\nc = 3\nd = 4']);
  });

  test.each([
    ['prose', [lineBlock('Prose stands between the two listings.', { pageIndex: 1, y: 0.1 })]],
    ['the caption of a listing', [lineBlock('Listing 2. Another function.', { pageIndex: 1, kind: 'caption', y: 0.1, width: 0.4 })]],
  ])('a listing after %s at the next page’s top is a listing of its own', (_, between) => {
    const blocks = [...code(0, ['a = 1'], { top: 0.85 }), ...between, ...code(1, ['c = 3'], { top: 0.2, firstOrder: 1 })];
    expect(listingsOf(groupBlocksIntoParagraphs(blocks))).toEqual(['a = 1', 'c = 3']);
  });

  test('a listing under a figure below another listing in the same column is a listing of its own', () => {
    const blocks = [
      ...code(0, ['a = 1'], { top: 0.2 }),
      lineBlock('Figure 2. A drawing between two listings.', { readingOrder: 1, kind: 'caption', y: 0.5, width: 0.4 }),
      ...code(0, ['c = 3'], { top: 0.6, firstOrder: 2 }),
    ];
    expect(listingsOf(groupBlocksIntoParagraphs(blocks))).toEqual(['a = 1', 'c = 3']);
  });

  test.each([
    ['an example’s title at the next page’s top opens afresh after the listing before it', 'With \\InsertList', ['With \\InsertItem (seed = 3)', 'With \\InsertList']],
    ['a sentence carries on in lower case past the listing it leads into', 'where the value is set.', ['With \\InsertItem (seed = 3) where the value is set.']],
    [
      'a note opened by a command’s name at the next page’s top opens afresh after the listing before it',
      '\\lhd and its relatives look like',
      ['With \\InsertItem (seed = 3)', '\\lhd and its relatives look like'],
    ],
  ])('%s', (_, after, expected) => {
    const blocks = [
      ...pageLines(0, [{ text: 'With \\InsertItem (seed = 3)', width: 0.25 }], { top: 0.8 }),
      ...code(0, ['a = 1', 'b = 2'], { top: 0.82, firstOrder: 1 }),
      ...pageLines(1, [{ text: after, width: 0.25 }]),
      ...code(1, ['c = 3'], { top: 0.12, firstOrder: 1 }),
    ];
    expect(texts(groupBlocksIntoParagraphs(blocks).filter((b) => b.kind !== 'table'))).toEqual(expected);
  });

  // Documented code: the listing runs on at the next page's top, then a macro's name stands in
  // the margin over the macro's code (or a short line of the listing stands at its own edge).
  test.each([
    ['a name set in the margin opens a listing of its own', { text: '\\gl', x: 0.2, width: 0.024 }, ['a = 1\nb = 2\nc = 3', '\\gl\nd = 4']],
    ['a one-word line at the listing’s own edge stays in it', { text: '    }', x: 0.236, width: 0.008 }, ['a = 1\nb = 2\nc = 3\n}\nd = 4']],
  ])('%s', (_, oneWord, expected) => {
    const indented = (texts: string[]) => texts.map((text) => ({ text: `    ${text}`, kind: 'table' as const, x: 0.236, width: 0.2 }));
    const blocks = [
      ...pageLines(0, indented(['a = 1', 'b = 2']), { top: 0.85 }),
      ...pageLines(1, [...indented(['c = 3']), { ...oneWord, kind: 'table', gapBefore: 0.012 }, { ...indented(['d = 4'])[0], x: 0.277 }]),
    ];
    expect(listingsOf(groupBlocksIntoParagraphs(blocks))).toEqual(expected);
  });

  // Documented code sets an item's names in the margin, opening the first line of its description.
  test.each([
    [
      'a line opened by names after a sentence’s end starts the item it names',
      [
        { text: 'Now we try to get the accents to behave nicely.', x: 0.276, width: 0.505 },
        { text: '\\dddot \\ddddot We add a kern to keep TeX from centering it. I', x: 0.187, width: 0.643 },
        { text: 'do not know if the command is needed, but it does not hurt at', x: 0.251, width: 0.579 },
        { text: 'all, so it stays in the definition of both of the accents.', x: 0.251, width: 0.5 },
      ],
      [
        'Now we try to get the accents to behave nicely.',
        '\\dddot \\ddddot We add a kern to keep TeX from centering it. I do not know if the command is needed, but it does not hurt at all, so it stays in the definition of both of the accents.',
      ],
    ],
    [
      'an indented paragraph after an item opened by names starts a paragraph of its own',
      [
        { text: '\\execute@insert The procedure is like the one before in all re-', x: 0.08, width: 0.75 },
        { text: 'spects except that its penalty arranges for the handler to deal', x: 0.251, width: 0.579 },
        { text: 'with the insertions, and so the insertions are dealt with too.', x: 0.251, width: 0.579 },
        { text: 'Note: If more insertions are added, they are dealt with alike.', x: 0.276, width: 0.55 },
      ],
      [
        '\\execute@insert The procedure is like the one before in all respects except that its penalty arranges for the handler to deal with the insertions, and so the insertions are dealt with too.',
        'Note: If more insertions are added, they are dealt with alike.',
      ],
    ],
  ])('%s', (_, lines, expected) => {
    expect(texts(groupBlocksIntoParagraphs(pageLines(0, lines)))).toEqual(expected);
  });

  // An item's note leads into its code with a colon; the next item's note, opened by its names in
  // the margin or by a command at the text's margin, follows the code, on the same page or at the
  // next page's top.
  test.each([
    ['the next item’s names set in the margin open a note of its own', 0.189],
    ['a line at the text’s margin opened by a command opens a note of its own', 0.251],
  ])('%s', (_, x) => {
    const code = (text: string) => ({ text: `  ${text}`, kind: 'table' as const, x: 0.245, width: 0.3, height: 0.011 });
    const first = pageLines(0, [
      { text: '\\maketag@@@ We change the amsmath definition:', x: 0.151, width: 0.35 },
      code('\\let\\maketag@@@@\\maketag@@@'),
      code('\\def\\maketag@@@#1{\\hbox{#1}}'),
      { text: '\\eqref We also change \\eqref, otherwise the references will be in the wrong font:', x, width: 0.59 },
      code('\\renewcommand{\\eqref}[1]{\\textup{\\ref{#1}}}'),
    ], { top: 0.76 });
    const second = pageLines(1, [
      { text: '\\tagform@@ This is the original amsmath version:', x: 0.158, width: 0.36 },
      code('\\def\\tagform@@#1{\\maketag@@@@{(#1)}}'),
      { text: 'The class was commissioned and paid for by the Corps of Engineers, En-', x: 0.251, width: 0.58, gapBefore: 0.03 },
      { text: 'gineer Research and Development Center, in Vicksburg, Mississippi.', x: 0.251, width: 0.55 },
    ]);
    const notes = texts(groupBlocksIntoParagraphs([...first, ...second]).filter((block) => block.kind !== 'table')).slice(0, -1);
    const [maketag, eqref, tagform] = [first[0], first[3], second[0]].map((line) => line.text);
    expect(notes).toEqual([maketag, eqref, tagform]);
  });

  test('a listing of 50,000 lines stays whole', () => {
    const lines = Array.from({ length: 50_000 }, (_, i) => `x${i} = ${i % 7}`);
    const blocks = lines.map((text, readingOrder) =>
      lineBlock(text, { kind: 'table', readingOrder, y: 0.06 + (readingOrder / 50_000) * 0.85, height: 0.00001 }),
    );
    expect(listingsOf(groupBlocksIntoParagraphs(blocks))).toEqual([lines.join('\n')]);
  });
});

describe('notes', () => {
  test('a footnote longer than its page is read as notes on both pages, nothing lost and nothing in the body', () => {
    const body = ['The study began in 1879 with a question about the mind.', 'Wundt measured reaction times.¹'];
    const note = (page: number, line: number) => `note ${page}-${line} continues the long remark about the laboratory`;
    const notePage = (pageIndex: number, top: number) =>
      Array.from({ length: 2_000 }, (_, line) =>
        lineBlock(note(pageIndex, line), { pageIndex, kind: 'footnote', readingOrder: 10 + line, y: top + (line / 2_000) * (0.92 - top), height: 0.0004 }),
      );
    const blocks = [...pageLines(0, body), ...notePage(0, 0.14), ...notePage(1, 0.06)];
    const read = groupBlocksIntoParagraphs(blocks);
    const notes = read.filter((block) => block.kind === 'footnote').map((block) => block.text).join(' ');
    const bodyText = read.filter((block) => block.kind !== 'footnote').map((block) => block.text).join(' ');
    for (const page of [0, 1]) for (const line of [0, 999, 1_999]) expect(notes).toContain(note(page, line));
    expect(bodyText).toBe(body.join(' '));
  });
});

describe('a page read alone, then with the page after it', () => {
  test("a sentence running on through a display at its foot reads on at the next page's top", () => {
    // The page alone cannot tell that the sentence runs on through the display; with the next
    // page it can, and its reading must not keep what the page alone made of the display.
    const line = (pageIndex: number, readingOrder: number, text: string, x: number, y: number, width: number) =>
      lineBlock(text, { pageIndex, readingOrder, x, y, width, height: 0.0133 });
    const page = [
      line(0, 0, 'Formule D’Euler: La formule d’Euler, aussi connue sous le nom d’identite d’Euler, nous', 0.144, 0.833, 0.712),
      line(0, 1, 'dit que', 0.144, 0.85, 0.056),
      line(0, 2, 'eıx = cos(x) + ı sin(x),', 0.408, 0.865, 0.182),
    ];
    const nextPage = [
      line(1, 0, 'ou ı est l’unite imaginaire, qui est la racine carree de moins un.', 0.2, 0.1, 0.5),
      line(1, 1, 'On peut etendre la formule d’Euler a une serie de termes qui convergent tous vers une', 0.144, 0.13, 0.712),
      line(1, 2, 'valeur unique, et on le montre pour chaque terme de la serie en le developpant ici.', 0.144, 0.145, 0.712),
    ];
    groupBlocksIntoParagraphs(page);
    expect(texts(groupBlocksIntoParagraphs([...page, ...nextPage]))).toEqual([
      'Formule D’Euler: La formule d’Euler, aussi connue sous le nom d’identite d’Euler, nous dit que eıx = cos(x) + ı sin(x), ou ı est l’unite imaginaire, qui est la racine carree de moins un.',
      'On peut etendre la formule d’Euler a une serie de termes qui convergent tous vers une valeur unique, et on le montre pour chaque terme de la serie en le developpant ici.',
    ]);
  });
});
