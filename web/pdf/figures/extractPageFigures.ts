import type { NormalizedRect } from '../../store';
import { diagramsAboveCaptions } from './captionedDiagrams';
import type { Matrix } from './matrix';
import { paintedBoxes, paintedImageBoxes, type PaintedPage } from './paintedBoxes';
import { clampRect, clusterRects, coversWholePage, isPlausibleFigure, overlapArea, scaleRect, type Rect } from './regions';
import { isProseBlock, resolveFigures, type FigureBlock } from './resolveFigures';

/** One figure of a page: a region with its caption, the blocks inside it and its place in the flow. */
export interface PageFigure {
  /** "figure-" + page index + "-" + position among the page's figures (by top edge). */
  figureId: string;
  pageIndex: number;
  rect: NormalizedRect;
  beforeBlockId: string | null;
  containedBlockIds: string[];
  captionBlockId?: string;
  captionText?: string;
  /** The cropped picture as a JPEG data address, once cropped. */
  imageDataUrl?: string;
}

const minBoxWidth = 0.01;

/**
 * Whether the page run needs the figures of a page, given its paragraphs: figures only take text
 * out of a translation, and a page without a paragraph of prose is shown in its source language
 * with or without them. Pages that paint hundreds of thousands of operations (drawings, maps) are
 * then read without asking pdf.js for their operator list.
 */
export function needsFigureDetection(paragraphs: readonly Pick<FigureBlock, 'text'>[]): boolean {
  return paragraphs.some(isProseBlock);
}
const minBoxHeight = 0.004;

/**
 * The figures of a page from what it paints (images and vector paths), resolved against the
 * page's blocks (its lines or its paragraphs), without images.
 */
export async function extractPageFigures(
  page: PaintedPage,
  pageIndex: number,
  blocks: readonly FigureBlock[],
): Promise<PageFigure[]> {
  const viewport = page.getViewport({ scale: 1 });
  const list = await page.getOperatorList();
  const painted = paintedBoxes(list, viewport.transform as unknown as Matrix)
    .map((box) => clampRect(scaleRect(box, viewport.width, viewport.height)))
    .filter((rect) => !coversWholePage(rect));
  const boxes = painted.filter((rect) => rect.width > minBoxWidth && rect.height > minBoxHeight);
  const found = clusterRects(boxes).filter(isPlausibleFigure);
  const regions = [...found, ...diagramsAboveCaptions(painted, blocks, found)].sort((a, b) => a.y - b.y);
  if (regions.length === 0) return [];
  // Images are looked for apart only where a region may be a box of code, which a picture is not.
  let images: Rect[] | undefined;
  const paintsImage = (region: Rect) => {
    images ??= paintedImageBoxes(list, viewport.transform as unknown as Matrix)
      .map((box) => clampRect(scaleRect(box, viewport.width, viewport.height)))
      .filter((rect) => !coversWholePage(rect));
    return images.some((image) => overlapArea(image, region) > 0);
  };
  const resolved = resolveFigures(regions, blocks, { pageAspect: viewport.height / viewport.width, paintsImage });
  return resolved.map((figure, position) => ({ ...figure, figureId: `figure-${pageIndex}-${position}`, pageIndex }));
}
