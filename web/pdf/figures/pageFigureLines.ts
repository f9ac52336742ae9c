// The lines of a page that lie inside its figures, found as every reader of the page finds them,
// so that the page run and the reflowed page keep the same text out of the paragraphs they read.
import type { ContentBlock } from '../../store';
import { extractPageFigures, needsFigureDetection } from './extractPageFigures';
import type { PaintedPage } from './paintedBoxes';

export interface PageFigureLines {
  figureLineIds: Set<string>;
  hasFigure: boolean;
}

/**
 * The page's figures resolved against its lines, given the paragraphs of the page read alone: a
 * page without a paragraph of prose is not searched for figures (nor its page asked for). Fails as figure detection fails.
 */
export async function findPageFigureLines(
  page: () => Promise<PaintedPage>,
  pageIndex: number,
  lines: readonly ContentBlock[],
  paragraphs: readonly ContentBlock[],
): Promise<PageFigureLines> {
  if (!needsFigureDetection(paragraphs)) return { figureLineIds: new Set(), hasFigure: false };
  const figures = await extractPageFigures(await page(), pageIndex, lines);
  return { figureLineIds: new Set(figures.flatMap((figure) => figure.containedBlockIds)), hasFigure: figures.length > 0 };
}
