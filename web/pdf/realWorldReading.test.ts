import { describe, expect, test } from 'vitest';
import { deriveDocumentId } from '../store';
import { chaptersFromHeadings } from '../translation/testing/chaptersFromHeadings';
import { extractScopeContentBlocks } from './lines/contentBlocks';
import { groupBlocksIntoParagraphs } from './lines/paragraphs';
import { openPdfBytes } from './testing/nodePdf';
import { readPdfPages, type PageReading } from './testing/pageReading';
import { buildPdf, type PageSpec } from './testing/pdfFixtures';
import { PROSE } from './testing/pageFixtures';
import {
  deepSubscriptPage,
  drawnAccentsPage,
  ESSAY_KINDS,
  ESSAY_PARAGRAPHS,
  twoPageEssay,
  fontTablePage,
  headingAcrossGutterPage,
  labelledSectionsPage,
  largeHeadingPage,
  LISTING_TEXT,
  listingPage,
  MARGIN_BODY,
  marginNotePage,
  midPageSectionsPaper,
  narrowSpacePage,
  offsetOverprintPage,
  rightToLeftDrawnPage,
  smallTypeTablePage,
  titledTwoColumnPage,
} from './testing/assemblyFixtures';

/** Faults real books and papers showed in the text a reader gets, one row per fault. */

async function readOne(page: Promise<PageSpec>): Promise<PageReading> {
  const [reading] = await readPdfPages(await buildPdf({ pages: [await page] }), [0]);
  return reading;
}

const lines = async (page: Promise<PageSpec>) => (await readOne(page)).lines;

/** The paragraphs of every page of a book read together, as a chapter reads them, with their kinds. */
async function chapterParagraphs(pages: Promise<PageSpec[]>): Promise<{ texts: string[]; kinds: string[] }> {
  const pdf = await openPdfBytes(await buildPdf({ pages: await pages }));
  try {
    const documentId = deriveDocumentId('chapter');
    const blocks = await extractScopeContentBlocks(pdf.document, documentId, 0, pdf.document.numPages - 1);
    const paragraphs = groupBlocksIntoParagraphs(blocks);
    return { texts: paragraphs.map((block) => block.text), kinds: paragraphs.map((block) => block.kind) };
  } finally {
    await pdf.close();
  }
}

/** The chapters of a book without outline, as the reader gets them, each with its paragraphs. */
async function chapters(pages: Promise<PageSpec[]>): Promise<Record<string, string[]>> {
  const pdf = await openPdfBytes(await buildPdf({ pages: await pages }));
  try {
    const documentId = deriveDocumentId('paper');
    const paragraphs = [];
    for (let page = 0; page < pdf.document.numPages; page += 1) {
      paragraphs.push(groupBlocksIntoParagraphs(await extractScopeContentBlocks(pdf.document, documentId, page, page)));
    }
    return chaptersFromHeadings(documentId, paragraphs);
  } finally {
    await pdf.close();
  }
}

const LEFT_COLUMN = [
  'The heart has four chambers that work together',
  'to move blood through the body, and each of',
  'them has its own wall, valve and rhythm that the',
  'clinician learns to recognise at the bedside.',
];
const RIGHT_COLUMN = [
  'When the valves close in turn the sounds that',
  'they make can be heard with a stethoscope, and',
  'a trained ear can tell a healthy rhythm from one',
  'that calls for a closer look at the patient.',
];

describe('pages of real books read as a reader sees them', () => {
  test.each<[string, () => Promise<unknown>, unknown]>([
    [
      'a line drawn from the right, each word a hair lower, reads whole and in order',
      () => lines(rightToLeftDrawnPage()),
      ['The first word of this sentence is drawn last of all', 'Weight Height Pulse Pressure Volume Rate Rhythm'],
    ],
    [
      'labels and a centred title over two columns are read before the columns',
      () => lines(titledTwoColumnPage()),
      ['Preprint', 'Draft 2', 'Notes', ...LEFT_COLUMN, ...RIGHT_COLUMN],
    ],
    [
      'a margin note beside a body line stays apart from it: the reach is the page\'s own word spacing',
      () => lines(marginNotePage()),
      [MARGIN_BODY[0], 'Margin note', ...MARGIN_BODY.slice(1)],
    ],
    [
      'a label set in the margin beside a heading opens the heading, which stays a heading',
      () => chapterParagraphs(Promise.all([labelledSectionsPage()])),
      {
        texts: ['M 1 1.1 Über Lizenzkompetenz', MARGIN_BODY.join(' '), 'M 2 1.2 Churchill 1939', MARGIN_BODY.join(' ')],
        kinds: ['heading', 'paragraph', 'heading', 'paragraph'],
      },
    ],
    [
      'a paragraph set larger than a table in small type that fills most of the page is body text, not a heading per line',
      async () => {
        const { texts, kinds } = await chapterParagraphs(Promise.all([smallTypeTablePage()]));
        return kinds[texts.indexOf(MARGIN_BODY.join(' '))];
      },
      'paragraph',
    ],
    ['a narrow space item is a space', () => lines(narrowSpacePage()), ["The authority that's given here"]],
    [
      'a large heading does not join the line across the gutter',
      () => lines(headingAcrossGutterPage()),
      [
        'Results of the Second Trial',
        'The heart has four chambers that',
        'work together to move blood through',
        'the body, and each of them has its',
        'own wall, valve and rhythm that the',
        'clinician learns to recognise at the',
        'bedside.',
        ...RIGHT_COLUMN,
      ],
    ],
    [
      'deep subscripts stay on their line and the prose is translated',
      async () => {
        const { paragraphs, triage } = await readOne(deepSubscriptPage());
        return { paragraphs, triage };
      },
      {
        paragraphs: [
          'The rate of the first sample, written as ra, grows with the dose that is given in each of the rounds, while the rate rb of the second sample stays nearly flat over the whole of the study, so that the ratio of ra to the other rate tells the two apart.',
        ],
        triage: 'translate',
      },
    ],
    [
      'a prose page with a table of faces and bullets, and no figure, is translated',
      async () => (await readOne(fontTablePage())).triage,
      'translate',
    ],
    [
      'headings set larger than the body stand apart from its paragraphs',
      async () => (await readOne(largeHeadingPage())).paragraphs,
      ['Abstract', `Dynamic languages ${PROSE[0]}`, 'Background', PROSE[1]],
    ],
    [
      'a copy overprinted at an offset reads once',
      () => lines(offsetOverprintPage()),
      ['Test', 'THE LAW OF THE LAND', 'The body line stays as it is.'],
    ],
    [
      'accents drawn as glyphs of their own combine with their letters; ligatures are spelt out',
      () => lines(drawnAccentsPage()),
      ['A naïve café, a René and a mañana', 'the fine flow of office work', 'naïve stays'],
    ],
    [
      'a paragraph over a page break reads whole, its broken word joined; the note and its mark stand apart',
      () => chapterParagraphs(twoPageEssay()),
      { texts: ESSAY_PARAGRAPHS, kinds: ESSAY_KINDS },
    ],
    [
      'a listing keeps its lines and indentation without its line numbers, and is not translated',
      async () => {
        const { paragraphs, triage } = await readOne(listingPage());
        return { paragraphs, triage };
      },
      { paragraphs: [PROSE[0], LISTING_TEXT, PROSE[1]], triage: 'translate' },
    ],
    [
      'sections that begin mid-page begin at their heading, the title block above the first one a section of its own; the page before and after a heading gives its blocks to each side',
      () => chapters(midPageSectionsPaper()),
      {
        'Reading the Heart': ['Reading the Heart', 'Abstract', PROSE[0]],
        '1. Introduction': ['1. Introduction', PROSE[1], PROSE[2]],
        '2. Methods': ['2. Methods', PROSE[3], 'The methods were the same for every patient in the study.'],
        '3. Results': ['3. Results', 'Every patient in the study finished it, and none of them left early.'],
      },
    ],
  ])('%s', async (_name, read, expected) => {
    expect(await read()).toEqual(expected);
  });
});
