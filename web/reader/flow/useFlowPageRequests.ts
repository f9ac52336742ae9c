// Asks the chapter run for pages shortly before they come into view: half a view above and a full
// view below. Each page is asked once per run target.
import { useEffect, useRef } from 'react';
import { hasOwnScroll } from './flowScrolling';
import { flowPageIndex } from './visiblePage';

export const REQUEST_MARGIN = '50% 0px 100% 0px';

export function useFlowPageRequests(
  flow: HTMLElement | null,
  requestPages: ((pages: number[]) => void) | undefined,
  targetKey: string | null | undefined,
): void {
  const request = useRef(requestPages);
  useEffect(() => {
    request.current = requestPages;
  });
  const active = flow !== null && requestPages !== undefined;

  useEffect(() => {
    if (!active || !flow) return;
    const requested = new Set<number>();
    // An observer rooted at the window sees nothing past the clip of a flow that scrolls itself.
    const observer = new IntersectionObserver(
      (entries) => {
        const batch: number[] = [];
        for (const entry of entries) {
          if (!entry.isIntersecting) continue;
          const page = flowPageIndex(entry.target);
          if (page === undefined || requested.has(page)) continue;
          requested.add(page);
          batch.push(page);
        }
        if (batch.length > 0) request.current?.(batch);
      },
      { root: hasOwnScroll(flow) ? flow : null, rootMargin: REQUEST_MARGIN },
    );
    const observeWithin = (node: Node) => {
      if (!(node instanceof Element)) return;
      if (node.hasAttribute('data-page-index')) observer.observe(node);
      for (const element of node.querySelectorAll('[data-page-index]')) observer.observe(element);
    };
    for (const element of flow.querySelectorAll('[data-page-index]')) observer.observe(element);
    const mutations = new MutationObserver((records) => {
      for (const record of records) record.addedNodes.forEach(observeWithin);
    });
    mutations.observe(flow, { childList: true, subtree: true });
    return () => {
      observer.disconnect();
      mutations.disconnect();
    };
  }, [active, flow, targetKey]);
}
