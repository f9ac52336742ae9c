import type { FigurePlacement } from './figurePlacement';
import { loadFigurePlacements } from './figurePlacements';
import type { AnalysedDocument } from './pageFigureImages';
import { usePageLoad } from './usePageLoad';

const none: FigurePlacement[] = [];

function loadOrWarn(document: AnalysedDocument, documentId: string, pageIndex: number): Promise<FigurePlacement[]> {
  return loadFigurePlacements(document, documentId, pageIndex).catch((error: unknown) => {
    console.warn('[Reader layout] 無法將圖表放入閱讀流', error);
    return none;
  });
}

/** The page's figure placements: none at first, then the matched ones unless the page changed meanwhile. */
export function useFigurePlacements(
  document: AnalysedDocument | null | undefined,
  documentId: string,
  pageIndex: number,
): FigurePlacement[] {
  return usePageLoad(document, documentId, pageIndex, loadOrWarn, none);
}
