import { loadImage } from '@napi-rs/canvas';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { setCanvasFactory } from '../render/canvasFactory';
import { hasInk, renderPdfCover } from './coverThumbnail';
import { nodeCanvasFactory } from '../testing/nodeCanvas';
import { openPdfBytes } from '../testing/nodePdf';
import { buildPaintedPdf, filledRect, type PaintedPageSpec } from '../testing/paintedPdfs';

async function coverOf(first: PaintedPageSpec): Promise<string | undefined> {
  const pdf = await openPdfBytes(await buildPaintedPdf([first, { texts: [{ text: 'Second page', x: 60, y: 100 }] }]));
  try {
    return await renderPdfCover(pdf.document);
  } finally {
    await pdf.close();
  }
}

beforeAll(() => setCanvasFactory(nodeCanvasFactory));
afterAll(() => setCanvasFactory());

describe('renderPdfCover', () => {
  test('a blank first page gives no cover', async () => {
    expect(await coverOf({})).toBeUndefined();
  });

  test('an inked first page gives a JPEG 300 pixels wide', async () => {
    const cover = await coverOf({
      width: 612,
      height: 792,
      paint: [filledRect(80, 120, 450, 300, 0.2)],
      texts: [{ text: 'Foundations of Cardiology', x: 80, y: 500, size: 28 }],
    });
    expect(cover).toMatch(/^data:image\/jpeg;base64,/);
    const image = await loadImage(Buffer.from(cover!.slice(cover!.indexOf(',') + 1), 'base64'));
    expect([image.width, image.height]).toEqual([300, 388]);
  });

  test('a page that cannot be read gives no cover', async () => {
    expect(await renderPdfCover({ getPage: () => Promise.reject(new Error('gone')) })).toBeUndefined();
  });
});

describe('hasInk', () => {
  /** A white 100 × 100 image with `dark` black pixels on the sampling grid. */
  function image(dark: number): Uint8Array {
    const pixels = new Uint8Array(100 * 100 * 4).fill(255);
    for (let i = 0; i < dark; i += 1) pixels.fill(0, (i * 2 * 100) * 4, (i * 2 * 100) * 4 + 3);
    return pixels;
  }

  // 100 × 100 pixels: step 2, 2,500 samples; 0.4 % of them is 10.
  test.each([
    [9, false],
    [10, true],
  ])('%i of 2,500 samples off the median: ink %s', (dark, inked) => {
    expect(hasInk(image(dark), 100, 100)).toBe(inked);
  });
});
