import type { ContentBlock } from '../../store';
import { extractPageContentBlocks } from '../lines/contentBlocks';
import type { TextPage } from '../lines/pageTextLines';
import { renderPageFigureImages, type ImagePage } from '../render/pageImages';
import { groupBlocksIntoParagraphs } from '../lines/paragraphs';
import { extractPageFigures, type PageFigure } from './extractPageFigures';
import type { PaintedPage } from './paintedBoxes';

/** A page that can be read, walked and rendered (pdf.js's page proxy satisfies it). */
export type AnalysedPage = TextPage & PaintedPage & ImagePage;

/** A document of such pages (pdf.js's document proxy satisfies it). */
export interface AnalysedDocument {
  getPage(pageNumber: number): Promise<AnalysedPage>;
}

export const figureImageCacheLimit = 120;

const cache = new Map<string, Promise<PageFigure[]>>();

/** The page's paragraph blocks, made from its own lines. */
export async function pageParagraphs(page: TextPage, documentId: string, pageIndex: number): Promise<ContentBlock[]> {
  return groupBlocksIntoParagraphs(await extractPageContentBlocks(page, documentId, pageIndex));
}

async function loadFigures(document: AnalysedDocument, documentId: string, pageIndex: number): Promise<PageFigure[]> {
  const page = await document.getPage(pageIndex + 1);
  const paragraphs = await pageParagraphs(page, documentId, pageIndex);
  const figures = await extractPageFigures(page, pageIndex, paragraphs);
  if (figures.length === 0) return [];
  const cropped = await renderPageFigureImages(page, figures);
  return cropped.filter((figure) => figure.imageDataUrl !== undefined);
}

/**
 * The page's figures that have pictures, shared through a cache of 120 pages (emptied whole when
 * full): the reflowed page, the chapter desk and layout analysis render a page once between them.
 */
export function loadPageFigureImages(
  document: AnalysedDocument,
  documentId: string,
  pageIndex: number,
): Promise<PageFigure[]> {
  const key = `${documentId}:${pageIndex}`;
  const cached = cache.get(key);
  if (cached) return cached;
  if (cache.size >= figureImageCacheLimit) cache.clear();
  const load = loadFigures(document, documentId, pageIndex);
  cache.set(key, load);
  load.catch(() => {
    if (cache.get(key) === load) cache.delete(key);
  });
  return load;
}
