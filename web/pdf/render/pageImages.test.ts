import { loadImage } from '@napi-rs/canvas';
import { afterAll, beforeAll, describe, expect, test, vi } from 'vitest';
import { deriveDocumentId } from '../../store';
import { setCanvasFactory } from './canvasFactory';
import { loadPageFigureImages } from '../figures/pageFigureImages';
import type { LocalPdf } from '../open/openLocalPdf';
import { renderPageFigureImages, renderPageJpegBase64 } from './pageImages';
import { nodeCanvasFactory } from '../testing/nodeCanvas';
import { openPdfBytes } from '../testing/nodePdf';
import { buildPaintedPdf, filledRect, imageAt } from '../testing/paintedPdfs';
import type { PageFigure } from '../figures/extractPageFigures';
import { expectConsoleMessage } from '../../testing/expectedConsole';

async function imageSize(dataUrl: string) {
  const image = await loadImage(Buffer.from(dataUrl.slice(dataUrl.indexOf(',') + 1), 'base64'));
  return { width: image.width, height: image.height };
}

const figure = (pageIndex: number, rect: PageFigure['rect']): PageFigure => ({
  figureId: `figure-${pageIndex}-0`,
  pageIndex,
  rect,
  beforeBlockId: null,
  containedBlockIds: [],
});

let pdf: LocalPdf;

beforeAll(async () => {
  setCanvasFactory(nodeCanvasFactory);
  pdf = await openPdfBytes(
    await buildPaintedPdf([
      { width: 612, height: 792, paint: [filledRect(100, 100, 300, 200)], texts: [{ text: 'Figure 1. A panel', x: 100, y: 320 }] },
      { width: 2000, height: 1000 },
      { width: 400, height: 600 },
      {
        images: { Broken: { width: 50, height: 40, raw: { filter: 'DCTDecode', bytes: new Uint8Array([0xff, 0xd8, 1, 2, 3]) } } },
        paint: [imageAt('Broken', 100, 200, 300, 200), filledRect(100, 450, 300, 200)],
      },
    ]),
  );
});

afterAll(async () => {
  setCanvasFactory();
  await pdf.close();
});

describe('page images', () => {
  test.each([
    [1, { width: 612, height: 792 }],
    [2, { width: 1000, height: 500 }],
  ])('page %i at the default edge is never enlarged', async (pageNumber, size) => {
    const base64 = await renderPageJpegBase64(await pdf.document.getPage(pageNumber));
    expect(base64).toMatch(/^\/9j\//);
    expect(await imageSize(`data:image/jpeg;base64,${base64}`)).toEqual(size);
  });

  test.each([
    // 2,000 points wide: 1,400 pixels, 0.7 × natural size; 400 points wide: 3 ×, not 3.5 ×.
    [2, 1400, 700],
    [3, 1200, 1800],
  ])('page %i is cropped from a %i × %i render', async (pageNumber, width, height) => {
    const rect = { x: 0.25, y: 0.25, width: 0.5, height: 0.5 };
    const [cropped] = await renderPageFigureImages(await pdf.document.getPage(pageNumber), [figure(pageNumber - 1, rect)]);
    expect(cropped.imageDataUrl).toMatch(/^data:image\/jpeg;base64,/);
    expect(await imageSize(cropped.imageDataUrl!)).toEqual({
      width: Math.floor((0.5 + 2 * 0.006) * width),
      height: Math.floor((0.5 + 2 * 0.006) * height),
    });
  });

  test('no figures need no render', async () => {
    expect(await renderPageFigureImages(await pdf.document.getPage(1), [])).toEqual([]);
  });

  test('figure images are loaded once per page and shared', async () => {
    const documentId = deriveDocumentId('page images');
    const first = loadPageFigureImages(pdf.document, documentId, 0);
    expect(loadPageFigureImages(pdf.document, documentId, 0)).toBe(first);
    const figures = await first;
    expect(figures).toHaveLength(1);
    expect(figures[0].captionText).toBe('Figure 1. A panel');
    expect(figures[0].imageDataUrl).toMatch(/^data:image\/jpeg;base64,/);
  });

  test('the figure-image cache keeps 120 pages and is emptied whole when a new one would pass that', async () => {
    // A fresh module, so that the loads of the other tests are not in its cache; page 2 has no figures.
    vi.resetModules();
    const { figureImageCacheLimit, loadPageFigureImages } = await import('../figures/pageFigureImages');
    const getPage = vi.fn((pageNumber: number) => pdf.document.getPage(pageNumber));
    const document = { getPage };
    const key = (i: number) => deriveDocumentId(`cached book ${i}`);
    for (let i = 0; i < figureImageCacheLimit; i += 1) await loadPageFigureImages(document, key(i), 1);
    await loadPageFigureImages(document, key(0), 1);
    expect(getPage).toHaveBeenCalledTimes(figureImageCacheLimit);
    await loadPageFigureImages(document, key(figureImageCacheLimit), 1);
    await loadPageFigureImages(document, key(figureImageCacheLimit - 1), 1);
    expect(getPage).toHaveBeenCalledTimes(figureImageCacheLimit + 2);
  });

  test('a page with a corrupt image still gets its figures cropped', async () => {
    // pdf.js warns that it cannot decode the image.
    expectConsoleMessage('warn', /^Warning: /);
    const figures = await loadPageFigureImages(pdf.document, deriveDocumentId('broken image'), 3);
    expect(figures.length).toBeGreaterThanOrEqual(1);
    expect(figures.every((f) => f.imageDataUrl?.startsWith('data:image/jpeg;base64,'))).toBe(true);
  });

  test('without a canvas context there is no page image and figures keep no picture', async () => {
    setCanvasFactory({ create: (width, height) => ({ ...nodeCanvasFactory.create(width, height), context: null }) });
    try {
      const page = await pdf.document.getPage(1);
      expect(await renderPageJpegBase64(page)).toBeUndefined();
      const plain = figure(0, { x: 0.1, y: 0.1, width: 0.5, height: 0.3 });
      expect(await renderPageFigureImages(page, [plain])).toEqual([plain]);
      expect(await loadPageFigureImages(pdf.document, deriveDocumentId('no canvas'), 0)).toEqual([]);
    } finally {
      setCanvasFactory(nodeCanvasFactory);
    }
  });
});
