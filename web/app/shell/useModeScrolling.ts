// The window's scroll position between chapter reading and page-by-page reading: page mode starts
// at the top, and leaving it returns to where the reader was when it was entered.
import { useLayoutEffect, useRef } from 'react';
import type { ReadingView } from '../../store';
import type { DocumentState } from './shellState';

export function useModeScrolling(status: DocumentState['status'], pageMode: boolean, view: ReadingView): void {
  const remembered = useRef(0);
  const previous = useRef<{ pageMode: boolean; view: ReadingView } | undefined>(undefined);
  // Outside page mode the position is kept as the reader scrolls, so it is known from before the
  // page workspace replaced the chapter.
  useLayoutEffect(() => {
    if (pageMode) return undefined;
    const keep = () => {
      remembered.current = window.scrollY;
    };
    window.addEventListener('scroll', keep, { passive: true });
    return () => window.removeEventListener('scroll', keep);
  }, [pageMode]);
  useLayoutEffect(() => {
    const before = previous.current;
    previous.current = { pageMode, view };
    if (status === 'empty') {
      window.scrollTo(0, 0);
      return undefined;
    }
    if (pageMode && !before?.pageMode) {
      window.scrollTo(0, 0);
      return undefined;
    }
    if (!pageMode && before?.pageMode) {
      const top = remembered.current;
      window.scrollTo(0, top);
      const frame = requestAnimationFrame(() => window.scrollTo(0, top));
      return () => cancelAnimationFrame(frame);
    }
    if (pageMode && before && before.view !== view) window.scrollTo(0, 0);
    return undefined;
  }, [status, pageMode, view]);
}
