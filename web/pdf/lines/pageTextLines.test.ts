import { PDFDocument, StandardFonts } from 'pdf-lib';
import { describe, expect, test } from 'vitest';
import { contentBlockSchema, deriveDocumentId } from '../../store';
import { extractPageContentBlocks } from './contentBlocks';
import { groupBlocksIntoParagraphs } from './paragraphs';
import { pageTextLines, readingFrame, type QuarterTurns } from './pageTextLines';
import { triagePageBlocks } from './pageTriage';
import { openPdfBytes } from '../testing/nodePdf';
import { cjkPage, rotatedMarginPage, rotatedPage, twoColumnPage } from '../testing/pageFixtures';
import { buildPdf, type PageSpec, type TextSpec } from '../testing/pdfFixtures';

async function linesOf(page: PageSpec) {
  const pdf = await openPdfBytes(await buildPdf({ pages: [page] }));
  try {
    return await pageTextLines(await pdf.document.getPage(1));
  } finally {
    await pdf.close();
  }
}

describe('readingFrame', () => {
  test.each([0, 1, 2, 3] as QuarterTurns[])('%d quarter turns map there and back', (turns) => {
    const frame = readingFrame(turns, 600, 800);
    const [x, y] = frame.toReading(120, 50);
    expect(frame.toPage(x, y)).toEqual([120, 50]);
    expect([frame.width, frame.height]).toEqual(turns % 2 === 0 ? [600, 800] : [800, 600]);
  });
});

describe('pageTextLines', () => {
  test('a page without text, or with blank text only, has no lines', async () => {
    expect(await linesOf({ texts: [] })).toEqual([]);
    expect(await linesOf({ texts: [{ text: '   ', x: 50, y: 100 }] })).toEqual([]);
  });

  test('reads the full-width heading, the columns above the next heading, then the columns below', async () => {
    expect((await linesOf(await twoColumnPage())).map((line) => line.text)).toEqual([
      'Part One: How the Heart Moves Blood Around the Body and Back Again',
      'Left column, line one',
      'Left column, line two',
      'Left column, line three',
      'Right column, line one',
      'Right column, line two',
      'Right column, line three',
      'Part Two: Pressure, Volume and the Regulation of the Heart Rate Today',
      'Lower left, line one',
      'Lower left, line two',
      'Lower right, line one',
      'Lower right, line two',
    ]);
  });

  test('text along the margin comes after the page’s normal text, upright in its own frame', async () => {
    const lines = await linesOf(await rotatedMarginPage());
    expect(lines.map((line) => line.text)).toEqual([
      'First line of the body text.',
      'Second line of the body text.',
      'Downloaded from the archive',
    ]);
    const margin = lines[2];
    expect(margin.framePageHeight).toBe(595);
    expect(margin.reading.right - margin.reading.left).toBeGreaterThan(margin.reading.bottom - margin.reading.top);
    expect(margin.page.bottom - margin.page.top).toBeGreaterThan(margin.page.right - margin.page.left);
    expect(margin.page.left).toBeLessThan(40);
  });

  describe('marks turned along the margin', () => {
    const body = [
      { text: 'The first line of the body text runs across the page.', x: 80, y: 120 },
      { text: 'The second line of the body text runs on below it.', x: 80, y: 134 },
      { text: 'The third line ends the body text.', x: 80, y: 148 },
    ];
    /** A character turned a quarter, one to a place down the page at x. */
    const marks = (characters: string, x: number): TextSpec[] =>
      [...characters].map((text, index) => ({ text, x, y: 600 - 200 * index, rotate: 90, size: 12, cjk: true }));
    test.each<[string, TextSpec[], string[]]>([
      ['the characters of a binding line are left unread', marks('装订线', 30), []],
      ['on both edges of the page', [...marks('装订线', 30), ...marks('装订线', 570)], []],
      ['a single turned character stays', marks('装', 30), ['装']],
      ['a turned word stays', [{ text: 'Downloaded', x: 30, y: 600, rotate: 90, size: 8 }], ['Downloaded']],
      // Turned a quarter counter-clockwise, they read from the foot of the page up.
      ['turned characters inside the text (labels of a figure) stay', marks('xy', 300).map((mark, index) => ({ ...mark, y: 118 + 28 * index })), ['y', 'x']],
    ])('%s', async (_, turned, kept) => {
      const lines = await linesOf({ texts: [...body, ...turned] });
      expect(lines.map((line) => line.text)).toEqual([...body.map((line) => line.text), ...kept]);
    });
  });

  test('a rotated page reads upright, with page boxes in the turned page', async () => {
    const lines = await linesOf(await rotatedPage());
    expect(lines.map((line) => line.text)).toEqual(['Rotated page, first line.', 'Rotated page, second line.']);
    const [first, second] = lines;
    expect(first.framePageHeight).toBe(842);
    expect(first.reading.top).toBeLessThan(second.reading.top);
    // Turned a quarter clockwise, the top of the text sits at the right of the page.
    expect(first.page.left).toBeGreaterThan(second.page.left);
    expect(first.page.left).toBeGreaterThan(700);
  });

  test('no space between two CJK fragments; a space between Latin ones', async () => {
    expect((await linesOf(cjkPage())).map((line) => line.text)).toEqual(['心臟有四個腔室。', 'Latin words']);
  });

  test('text in each of the four directions reads upright, word by word and line by line', async () => {
    const font = await (await PDFDocument.create()).embedFont(StandardFonts.Helvetica);
    const SIZE = 10;
    /**
     * Two lines of two words each, set at `degrees` counter-clockwise. The words stand 8 points
     * apart, too far for pdf.js to run them into one item and near enough to share a line.
     */
    const group = (word: string, degrees: number, x: number, y: number): TextSpec[] => {
      const angle = (degrees * Math.PI) / 180;
      // Page directions from the top-left, y downwards: along the baseline, and to the next line.
      const along = [Math.cos(angle), -Math.sin(angle)];
      const down = [Math.sin(angle), Math.cos(angle)];
      return ['one', 'two'].flatMap((ordinal, line) => {
        const start = [x + 16 * line * down[0], y + 16 * line * down[1]];
        const advance = font.widthOfTextAtSize(word, SIZE) + 8;
        return [
          { text: word, x: start[0], y: start[1], size: SIZE, rotate: degrees },
          { text: ordinal, x: start[0] + advance * along[0], y: start[1] + advance * along[1], size: SIZE, rotate: degrees },
        ];
      });
    };
    const lines = await linesOf({
      texts: [
        ...group('Upright', 0, 60, 100),
        ...group('Overturned', 180, 500, 700),
        ...group('Descending', 270, 550, 200),
        ...group('Ascending', 90, 40, 700),
      ],
    });
    expect(lines.map((line) => [line.text, line.framePageHeight])).toEqual([
      ['Upright one', 842],
      ['Upright two', 842],
      ['Overturned one', 842],
      ['Overturned two', 842],
      ['Descending one', 595],
      ['Descending two', 595],
      ['Ascending one', 595],
      ['Ascending two', 595],
    ]);
    for (const line of lines) {
      expect(line.reading.right - line.reading.left).toBeGreaterThan(line.reading.bottom - line.reading.top);
    }
  });
});

describe('pageTextLines on damaged text content', () => {
  /** A page of 595 × 842 points whose text content is exactly the given items. */
  function pageOf(items: object[]) {
    return {
      getViewport: () => ({
        width: 595,
        height: 842,
        transform: [1, 0, 0, -1, 0, 842],
      }),
      getTextContent: async () => ({ items }),
    };
  }
  const item = (str: string, x: number, y: number, extra: object = {}) => ({
    str,
    dir: 'ltr',
    transform: [10, 0, 0, 10, x, y],
    width: str.length * 5,
    height: 10,
    ...extra,
  });
  const good = [item('First line', 60, 742), item('Second line', 60, 730)];

  test.each<[string, object[]]>([
    ['NaN in the transform', [item('bad', Number.NaN, 742)]],
    ['an infinite transform', [item('bad', 60, 742, { transform: [Infinity, 0, 0, Infinity, Infinity, 742] })]],
    ['a transform of NaN only', [item('bad', 0, 0, { transform: [NaN, NaN, NaN, NaN, NaN, NaN] })]],
    ['a zero-size font', [item('bad', 60, 700, { transform: [0, 0, 0, 0, 60, 700], width: 0, height: 0 })]],
    ['an item miles wide', [item('bad', 60, 500, { width: 1e12 })]],
    ['items off the page', [item('bad', 700, 900), item('bad', -300, -40), item('bad', 590, 5, { width: 80 })]],
    ['empty strings and markers', [item('', 60, 742), { type: 'beginMarkedContent' }, { str: 42 }]],
    ['damaged vertical and right-to-left items', [item('bad', NaN, 600, { dir: 'ttb' }), item('bad', 300, 600, { dir: 'ttb', transform: [0, 0, 0, 0, 300, 600], width: 0 }), item('bad', 300, 400, { dir: 'rtl', width: Infinity })]],
  ])('reads the rest of the page past %s', async (_name, damaged) => {
    const texts = (await pageTextLines(pageOf([...damaged, ...good]))).map((line) => line.text);
    expect(texts).toEqual(expect.arrayContaining(['First line', 'Second line']));
    expect(texts.filter((text) => text !== 'bad')).toEqual(['First line', 'Second line']);
    const blocks = await extractPageContentBlocks(pageOf([...damaged, ...good]), deriveDocumentId('damaged'), 0);
    const paragraphs = groupBlocksIntoParagraphs(blocks);
    expect(triagePageBlocks(paragraphs).decision).toBeDefined();
    // Blocks are built without the schema: they must still be records it accepts unchanged.
    for (const block of [...blocks, ...paragraphs]) expect(contentBlockSchema.parse(block)).toEqual(block);
  });

  // At 55°: the sine and cosine of the slant times the type size.
  const slanted = (str: string, size: number, width: number) =>
    item(str, 140, 180, { transform: [0.57 * size, 0.82 * size, -0.82 * size, 0.57 * size, 140, 180], width, height: size });
  // At 30° down the page: a line with its letters standing upright on the slanted baseline, and a
  // word turned whole under it.
  const sheared = (str: string, size: number, width: number) =>
    item(str, 70, 300, { transform: [0.87 * size, -0.5 * size, 0, size, 70, 300], width, height: size });
  const turned = (str: string, size: number, width: number) =>
    item(str, 70, 133, { transform: [0.87 * size, -0.5 * size, 0.5 * size, 0.87 * size, 70, 133], width, height: size });
  test.each([
    ['a copyright mark set large across the page is left unread', slanted('Copyright 2010 The College', 40, 600), ['First line', 'Second line']],
    ['a small slanted label is read', slanted('peak', 10, 20), ['First line', 'Second line', 'peak']],
    ['a long line set sheared on a slant is read, apart from a word on a row it crosses', [sheared('Skewed text', 50, 300), turned('Link', 50, 100)], ['First line', 'Second line', 'Skewed text', 'Link']],
  ])('%s', async (_, text, expected) => {
    const texts = (await pageTextLines(pageOf([text, ...good].flat()))).map((line) => line.text);
    expect([...texts].sort()).toEqual([...expected].sort());
  });

  // A fleuron's or rule glyph's box stands far above the mark (here over the subtitle it is set under).
  const ornament = (str: string, extra: object = {}) => item(str, 250, 755, { transform: [40, 0, 0, 40, 250, 755], width: 90, height: 45, ...extra });
  const titleBlock = [item('NOVEL', 270, 820), item('A Document Class for the Rest of Us', 200, 790)];
  test.each([
    ['a rule of box-drawing glyphs under a title is left unread', [ornament('╌')], ['NOVEL', 'A Document Class for the Rest of Us']],
    ['a fleuron between the title and the text is left unread', [ornament('❦ ❧')], ['NOVEL', 'A Document Class for the Rest of Us']],
    ['a line of text with rule glyphs in it is read', [item('╌ Part One ╌', 250, 770)], ['NOVEL', 'A Document Class for the Rest of Us', '╌ Part One ╌']],
    ['a vertical dash between the rows of an outline is read', [item('┆', 250, 770)], ['NOVEL', 'A Document Class for the Rest of Us', '┆']],
  ])('%s', async (_, mark, expected) => {
    const texts = (await pageTextLines(pageOf([...titleBlock, ...mark, ...good]))).map((line) => line.text);
    expect(texts).toEqual([...expected, 'First line', 'Second line']);
  });

  // XeTeX's reversed E is drawn mirrored, a little below the baseline; pdf.js may give the text
  // after it in the same item.
  const mirrored = (str: string, x: number, y: number, width: number) => item(str, x, y, { transform: [-10, 0, 0, 10, x, y], width });
  test.each<[string, object[], string]>([
    [
      'carrying the rest of its line',
      [item('interface for LuaTEX and X', 133.77, 500.63, { width: 121.1 }), mirrored('E TEX.', 260.45, 498.48, 33.2)],
      'interface for LuaTEX and XE TEX.',
    ],
    [
      'alone between the pieces of its logo',
      [item('(c) With X', 139.93, 500.63, { width: 48.9 }), mirrored('E ', 194.48, 498, 12.1), item('LATEX or LuaTEX.', 193.19, 500.63, { width: 80 })],
      '(c) With XE LATEX or LuaTEX.',
    ],
  ])('a logo’s mirrored letter stays in its line, %s', async (_, logoLine, expected) => {
    const below = item('Modern engines accept Unicode input.', 133.77, 488.6);
    expect((await pageTextLines(pageOf([...logoLine, below]))).map((line) => line.text)).toEqual([expected, below.str]);
  });

  test('box-drawing glyphs of a listing are kept', async () => {
    const tree = ['src', '├── main.ts', '│', '└── lib.ts'].map((text, index) => item(text, 60, 600 - 12 * index, { fontName: 'mono' }));
    const page = { ...pageOf([...good, ...tree]), getTextContent: async () => ({ items: [...good, ...tree], styles: { mono: { fontFamily: 'monospace' } } }) };
    expect((await pageTextLines(page)).map((line) => line.text)).toEqual(['First line', 'Second line', 'src', '├── main.ts', '│', '└── lib.ts']);
  });

  test('an item whose width pdf.js could not measure keeps its line', async () => {
    const texts = (await pageTextLines(pageOf([item('First line', 60, 742, { width: NaN }), good[1]]))).map(
      (line) => line.text,
    );
    expect(texts).toEqual(['First line', 'Second line']);
  });

  test('reads a page of 100,000 items through lines, blocks, paragraphs and triage', async () => {
    const items = Array.from({ length: 100_000 }, (_, i) => item(`w${i % 10}`, 20 + (i % 50) * 11, 830 - Math.floor(i / 50) * 0.4));
    const lines = await pageTextLines(pageOf(items));
    expect(lines.length).toBeGreaterThan(0);
    const blocks = await extractPageContentBlocks(pageOf(items), deriveDocumentId('crowded'), 0);
    expect(blocks.length).toBeGreaterThan(0);
    expect(triagePageBlocks(groupBlocksIntoParagraphs(blocks)).decision).toBeDefined();
  });

  test('a page of 10,000 note marks reads through, each mark a superscript on its word', async () => {
    const height = 200 * 14 + 100;
    const items = Array.from({ length: 10_000 }, (_, i) => {
      const [x, y] = [20 + (i % 50) * 16, height - 50 - Math.floor(i / 50) * 14];
      return [item('ab', x, y), { ...item('1', x + 10.2, y + 4), transform: [5, 0, 0, 5, x + 10.2, y + 4], width: 2.5, height: 5 }];
    }).flat();
    const page = {
      getViewport: () => ({ width: 900, height, transform: [1, 0, 0, -1, 0, height] }),
      getTextContent: async () => ({ items }),
    };
    const blocks = await extractPageContentBlocks(page, deriveDocumentId('marks'), 0);
    expect(blocks[0].text.startsWith('ab¹ ab¹ ab¹')).toBe(true);
    expect(triagePageBlocks(groupBlocksIntoParagraphs(blocks)).decision).toBeDefined();
  });

  test('a listing of 50,000 lines reads through, its lines kept', async () => {
    const height = 50_000 * 12 + 100;
    const page = {
      getViewport: () => ({ width: 595, height, transform: [1, 0, 0, -1, 0, height] }),
      getTextContent: async () => ({
        items: Array.from({ length: 50_000 }, (_, i) => ({ ...item(`x${i} = ${i % 7}`, 40 + (i % 4) * 6, height - 50 - i * 12), fontName: 'mono' })),
        styles: { mono: { fontFamily: 'monospace' } },
      }),
    };
    const blocks = await extractPageContentBlocks(page, deriveDocumentId('listing'), 0);
    expect(blocks).toHaveLength(50_000);
    expect(blocks.every((block) => block.kind === 'table')).toBe(true);
    const paragraphs = groupBlocksIntoParagraphs(blocks);
    expect(paragraphs[0].text).toMatch(/^x\d+ = \d\n {1,3}x\d+ = \d\n/u);
    expect(triagePageBlocks(paragraphs).decision).toBe('source-only');
  });
});
