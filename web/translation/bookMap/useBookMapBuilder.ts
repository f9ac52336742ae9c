import { useEffect, useRef, useState } from 'react';
import { currentReaderStore, type BookMap, type ContentBlock, type DocumentSection } from '../../store';
import type { TextDocument } from '../../pdf';
import { bookMapProgress } from './bookMap';
import { buildBookMap } from './bookMapBuilder';

export type OutlineStatus = 'loading' | 'ready';

export interface BookMapState {
  map: BookMap | undefined;
  progress: number;
  complete: boolean;
}

/**
 * Runs the book map builder for the open book once its outline has been read, restarting when
 * the book, its page count or its outline changes. The current page only decides where a
 * (re)start begins.
 */
export function useBookMapBuilder(
  document: TextDocument | undefined,
  documentId: string | undefined,
  pageCount: number,
  outlineSections: readonly DocumentSection[],
  outlineStatus: OutlineStatus,
  currentPage: number,
  onParagraphs?: (pageIndex: number, paragraphs: ContentBlock[]) => void,
): BookMapState {
  const [map, setMap] = useState<BookMap | undefined>(undefined);
  const currentPageRef = useRef(currentPage);
  currentPageRef.current = currentPage;
  const onParagraphsRef = useRef(onParagraphs);
  onParagraphsRef.current = onParagraphs;

  useEffect(() => {
    setMap(undefined);
    if (!document || !documentId || pageCount <= 0 || outlineStatus !== 'ready') return undefined;
    const controller = new AbortController();
    void (async () => {
      const store = await currentReaderStore();
      if (controller.signal.aborted) return;
      await buildBookMap({
        document,
        documentId,
        pageCount,
        sections: outlineSections,
        currentPage: currentPageRef.current,
        store,
        signal: controller.signal,
        onMap: (next) => {
          if (!controller.signal.aborted) setMap(next);
        },
        onParagraphs: (pageIndex, paragraphs) => onParagraphsRef.current?.(pageIndex, paragraphs),
      });
    })();
    return () => controller.abort();
  }, [document, documentId, pageCount, outlineSections, outlineStatus]);

  const progress = map ? bookMapProgress(map) : 0;
  return { map, progress, complete: map !== undefined && map.builtPages.length === map.pageCount };
}
