import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { faults, type Fault } from '../../../tools/stand-in/translationStandIn';
import { deriveDocumentId, resetReaderStore } from '../../store';
import { setCanvasFactory } from '../render/canvasFactory';
import { loadFigurePlacements } from '../figures/figurePlacements';
import { loadPageFigureImages } from '../figures/pageFigureImages';
import type { LocalPdf } from '../open/openLocalPdf';
import { loadPageLayout } from './pageLayout';
import { putRawRecord, useAnalysisServices } from '../testing/analysisServices';
import { nodeCanvasFactory } from '../testing/nodeCanvas';
import { openPdfBytes } from '../testing/nodePdf';
import { buildPaintedPdf, filledRect, type PaintedPageSpec } from '../testing/paintedPdfs';
import { PROSE } from '../testing/pageFixtures';

vi.mock('../../api/createAgentClient', () => ({ createAgentClient: vi.fn() }));

const CHART = 0;
const TEXT_ONLY = 1;

const chartPage: PaintedPageSpec = {
  paint: [filledRect(100, 200, 300, 200, 0.8)],
  texts: [
    { text: PROSE[0].slice(0, 90), x: 60, y: 120 },
    { text: 'Figure 3. Study design', x: 100, y: 420, size: 9 },
    { text: PROSE[1].slice(0, 90), x: 60, y: 470 },
  ],
};

let pdf: LocalPdf;
let services: ReturnType<typeof useAnalysisServices>;
let book = 0;
let documentId: string;

const layoutRequests = () => services.standIn.requests.filter((request) => request.endpoint === 'layout');

beforeAll(async () => {
  pdf = await openPdfBytes(await buildPaintedPdf([chartPage, { texts: [{ text: PROSE[2].slice(0, 80), x: 60, y: 120 }] }]));
});

afterAll(() => pdf.close());

beforeEach(() => {
  services = useAnalysisServices();
  setCanvasFactory(nodeCanvasFactory);
  book += 1;
  documentId = deriveDocumentId(`layout book ${book}`);
});

afterEach(() => {
  setCanvasFactory();
  resetReaderStore();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('loadPageLayout', () => {
  test('a page without figure images sends nothing and stores nothing', async () => {
    expect(await loadPageLayout(pdf.document, documentId, TEXT_ONLY)).toEqual({ pageIndex: TEXT_ONLY, figures: [] });
    expect(layoutRequests()).toEqual([]);
    expect(await (await services.store()).getPageLayout(documentId, TEXT_ONLY)).toBeUndefined();
  });

  test('a page with a figure is analysed once, with its paragraphs and bare page image, and the answer is stored', async () => {
    const pending = loadPageLayout(pdf.document, documentId, CHART);
    expect(loadPageLayout(pdf.document, documentId, CHART)).toBe(pending);
    const layout = await pending;
    const [figure] = await loadPageFigureImages(pdf.document, documentId, CHART);
    expect(layout).toEqual({
      pageIndex: CHART,
      figures: [expect.objectContaining({ figureLabel: 'Figure 3', captionBlockId: figure.captionBlockId })],
    });
    const request = layoutRequests()[0].body as { imageBase64: string; blocks: Array<{ id: string; kind: string; text: string }> };
    expect(layoutRequests()).toHaveLength(1);
    expect(request.imageBase64).toMatch(/^\/9j\//);
    expect(request.blocks).toContainEqual({ id: figure.captionBlockId, kind: 'caption', text: 'Figure 3. Study design' });
    const store = await services.store();
    await vi.waitFor(async () =>
      expect(await store.getPageLayout(documentId, CHART)).toMatchObject({ layoutVersion: 1, figures: layout.figures }),
    );
  });

  test.each([
    [1, 0],
    [2, 1],
  ])('a stored layout of version %i leads to %i request(s)', async (layoutVersion, requests) => {
    await putRawRecord('pageLayouts', { pageIndex: CHART, figures: [], documentId, layoutVersion, updatedAt: new Date().toISOString() });
    const layout = await loadPageLayout(pdf.document, documentId, CHART);
    expect(layout.figures).toHaveLength(requests);
    expect(layoutRequests()).toHaveLength(requests);
  });

  test('an answer about another page is kept under the page that was asked about', async () => {
    services.standIn.script({ endpoint: 'layout' }, faults.raw(JSON.stringify({ pageIndex: 9, figures: [] })), 1);
    expect(await loadPageLayout(pdf.document, documentId, CHART)).toEqual({ pageIndex: CHART, figures: [] });
    const store = await services.store();
    await vi.waitFor(async () => expect(await store.getPageLayout(documentId, CHART)).toMatchObject({ pageIndex: CHART }));
    expect(await store.getPageLayout(documentId, 9)).toBeUndefined();
  });

  test.each([
    ['an error status', faults.status(503)],
    ['an answer that is not a layout', faults.raw('{"figures": "none"}')],
  ] as Array<[string, Fault]>)('after %s nothing is stored and the page is analysed again later', async (_, fault) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    services.standIn.script({ endpoint: 'layout' }, fault, 1);
    expect(await loadPageLayout(pdf.document, documentId, CHART)).toEqual({ pageIndex: CHART, figures: [] });
    expect(warn).toHaveBeenCalledWith('[Reader layout] 無法取得頁面版面配置', expect.anything());
    const store = await services.store();
    expect(await store.getPageLayout(documentId, CHART)).toBeUndefined();

    expect((await loadPageLayout(pdf.document, documentId, CHART)).figures).toHaveLength(1);
    expect(layoutRequests()).toHaveLength(2);
    await vi.waitFor(async () => expect(await store.getPageLayout(documentId, CHART)).toBeDefined());
  });
});

describe('loadFigurePlacements', () => {
  test("pairs the page's figure image with its layout figure", async () => {
    const placements = await loadFigurePlacements(pdf.document, documentId, CHART);
    expect(placements).toHaveLength(1);
    expect(placements[0].figure.captionText).toBe('Figure 3. Study design');
    expect(placements[0].placement.figureLabel).toBe('Figure 3');
    expect(placements[0].figure.imageDataUrl).toMatch(/^data:image\/jpeg;base64,/);
  });
});
