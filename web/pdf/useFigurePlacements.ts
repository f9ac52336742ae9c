import { useEffect, useState } from 'react';
import type { FigurePlacement } from './figurePlacement';
import { loadFigurePlacements } from './figures/figurePlacements';
import type { AnalysedDocument } from './figures/pageFigureImages';

const none: FigurePlacement[] = [];

/** The page's figure placements: none at first, then the matched ones unless the page changed meanwhile. */
export function useFigurePlacements(
  document: AnalysedDocument | null | undefined,
  documentId: string,
  pageIndex: number,
): FigurePlacement[] {
  const key = `${documentId}:${pageIndex}`;
  const [loaded, setLoaded] = useState<{ key: string; placements: FigurePlacement[] }>();
  useEffect(() => {
    if (!document) return undefined;
    let current = true;
    loadFigurePlacements(document, documentId, pageIndex).then(
      (placements) => current && setLoaded({ key, placements }),
      (error: unknown) => {
        console.warn('[Reader layout] 無法將圖表放入閱讀流', error);
        if (current) setLoaded({ key, placements: none });
      },
    );
    return () => {
      current = false;
    };
  }, [document, documentId, pageIndex, key]);
  return loaded?.key === key && document ? loaded.placements : none;
}
