import { useEffect, useState } from 'react';
import type { PageFigure } from './extractPageFigures';
import { loadPageFigureImages, type AnalysedDocument } from './pageFigureImages';

const none: PageFigure[] = [];

/** The page's figures with pictures: empty at first, then the loaded ones unless the page changed meanwhile. */
export function usePageFigureImages(
  document: AnalysedDocument | null | undefined,
  documentId: string,
  pageIndex: number,
): PageFigure[] {
  const key = `${documentId}:${pageIndex}`;
  const [loaded, setLoaded] = useState<{ key: string; figures: PageFigure[] }>();
  useEffect(() => {
    if (!document) return undefined;
    let current = true;
    loadPageFigureImages(document, documentId, pageIndex).then(
      (figures) => current && setLoaded({ key, figures }),
      () => current && setLoaded({ key, figures: none }),
    );
    return () => {
      current = false;
    };
  }, [document, documentId, pageIndex, key]);
  return loaded?.key === key && document ? loaded.figures : none;
}
