// The shell header's height as a CSS variable on the document, so that the sticky bars of the
// views below (the chapter rail, the reading progress) stop under the header instead of behind it.
import { useEffect, type RefObject } from 'react';

export const headerBlockSizeVariable = '--shell-header-block';

export function useHeaderBlockSize(header: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = header.current;
    if (!element || typeof ResizeObserver !== 'function') return undefined;
    const root = document.documentElement;
    const observer = new ResizeObserver(() => root.style.setProperty(headerBlockSizeVariable, `${element.offsetHeight}px`));
    observer.observe(element);
    return () => {
      observer.disconnect();
      root.style.removeProperty(headerBlockSizeVariable);
    };
  }, [header]);
}
