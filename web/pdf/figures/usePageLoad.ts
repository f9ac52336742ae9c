import { useEffect, useState } from 'react';
import type { AnalysedDocument } from './pageFigureImages';

export type PageLoader<T> = (document: AnalysedDocument, documentId: string, pageIndex: number) => Promise<T>;

/**
 * What `load` gives for the page: `empty` at first, then the loaded value unless the page changed
 * meanwhile; `empty` again when the load fails. `load` must be the same function on every render.
 */
export function usePageLoad<T>(
  document: AnalysedDocument | null | undefined,
  documentId: string,
  pageIndex: number,
  load: PageLoader<T>,
  empty: T,
): T {
  const key = `${documentId}:${pageIndex}`;
  const [loaded, setLoaded] = useState<{ key: string; value: T }>();
  useEffect(() => {
    if (!document) return undefined;
    let current = true;
    load(document, documentId, pageIndex).then(
      (value) => current && setLoaded({ key, value }),
      () => current && setLoaded({ key, value: empty }),
    );
    return () => {
      current = false;
    };
  }, [document, documentId, pageIndex, key, load, empty]);
  return loaded?.key === key && document ? loaded.value : empty;
}
