import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { faults } from '../../../tools/stand-in/translationStandIn';
import { createAgentApiClient } from '../../api/testing/agentFixtures';
import { createAgentClient } from '../../api';
import { deriveDocumentId, resetReaderStore, type OcrLine } from '../../store';
import { setCanvasFactory, type CanvasFactory } from '../render/canvasFactory';
import type { LocalPdf } from '../open/openLocalPdf';
import { clearPageOcrCache, ocrLinesToContentBlocks, ocrPageBlocks } from './pageOcr';
import { putRawRecord, useAnalysisServices } from '../testing/analysisServices';
import { nodeCanvasFactory } from '../testing/nodeCanvas';
import { openPdfBytes } from '../testing/nodePdf';
import { buildPaintedPdf, imageAt } from '../testing/paintedPdfs';

vi.mock('../../api/createAgentClient', () => ({ createAgentClient: vi.fn() }));

const SCANNED = 0;
const EMPTY = 1;
const LARGE_SCAN = 2;
const documentId = deriveDocumentId('scanned book');

/** JPEGs of `bytesPerPixel` × the canvas area, so that the size ladder can be followed exactly. */
function sizedJpegs(bytesPerPixel: number, sizes: string[]): CanvasFactory {
  return {
    create(width, height) {
      sizes.push(`${width}x${height}`);
      const canvas = nodeCanvasFactory.create(width, height);
      const base64Length = Math.ceil((width * height * bytesPerPixel * 4) / 3);
      return { ...canvas, toJpegDataUrl: async () => `data:image/jpeg;base64,${'A'.repeat(base64Length)}` };
    },
  };
}

let pdf: LocalPdf;
let services: ReturnType<typeof useAnalysisServices>;

const ocrRequests = () => services.standIn.requests.filter((request) => request.endpoint === 'ocr');

beforeAll(async () => {
  const scan = { images: { Scan: { width: 30, height: 40 } } };
  pdf = await openPdfBytes(
    await buildPaintedPdf([
      { ...scan, width: 612, height: 792, paint: [imageAt('Scan', 0, 0, 612, 792)] },
      { width: 612, height: 792 },
      { ...scan, width: 2000, height: 2000, paint: [imageAt('Scan', 0, 0, 2000, 2000)] },
    ]),
  );
});

afterAll(() => pdf.close());

beforeEach(() => {
  services = useAnalysisServices();
  clearPageOcrCache();
  setCanvasFactory(nodeCanvasFactory);
});

afterEach(() => {
  setCanvasFactory();
  resetReaderStore();
  vi.unstubAllGlobals();
});

describe('ocrPageBlocks', () => {
  test('a scanned page becomes recognised blocks, stored and reused without a second request', async () => {
    const blocks = await ocrPageBlocks(pdf.document, documentId, SCANNED);
    expect(blocks.map((block) => [block.text, block.source, block.confidence, block.pageIndex])).toEqual([
      ['Recognised text of page 1.', 'cloud-ocr', 0.9, SCANNED],
      [expect.stringMatching(/^The page image held \d+ characters/), 'cloud-ocr', 0.9, SCANNED],
    ]);
    expect(ocrRequests()).toHaveLength(1);
    expect(ocrRequests()[0].body).toMatchObject({ documentId, pageIndex: SCANNED, image: expect.stringMatching(/^data:image\/jpeg;base64,\/9j\//) });
    expect(ocrRequests()[0].body).not.toHaveProperty('sourceLanguage');
    const store = await services.store();
    await vi.waitFor(async () => expect(await store.getPageOcr(documentId, SCANNED)).toMatchObject({ ocrVersion: 1 }));

    clearPageOcrCache();
    expect(await ocrPageBlocks(pdf.document, documentId, SCANNED)).toEqual(blocks);
    expect(ocrRequests()).toHaveLength(1);
  });

  test('the chosen source language goes with the request; "auto" does not', async () => {
    await ocrPageBlocks(pdf.document, documentId, SCANNED, { sourceLanguage: 'de' });
    clearPageOcrCache();
    await ocrPageBlocks(pdf.document, deriveDocumentId('another scan'), SCANNED, { sourceLanguage: 'auto' });
    expect(ocrRequests().map((request) => (request.body as { sourceLanguage?: string }).sourceLanguage)).toEqual(['de', undefined]);
  });

  test('a page without text and without any image gives no blocks and sends nothing', async () => {
    expect(await ocrPageBlocks(pdf.document, documentId, EMPTY)).toEqual([]);
    expect(ocrRequests()).toEqual([]);
  });

  test('the ladder sends the first image of at most 1,500,000 bytes', async () => {
    const sizes: string[] = [];
    setCanvasFactory(sizedJpegs(0.8, sizes));
    await ocrPageBlocks(pdf.document, documentId, LARGE_SCAN);
    expect(sizes).toEqual(['1600x1600', '1200x1200']);
    const image = (ocrRequests()[0].body as { image: string }).image;
    expect(image.length - 'data:image/jpeg;base64,'.length).toBe(Math.ceil((1200 * 1200 * 0.8 * 4) / 3));
  });

  test('a page smaller than every rung is rendered once, and when too large it gets no blocks', async () => {
    const sizes: string[] = [];
    setCanvasFactory(sizedJpegs(4, sizes));
    expect(await ocrPageBlocks(pdf.document, documentId, SCANNED)).toEqual([]);
    expect(sizes).toEqual(['612x792']);
    expect(ocrRequests()).toEqual([]);
  });

  test('a stored record of another version is ignored; a stored record without lines needs no request', async () => {
    const old = { documentId, pageIndex: SCANNED, lines: [], ocrVersion: 2, updatedAt: new Date().toISOString() };
    await putRawRecord('ocr', old);
    expect(await ocrPageBlocks(pdf.document, documentId, SCANNED)).toHaveLength(2);
    expect(ocrRequests()).toHaveLength(1);

    const store = await services.store();
    await store.putPageOcr({ ...old, pageIndex: LARGE_SCAN, ocrVersion: 1 });
    expect(await ocrPageBlocks(pdf.document, documentId, LARGE_SCAN)).toEqual([]);
    expect(ocrRequests()).toHaveLength(1);
  });

  const offline = () =>
    vi.mocked(createAgentClient).mockImplementationOnce(async () =>
      createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => 't', fetcher: () => Promise.reject(new TypeError('fetch failed')) }),
    );
  test.each([
    ['a failure status', () => services.standIn.script({ endpoint: 'ocr' }, faults.status(503), 1), { status: 503 }],
    ['an answer that fails its schema', () => services.standIn.script({ endpoint: 'ocr' }, faults.raw('{"pageIndex":0,"lines":[{"text":"no rect"}]}'), 1), { status: 502 }],
    ['a network failure', offline, { status: undefined }],
  ])('a recognition that fails by %s is a failure, neither stored nor kept: the next call tries again', async (_, fail, expected) => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    fail();
    await expect(ocrPageBlocks(pdf.document, documentId, SCANNED)).rejects.toMatchObject({ name: 'AgentApiError', ...expected });
    expect(await (await services.store()).getPageOcr(documentId, SCANNED)).toBeUndefined();
    expect(await ocrPageBlocks(pdf.document, documentId, SCANNED)).toHaveLength(2);
    expect(ocrRequests().length).toBeGreaterThanOrEqual(1);
  });

  test('a real answer without lines is a blank page: stored, and not asked again', async () => {
    services.standIn.script({ endpoint: 'ocr' }, faults.raw('{"pageIndex":0,"lines":[]}'), 1);
    expect(await ocrPageBlocks(pdf.document, documentId, SCANNED)).toEqual([]);
    await vi.waitFor(async () => expect(await (await services.store()).getPageOcr(documentId, SCANNED)).toMatchObject({ lines: [] }));
    expect(await ocrPageBlocks(pdf.document, documentId, SCANNED)).toEqual([]);
    expect(ocrRequests()).toHaveLength(1);
  });

  test('two callers share one request; one that cancels alone just stops waiting, the other gets the blocks', async () => {
    const hold = services.standIn.hold({ endpoint: 'ocr' });
    const leaving = new AbortController();
    const first = ocrPageBlocks(pdf.document, documentId, SCANNED, { signal: leaving.signal });
    const staying = ocrPageBlocks(pdf.document, documentId, SCANNED, { signal: new AbortController().signal });
    await hold.reached;
    leaving.abort();
    await expect(first).rejects.toMatchObject({ name: 'AbortError' });
    hold.release();
    expect(await staying).toHaveLength(2);
    expect(ocrRequests()).toHaveLength(1);
    expect(ocrRequests()[0].clientGone).toBe(false);
  });

  test('a shared request is cancelled when every caller has cancelled, and the next call asks again', async () => {
    const hold = services.standIn.hold({ endpoint: 'ocr' });
    const callers = [new AbortController(), new AbortController()];
    const waits = callers.map((caller) => ocrPageBlocks(pdf.document, documentId, SCANNED, { signal: caller.signal }));
    await hold.reached;
    callers[0].abort();
    expect(ocrRequests()[0].clientGone).toBe(false);
    callers[1].abort();
    await Promise.all(waits.map((wait) => expect(wait).rejects.toMatchObject({ name: 'AbortError' })));
    await vi.waitFor(() => expect(ocrRequests()[0].clientGone).toBe(true));
    hold.release();
    expect(await ocrPageBlocks(pdf.document, documentId, SCANNED)).toHaveLength(2);
    expect(ocrRequests()).toHaveLength(2);
  });

  test('two open documents of the same book never share a recognition under way', async () => {
    const hold = services.standIn.hold({ endpoint: 'ocr' });
    const other = await openPdfBytes(await pdf.document.getData());
    try {
      const first = ocrPageBlocks(pdf.document, documentId, SCANNED);
      await hold.reached;
      const second = ocrPageBlocks(other.document, documentId, SCANNED);
      hold.release();
      expect(await first).toHaveLength(2);
      expect(await second).toHaveLength(2);
      expect(ocrRequests()).toHaveLength(2);
    } finally {
      await other.close();
    }
  });
});

describe('ocrLinesToContentBlocks', () => {
  const line = (text: string, kind?: OcrLine['kind'], rect = { x: 0.1, y: 0.3, width: 0.8, height: 0.015 }): OcrLine =>
    kind ? { text, rect, kind } : { text, rect };

  test.each([
    ['a caption by its text stays a caption though the service said paragraph', line('Figure 2 The pipeline', 'paragraph'), 'caption'],
    ["a line the classifier calls paragraph takes the service's kind", line('An ordinary line of text', 'footnote'), 'footnote'],
    ['a line without a kind keeps the classifier kind', line('An ordinary line of text'), 'paragraph'],
    ['a tall line is a heading by the classifier', line('Background', 'paragraph', { x: 0.1, y: 0.3, width: 0.8, height: 0.03 }), 'heading'],
  ])('%s', (_, recognised, kind) => {
    const blocks = ocrLinesToContentBlocks(documentId, 4, [line('Body text of the page', undefined), recognised]);
    expect(blocks[1].kind).toBe(kind);
  });

  test('blank lines are dropped, text is trimmed, rectangles stay on the page and orders follow the kept lines', () => {
    const blocks = ocrLinesToContentBlocks(documentId, 4, [
      line('   '),
      line('  first line  ', undefined, { x: 0.9, y: 0.95, width: 0.5, height: 0.2 }),
      line('second line'),
    ]);
    expect(blocks.map((block) => [block.text, block.readingOrder])).toEqual([
      ['first line', 0],
      ['second line', 1],
    ]);
    expect(blocks[0].rect.width).toBeCloseTo(0.1);
    expect(blocks[0].rect.height).toBeCloseTo(0.05);
  });
});
