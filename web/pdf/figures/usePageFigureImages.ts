import type { PageFigure } from './extractPageFigures';
import { loadPageFigureImages, type AnalysedDocument } from './pageFigureImages';
import { usePageLoad } from './usePageLoad';

const none: PageFigure[] = [];

/** The page's figures with pictures: empty at first, then the loaded ones unless the page changed meanwhile. */
export function usePageFigureImages(
  document: AnalysedDocument | null | undefined,
  documentId: string,
  pageIndex: number,
): PageFigure[] {
  return usePageLoad(document, documentId, pageIndex, loadPageFigureImages, none);
}
