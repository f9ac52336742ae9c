import { describe, expect, test } from 'vitest';
import { deriveDocumentId } from '../../store';
import { extractScopeContentBlocks } from './contentBlocks';
import { chooseHeadingSections } from '../structure/sectionChoice';
import { openPdfBytes } from '../testing/nodePdf';
import { readPdfPages, sampleBookBytes, type PageReading } from '../testing/pageReading';
import { buildPdf, type PageSpec } from '../testing/pdfFixtures';
import { PROSE } from '../testing/pageFixtures';
import {
  cleanCjkPage,
  cleanTwoColumnPage,
  damagedItemPage,
  doubleSpacedPage,
  drawingSetPages,
  fakeBoldPage,
  mixedSizePage,
  paperFirstPage,
  rightToLeftPage,
  subscriptPage,
  textPanelPage,
  verticalCjkPage,
} from '../testing/readingFixtures';
import recorded from '../testing/fixtures/page-readings.json';

/** How each page reads as a reader sees it: its lines, its paragraphs or its triage. */

async function readOne(page: PageSpec | Promise<PageSpec>): Promise<PageReading> {
  const [reading] = await readPdfPages(await buildPdf({ pages: [await page] }), [0]);
  return reading;
}

const lines = async (page: PageSpec | Promise<PageSpec>) => ({ lines: (await readOne(page)).lines });
const paragraphs = async (page: PageSpec | Promise<PageSpec>) => {
  const { paragraphs: texts, triage } = await readOne(page);
  return { paragraphs: texts, triage };
};

async function drawingSetSections(): Promise<{ origin: string; sections: number }> {
  const pdf = await openPdfBytes(await buildPdf({ pages: drawingSetPages() }));
  try {
    const documentId = deriveDocumentId('drawings');
    const pageCount = pdf.document.numPages;
    const blocks = await extractScopeContentBlocks(pdf.document, documentId, 0, pageCount - 1);
    const { origin, sections } = chooseHeadingSections(blocks, documentId, pageCount);
    return { origin, sections: sections.length };
  } finally {
    await pdf.close();
  }
}

describe('reading real-world pages', () => {
  test.each<[string, () => Promise<unknown>, unknown]>([
    [
      'an item without a finite position is dropped, the rest of the page reads',
      () => lines(damagedItemPage()),
      { lines: ['The first line reads as usual.', 'The second line reads as usual.'] },
    ],
    [
      'subscripts and superscripts stay on their line, the margin note apart',
      () => lines(subscriptPage()),
      {
        lines: [
          'the outer loop runs over xi for each value',
          'of a different loop, and the innerj loop',
          'Margin note',
          'of the kernel counts the terms n 2 again',
          'on loops',
          'before the sum is written back to yk once',
        ],
      },
    ],
    [
      'larger punctuation and a larger word stay on their lines',
      () => lines(mixedSizePage()),
      {
        lines: [
          '日本語の文章、大きな句読点',
          'を含む行です。次の行も同じ',
          'ように組まれ、最後に終わる',
          'It is legally necessary to enter the building',
          'with a badge on every visit to the site.',
        ],
      },
    ],
    [
      'vertical writing reads as columns from the right, each from the top',
      () => lines(verticalCjkPage()),
      { lines: ['縦書きの文章は', '右から左へ読む'] },
    ],
    [
      'a right-to-left line keeps its word order and its number',
      () => lines(rightToLeftPage()),
      { lines: ['שלום עולם 2024 יפה'] },
    ],
    [
      'text drawn twice for bold reads once',
      () => lines(fakeBoldPage()),
      { lines: ['HOW BIG MEDIA', 'Every copy is drawn twice.'] },
    ],
    [
      'double-spaced prose makes paragraphs and is translated',
      () => paragraphs(doubleSpacedPage()),
      { paragraphs: [`${PROSE[0]} ${PROSE[1]}`, `${PROSE[2]} ${PROSE[3]}`], triage: 'translate' },
    ],
    [
      "a paper's first page with an abstract is translated",
      async () => (await readOne(paperFirstPage())).triage,
      'translate',
    ],
    [
      'a tinted panel of text stays text',
      async () => (await readOne(textPanelPage())).paragraphs.slice(0, 3),
      ['1 Introduction to the Heart', 'Chapter Outline', '1.1 What Is Psychology?'],
    ],
    [
      'a set of drawings with hundreds of labels gets one section per page',
      drawingSetSections,
      { origin: 'document-page', sections: 25 },
    ],
  ])('%s', async (_name, read, expected) => {
    expect(await read()).toEqual(expected);
  });
});

/** The sample opener's paragraphs with its outline panel's heading, which no longer counts as figure text. */
function withOutlineHeading(texts: readonly string[]): string[] {
  const at = texts.indexOf('1.1 What Is Psychology?');
  return [...texts.slice(0, at), 'Chapter Outline', ...texts.slice(at)];
}

describe('pages that read right before read the same', () => {
  test.each<[string, () => Promise<PageReading[]>, PageReading[]]>([
    ['a clean two-column page', async () => [await readOne(cleanTwoColumnPage())], [recorded.twoColumns]],
    ['a clean Chinese page', async () => [await readOne(cleanCjkPage())], [recorded.cjk]],
    [
      "the sample book's first pages (its opener now translated, its outline panel kept as text)",
      () => readPdfPages(sampleBookBytes(), [0, 1, 2, 3, 4, 5]),
      [{ ...recorded.sample[0], paragraphs: withOutlineHeading(recorded.sample[0].paragraphs), triage: 'translate' }, ...recorded.sample.slice(1)],
    ],
  ])('%s', async (_name, read, expected) => {
    expect(await read()).toEqual(expected);
  });
});
