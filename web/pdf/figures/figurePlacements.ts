import { matchFigurePlacements, type FigurePlacement } from './figurePlacement';
import { loadPageLayout } from '../recognition/pageLayout';
import { loadPageFigureImages, type AnalysedDocument } from './pageFigureImages';

/** The page's figure images matched with its layout (a failure of the images counts as none). */
export async function loadFigurePlacements(
  document: AnalysedDocument,
  documentId: string,
  pageIndex: number,
): Promise<FigurePlacement[]> {
  const [layout, figures] = await Promise.all([
    loadPageLayout(document, documentId, pageIndex),
    loadPageFigureImages(document, documentId, pageIndex).catch(() => []),
  ]);
  return matchFigurePlacements(layout, figures);
}
