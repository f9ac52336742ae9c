// The reflowed page and the chapter flow read a page from the same paragraphs: every passage the
// page run translates has its place on the reflowed page, and a paragraph carried on from the
// page before is translated there, where the reflowed page says it is.
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { faults } from '../../../tools/stand-in/translationStandIn';
import { useAnalysisServices } from '../../pdf/testing/analysisServices';
import { openPdfBytes } from '../../pdf/testing/nodePdf';
import { sampleBookBytes } from '../../pdf/testing/pageReading';
import { setCanvasFactory, type LocalPdf } from '../../pdf';
import { nodeCanvasFactory } from '../../pdf/testing/nodeCanvas';
import { deriveDocumentId, type ContentBlock, type LearningResponse } from '../../store';
import { clearPageBlockCache, expandPage } from '../../translation';
import { analysisPdfPages, recognisedScanAnswer, SCANNED } from '../../translation/testing/pageRunFixtures';
import { loadReflowPage, type ReflowPageContent } from './loadReflowPage';
import { mapTranslationToBlocks } from './mapTranslationToBlocks';

vi.mock('../../api/createAgentClient', () => ({ createAgentClient: vi.fn() }));

const documentId = deriveDocumentId('sample read on both roads');
let pdf: LocalPdf;
let services: ReturnType<typeof useAnalysisServices>;

beforeAll(async () => {
  pdf = await openPdfBytes(sampleBookBytes());
});
afterAll(() => pdf.close());
beforeEach(() => {
  services = useAnalysisServices();
  clearPageBlockCache();
  setCanvasFactory(nodeCanvasFactory);
});
afterEach(() => {
  setCanvasFactory();
  vi.unstubAllGlobals();
});

function translatePage(pageIndex: number, book = pdf): Promise<LearningResponse> {
  return expandPage({ document: book.document, documentId, pageIndex, label: `第 1 章（第 ${pageIndex + 1} 頁）`, store: null }, 'translate');
}

async function reflowedPage(pageIndex: number, book = pdf): Promise<Pick<ReflowPageContent, 'blocks' | 'continued'>> {
  let shown: Pick<ReflowPageContent, 'blocks' | 'continued'> | undefined;
  await loadReflowPage(book.document, documentId, pageIndex, {
    onBlocks: (content) => (shown = content),
    onFigures: () => undefined,
    onPageBreaks: (content) => (shown = content),
  });
  return shown!;
}

const normalised = (text: string) => text.replace(/\s+/gu, ' ').trim();
const citedIds = (response: LearningResponse) => response.sections.flatMap((section) => section.evidence.map((evidence) => evidence.blockId));

describe('the sample book on the page run and on the reflowed page', () => {
  // Page 7 opens with the end of a paragraph begun on page 6; page 29 carries on a paragraph from
  // page 28 that the length cap cuts on page 29.
  test.each([7, 8, 29])('page %i: every translated passage stands at a block of the reflowed page', async (pageNumber) => {
    const pageIndex = pageNumber - 1;
    const [response, page] = await Promise.all([translatePage(pageIndex), reflowedPage(pageIndex)]);
    const shownIds = new Set(page.blocks.map((block: ContentBlock) => block.blockId));
    expect(citedIds(response).length).toBeGreaterThan(0);
    expect(citedIds(response).filter((id) => !shownIds.has(id))).toEqual([]);
    expect(mapTranslationToBlocks(response, page.blocks).unplaced).toEqual([]);
    if (!page.continued) return;
    // The carried part is translated with its paragraph on the page where it begins.
    expect(citedIds(response)).not.toContain(page.continued.blockId);
    const carried = normalised(page.blocks.find((block) => block.blockId === page.continued!.blockId)!.text);
    const before = await translatePage(page.continued.fromPage);
    const excerpts = before.sections.flatMap((section) => section.evidence.map((evidence) => normalised(evidence.excerpt)));
    expect(excerpts.some((excerpt) => excerpt.endsWith(carried))).toBe(true);
  });
});

describe('a scanned page', () => {
  test('the reflowed page reads the recognition the page run stored, and places its passages', async () => {
    const book = await openPdfBytes(await analysisPdfPages());
    try {
      services.standIn.script({ endpoint: 'ocr' }, faults.raw(recognisedScanAnswer()));
      const response = await translatePage(SCANNED, book);
      const page = await reflowedPage(SCANNED, book);
      expect(page.blocks.length).toBeGreaterThan(0);
      expect(mapTranslationToBlocks(response, page.blocks).unplaced).toEqual([]);
    } finally {
      await book.close();
    }
  });
});
