// Tracks the page the reader is on and how far into it, and whether they scrolled just now.
import { useEffect, useState } from 'react';
import { flowPageElements, flowView, listenToFlowScroll } from './flowScrolling';
import { flowPageIndex, pageOffset, pickVisiblePage, type FlowPageBox } from './visiblePage';

export interface VisibleFlowPage {
  pageIndex: number | null;
  /** The reader scrolled within the last 1,100 ms. */
  visible: boolean;
  /** The share of the page above the reading line (0..1, two decimals). */
  offset: number;
}

export const SCROLLING_INDICATOR_MS = 1_100;

const nothingVisible: VisibleFlowPage = { pageIndex: null, visible: false, offset: 0 };

/** The boxes of the page elements with a numeric page index, in flow order, relative to the view's top. */
function measure(elements: readonly HTMLElement[], viewTop: number): FlowPageBox[] {
  const boxes: FlowPageBox[] = [];
  for (const element of elements) {
    const pageIndex = flowPageIndex(element);
    if (pageIndex === undefined) continue;
    const { top, bottom } = element.getBoundingClientRect();
    boxes.push({ pageIndex, top: top - viewTop, bottom: bottom - viewTop });
  }
  return boxes;
}

export function useVisibleFlowPage(flow: HTMLElement | null, targetKey: string | null | undefined): VisibleFlowPage {
  const [result, setResult] = useState<VisibleFlowPage & { targetKey: typeof targetKey }>({ ...nothingVisible, targetKey });

  useEffect(() => {
    setResult({ ...nothingVisible, targetKey });
    if (!flow) return;
    let elements = flowPageElements(flow);
    let frame = 0;
    let indicatorTimer: ReturnType<typeof setTimeout> | undefined;

    const measureNow = () => {
      frame = 0;
      const view = flowView(flow);
      const boxes = measure(elements, view.top);
      const viewHeight = view.height;
      const page = pickVisiblePage(boxes, viewHeight);
      if (page === undefined) return;
      const offset = pageOffset(boxes.find((box) => box.pageIndex === page)!, viewHeight);
      setResult((known) => (known.pageIndex === page && known.offset === offset ? known : { ...known, pageIndex: page, offset }));
    };
    const scheduleMeasure = () => {
      if (!frame) frame = requestAnimationFrame(measureNow);
    };
    const mutations = new MutationObserver(() => {
      elements = flowPageElements(flow);
      scheduleMeasure();
    });
    mutations.observe(flow, { childList: true, subtree: true, attributes: true, attributeFilter: ['data-page-index'] });
    const stopListening = listenToFlowScroll(flow, () => {
      scheduleMeasure();
      setResult((known) => (known.visible ? known : { ...known, visible: true }));
      clearTimeout(indicatorTimer);
      indicatorTimer = setTimeout(() => setResult((known) => ({ ...known, visible: false })), SCROLLING_INDICATOR_MS);
    });
    measureNow();
    return () => {
      mutations.disconnect();
      stopListening();
      cancelAnimationFrame(frame);
      clearTimeout(indicatorTimer);
    };
  }, [flow, targetKey]);

  const { pageIndex, visible, offset } = result.targetKey === targetKey ? result : { ...nothingVisible };
  return { pageIndex, visible, offset };
}
