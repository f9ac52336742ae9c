import { describe, expect, it } from 'vitest';
import { deriveDocumentId, type ContentBlock } from '../../store';
import { openPdfBytes } from '../testing/nodePdf';
import { buildPdf } from '../testing/pdfFixtures';
import { twoPageEssay } from '../testing/assemblyFixtures';
import { pageLines, type LineSpec } from '../testing/blockFixtures';
import { extractScopeContentBlocks } from './contentBlocks';
import { assemblePage, assemblePages } from './pageAssembly';
import { groupBlocksIntoParagraphs, MAX_PARAGRAPH_LENGTH } from './paragraphs';

const filler = ' and so the line runs on to the right margin of the page'.repeat(3);
/** A full line of 100 characters that begins with the words. */
const full = (words: string) => `${words}${filler}`.slice(0, 100);
/** Full lines of a paragraph that does not end on its page, 500 characters short of the length cap. */
const longStart = Array.from({ length: MAX_PARAGRAPH_LENGTH / 100 - 5 }, (_, index) => full(`Line ${index} of a long paragraph`));

interface Case {
  name: string;
  previous?: LineSpec[];
  lines: LineSpec[];
  next?: LineSpec[];
  /** Texts of the page's lines inside a figure. */
  inFigure?: string[];
  /** The starts of the texts shown, in order. */
  shown: string[];
  continuedFrom?: number;
}

const cases: Case[] = [
  {
    name: 'a page read without neighbours reads as it does alone',
    lines: ['A heading', { text: full('The only paragraph'), y: 0.14 }, { text: 'ends here.', width: 0.2 }],
    shown: ['A heading', 'The only paragraph'],
  },
  {
    name: 'a short last line that does not end a sentence runs on to the next page under the id of its own line',
    lines: [{ text: 'A sentence of its own.', width: 0.3 }, { text: '26', width: 0.02, y: 0.15 }],
    next: ['If you do not know the author, use the key field.'],
    shown: ['A sentence of its own.', '26 If you do not know the author'],
  },
  {
    name: 'a paragraph carried on from the page before and cut by the length cap: the part carried and the rest both shown',
    previous: longStart,
    // The line of "Carried 3" ends a sentence: the cap cuts the paragraph after it.
    lines: [
      ...Array.from({ length: 8 }, (_, index) => (index === 3 ? `${full(`Carried ${index}`).slice(0, 99)}.` : full(`Carried ${index}`))),
      { text: 'the end of it.', width: 0.2 },
    ],
    shown: ['Carried 0', 'Carried 4'],
    continuedFrom: 0,
  },
  {
    name: 'a paragraph read around a figure is one paragraph, and the figure’s labels stand where they were',
    lines: [
      'In this laboratory study (Figure',
      { text: 'loop', width: 0.05, y: 0.5 },
      { text: 'edge', width: 0.05, y: 0.515 },
      { text: '1.2), the participants were asked to read the page aloud.', width: 0.6, y: 0.1143 },
    ],
    inFigure: ['loop', 'edge'],
    shown: ['In this laboratory study (Figure 1.2), the participants', 'loop edge'],
  },
];

function line(pageIndex: number, specs: LineSpec[] | undefined): ContentBlock[] {
  return specs ? pageLines(pageIndex, specs) : [];
}

describe('a page assembled with its neighbours', () => {
  it.each(cases)('$name', ({ previous, lines, next, inFigure = [], shown, continuedFrom }) => {
    const page = line(1, lines);
    const read = assemblePage({
      pageIndex: 1,
      previous: line(0, previous),
      lines: page,
      next: line(2, next),
      figureLineIds: new Set(page.filter((block) => inFigure.includes(block.text)).map((block) => block.blockId)),
    });
    expect(read.shown.map((block, index) => block.text.slice(0, (shown[index] ?? block.text).length))).toEqual(shown);
    expect(read.continued?.fromPage).toBe(continuedFrom);
    if (read.continued) expect(read.shown[0].blockId).toBe(read.continued.blockId);
    // Whatever the reading, each paragraph the run translates has its block among those shown.
    const shownIds = read.shown.map((block) => block.blockId);
    expect(new Set(shownIds).size).toBe(shownIds.length);
    expect(read.paragraphs.filter((paragraph) => !shownIds.includes(paragraph.blockId))).toEqual([]);
    // A block that begins as a paragraph of the page read alone begins has that paragraph's id.
    const alone = groupBlocksIntoParagraphs(page);
    for (const block of read.shown) {
      const view = alone.find((paragraph) => block.text.startsWith(paragraph.text) || paragraph.text.startsWith(block.text));
      if (view) expect(block.blockId).toBe(view.blockId);
    }
  });

  it('reads the paragraph running on to the next page whole there, and marks its continuation on the next page', async () => {
    const pdf = await openPdfBytes(await buildPdf({ pages: await twoPageEssay() }));
    try {
      const documentId = deriveDocumentId('essay');
      const [first, second] = await Promise.all([0, 1].map((page) => extractScopeContentBlocks(pdf.document, documentId, page, page)));
      const pages = [
        assemblePage({ pageIndex: 0, previous: [], lines: first, next: second }),
        assemblePage({ pageIndex: 1, previous: first, lines: second, next: [] }),
      ];
      const texts = pages.map((page) => page.shown.map((block) => block.text));
      expect(texts[0]).toContain(
        'Then the oak tree on the boundary began to lean over my garden, and its roots lifted the path. Do I have the right to banish it from my property? Am I allowed to cut it down, or must I ask the owner first and wait for the answer to come?',
      );
      expect(texts[1][0]).toBe('lowed to cut it down, or must I ask the owner first and wait for the answer to come?');
      expect(pages.map((page) => page.continued)).toEqual([undefined, { blockId: pages[1].shown[0].blockId, fromPage: 0 }]);
      // The ids are those of the page read alone: translations and notes find their blocks.
      expect(pages[0].shown.map((block) => block.blockId)).toEqual(groupBlocksIntoParagraphs(first).map((block) => block.blockId));
      expect(pages[1].shown.map((block) => block.blockId)).toEqual(groupBlocksIntoParagraphs(second).map((block) => block.blockId));
      // Read as a range, the paragraph over the break comes once, whole, and every paragraph has its page's id.
      const range = assemblePages([...first, ...second], 0, 1);
      expect(range.map((block) => block.text)).toEqual([...pages[0].paragraphs, ...pages[1].paragraphs].map((block) => block.text));
      expect(range.some((block) => block.text.startsWith('lowed'))).toBe(false);
      const viewIds = new Set([...pages[0].shown, ...pages[1].shown].map((block) => block.blockId));
      expect(range.filter((block) => !viewIds.has(block.blockId))).toEqual([]);
    } finally {
      await pdf.close();
    }
  });
});

/** A line of a listing, its own text: `\step{003}%`. */
const listingLine = (index: number) => ({ text: `\\step{${String(index).padStart(3, '0')}}%`, kind: 'table' as const, width: 0.2 });
const listingLines = (from: number, count: number): LineSpec[] => Array.from({ length: count }, (_, index) => listingLine(from + index));
/** A page full of lines. */
const FULL_PAGE = 55;
/** The space added under a running head at a page's top. */
const HEAD_GAP = 0.0142;
/** Lines of prose, a sentence ending every `sentence` lines (never with 0): `Prose 007 …`. */
const proseLines = (from: number, count: number, sentence: number): LineSpec[] =>
  Array.from({ length: count }, (_, index) => {
    const text = full(`Prose ${String(from + index).padStart(3, '0')} of a long passage`);
    return sentence > 0 && (from + index) % sentence === sentence - 1 ? `${text.slice(0, 99)}.` : text;
  });
const opening = (text: string): LineSpec[] => [{ text: `${text} opens here and reads as a sentence of its own.`, width: 0.6 }];
const closing = (text: string): LineSpec[] => [{ text: `${text} follows it on the page.`, width: 0.4 }];

/** A page of a sentence of body text over lines of a note that runs on from page to page: `Note 007 …`. */
const notePage = (pageIndex: number, from: number, count: number, ends = false): LineSpec[] => [
  { text: ['The study began with a question.', 'Its answer took some years to find.', 'Others asked it again later.'][pageIndex], width: 0.5 },
  ...Array.from({ length: count }, (_, index) => ({
    text: `${full(`Note ${String(from + index).padStart(3, '0')} of a long remark`).slice(0, 90)}${ends && index === count - 1 ? '.' : ''}`,
    kind: 'footnote' as const,
    y: 0.7 + index * 0.011,
    height: 0.009,
    width: 0.7,
  })),
];

interface SpanCase {
  name: string;
  pages: LineSpec[][];
}

const spans: SpanCase[] = [
  {
    name: 'a listing over three pages',
    pages: [
      [...opening('The listing'), ...listingLines(0, 20)],
      listingLines(20, FULL_PAGE),
      [...listingLines(75, 10), ...closing('Prose')],
    ],
  },
  {
    name: 'a listing over four pages, begun at the top of the first',
    pages: [listingLines(0, FULL_PAGE), listingLines(55, FULL_PAGE), listingLines(110, FULL_PAGE), [...listingLines(165, 5), ...closing('Prose')]],
  },
  {
    name: 'a note running on over three pages',
    pages: [notePage(0, 0, 15), notePage(1, 15, 15), notePage(2, 30, 15, true)],
  },
  ...[4, 11, 0].map((sentence) => ({
    name: `a paragraph over three pages, ${sentence > 0 ? `a sentence ending every ${sentence} lines` : 'no sentence ending in it'}`,
    pages: [
      [...opening('The passage'), ...proseLines(0, 30, sentence)],
      proseLines(30, FULL_PAGE, sentence),
      [...proseLines(85, 6, sentence), { text: 'and ends here.', width: 0.2 }],
    ],
  })),
];

describe('a group of lines over more than two pages', () => {
  it.each(spans)('$name: every line is read by exactly one page, in order', ({ pages }) => {
    const lines = pages.map((specs, pageIndex) => line(pageIndex, specs));
    const at = (pageIndex: number) => lines[pageIndex] ?? [];
    // As the page run reads each page: with the pages either side, and the one before those.
    const read = lines.map((page, pageIndex) =>
      assemblePage({ pageIndex, earlier: at(pageIndex - 2), previous: at(pageIndex - 1), lines: page, next: at(pageIndex + 1) }).paragraphs,
    );
    const text = read.flat().map((paragraph) => paragraph.text).join('\n');
    const positions = lines.flat().map((block) => {
      const found = text.indexOf(block.text.trim());
      expect(found, block.text).toBeGreaterThanOrEqual(0);
      expect(text.indexOf(block.text.trim(), found + 1), block.text).toBe(-1);
      return found;
    });
    expect(positions).toEqual([...positions].sort((a, b) => a - b));
    // Read as a range, the pages give the same paragraphs.
    expect(assemblePages(lines.flat(), 0, lines.length - 1).map((block) => block.text)).toEqual(read.flat().map((block) => block.text));
  });
});

describe('a line at a page’s top that the page before takes for a running head', () => {
  it('leaves the lines the page before reads past it to that page, and shows them first on the page', () => {
    // The head repeats the one two pages up, which the page before sees and the page itself does not.
    // It stands apart from the text under it as a head does, closer than a stray line at a page's top.
    const head = (text: string): LineSpec => ({ text, y: 0.07, width: 0.3 });
    const pages = [
      pageLines(0, [head('Guide to the class ii'), { text: full('Prose 000 of the first page'), gapBefore: HEAD_GAP }, ...proseLines(1, 40, 4)]),
      line(1, [...opening('The listing'), ...listingLines(0, 50)]),
      pageLines(2, [head('Guide to the class iv'), { ...listingLine(50), gapBefore: HEAD_GAP }, ...listingLines(51, 9), ...closing('Prose')]),
    ];
    const at = (pageIndex: number) => pages[pageIndex] ?? [];
    const read = pages.map((page, pageIndex) =>
      assemblePage({ pageIndex, earlier: at(pageIndex - 2), previous: at(pageIndex - 1), lines: page, next: at(pageIndex + 1) }),
    );
    const text = read.flatMap((page) => page.paragraphs).map((paragraph) => paragraph.text).join('\n');
    for (const block of pages.flat()) {
      const found = text.indexOf(block.text.trim());
      expect(found, block.text).toBeGreaterThanOrEqual(0);
      expect(text.indexOf(block.text.trim(), found + 1), block.text).toBe(-1);
    }
    expect(read[2].continued?.fromPage).toBe(1);
    expect(read[2].shown[0].text.startsWith('\\step{050}%')).toBe(true);
  });
});

describe('a group running on into a figure at the next page’s top', () => {
  it('is read by the page of the figure where that page is kept in the source language and the page before is translated', () => {
    const pages = [
      line(0, proseLines(0, FULL_PAGE, 4)),
      line(1, [...opening('The listing'), ...listingLines(0, 30)]),
      line(2, [...listingLines(30, 12), ...closing('Prose')]),
    ];
    // The listing's lines on the last page stand in a box, read as a figure by the page and its neighbour.
    const inFigure = new Set(pages[2].filter((block) => block.kind === 'table').map((block) => block.blockId));
    const before = assemblePage({ pageIndex: 1, earlier: [], previous: pages[0], lines: pages[1], next: pages[2], figureLineIds: inFigure });
    const page = assemblePage({ pageIndex: 2, earlier: pages[0], previous: pages[1], lines: pages[2], next: [], figureLineIds: inFigure });
    const text = [...before.paragraphs, ...page.allParagraphs].map((paragraph) => paragraph.text).join('\n');
    for (const block of pages[2]) {
      const found = text.indexOf(block.text.trim());
      expect(found, block.text).toBeGreaterThanOrEqual(0);
      expect(text.indexOf(block.text.trim(), found + 1), block.text).toBe(-1);
    }
  });
});
