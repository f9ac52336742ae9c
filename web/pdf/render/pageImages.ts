import type { PageViewport, PDFPageProxy } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { whiteCanvas, type PageCanvas } from './canvasFactory';
import type { PageFigure } from '../figures/extractPageFigures';
import { clampRect } from '../figures/regions';
import { serializedRender, type RenderablePage } from './serializedRender';

/** The PDF library's render parameters. */
export type PageRenderParameters = Parameters<PDFPageProxy['render']>[0];

/** What page images need of a page (pdf.js's page proxy satisfies it). */
export interface ImagePage extends RenderablePage<PageRenderParameters> {
  getViewport(options: { scale: number }): PageViewport;
}

export interface PageJpegOptions {
  maxEdgePixels?: number;
  quality?: number;
}

export interface FigureImageOptions {
  pageRenderWidth?: number;
  padding?: number;
  quality?: number;
}

const maxFigureRenderScale = 3;

/** Renders a page at `scale` onto a white, opaque canvas through the page's render chain. */
export async function renderPageCanvas(page: ImagePage, scale: number, intent?: string): Promise<PageCanvas | undefined> {
  const viewport = page.getViewport({ scale });
  const width = Math.max(1, Math.floor(viewport.width));
  const height = Math.max(1, Math.floor(viewport.height));
  const drawn = whiteCanvas(width, height);
  if (!drawn) return undefined;
  const parameters: PageRenderParameters = {
    canvas: drawn.canvas.canvas as HTMLCanvasElement,
    canvasContext: drawn.context as unknown as CanvasRenderingContext2D,
    viewport,
  };
  if (intent) parameters.intent = intent;
  await serializedRender(page, parameters).promise;
  return drawn.canvas;
}

/**
 * The page as JPEG in bare Base64, its longest edge at most `maxEdgePixels` (a page is made
 * smaller, never larger), or nothing when no canvas could be made.
 */
export async function renderPageJpegBase64(
  page: ImagePage,
  { maxEdgePixels = 1000, quality = 0.7 }: PageJpegOptions = {},
): Promise<string | undefined> {
  const natural = page.getViewport({ scale: 1 });
  const scale = Math.min(1, maxEdgePixels / Math.max(natural.width, natural.height));
  const canvas = await renderPageCanvas(page, scale, 'print');
  if (!canvas) return undefined;
  const dataUrl = await canvas.toJpegDataUrl(quality);
  const comma = dataUrl.indexOf(',');
  return comma < 0 ? undefined : dataUrl.slice(comma + 1);
}

/**
 * The figures with their pictures: the page is rendered once, at most `pageRenderWidth` pixels
 * wide and never above three times its natural size, and each figure is cropped from it with a
 * little padding.
 */
export async function renderPageFigureImages(
  page: ImagePage,
  figures: readonly PageFigure[],
  { pageRenderWidth = 1400, padding = 0.006, quality = 0.9 }: FigureImageOptions = {},
): Promise<PageFigure[]> {
  if (figures.length === 0) return [];
  const natural = page.getViewport({ scale: 1 });
  const rendered = await renderPageCanvas(page, Math.min(maxFigureRenderScale, pageRenderWidth / natural.width), 'print');
  if (!rendered) return [...figures];
  const cropped: PageFigure[] = [];
  for (const figure of figures) {
    const grown = clampRect({
      x: figure.rect.x - padding,
      y: figure.rect.y - padding,
      width: figure.rect.width + 2 * padding,
      height: figure.rect.height + 2 * padding,
    });
    const sx = Math.floor(grown.x * rendered.width);
    const sy = Math.floor(grown.y * rendered.height);
    const sw = Math.max(1, Math.floor(grown.width * rendered.width));
    const sh = Math.max(1, Math.floor(grown.height * rendered.height));
    const crop = whiteCanvas(sw, sh);
    if (!crop) {
      cropped.push(figure);
      continue;
    }
    crop.context.drawImage(rendered.canvas, sx, sy, sw, sh, 0, 0, sw, sh);
    cropped.push({ ...figure, imageDataUrl: await crop.canvas.toJpegDataUrl(quality) });
  }
  return cropped;
}
