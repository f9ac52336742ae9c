// The small page marker at the top of the flow, and the report of the visible position.
import { useEffect, useRef } from 'react';
import type { VisibleFlowPage } from './useVisibleFlowPage';
import './flow.css';

/** The page the marker names: the visible page, else the desk's page when ready, else the first ready page, else the desk's page. */
export function flowMarkerPage(visiblePage: number | null, deskPageIndex: number, readyPages: readonly number[]): number {
  if (visiblePage !== null) return visiblePage;
  if (readyPages.includes(deskPageIndex)) return deskPageIndex;
  return readyPages.length > 0 ? Math.min(...readyPages) : deskPageIndex;
}

export interface FlowPageMarkerProps {
  visible: VisibleFlowPage;
  pageIndex: number;
  readyPages: readonly number[];
}

export function FlowPageMarker({ visible, pageIndex, readyPages }: FlowPageMarkerProps) {
  const page = flowMarkerPage(visible.pageIndex, pageIndex, readyPages);
  return (
    <div className="flow-page-marker" aria-hidden="true" data-visible={visible.visible && visible.pageIndex !== null ? '' : undefined}>
      第 {page + 1} 頁
    </div>
  );
}

/** While the reader scrolls, reports each change of the visible page, its offset or the scrolling. */
export function useReportVisiblePosition(visible: VisibleFlowPage, onVisiblePosition: ((page: number, offset: number) => void) | undefined): void {
  const report = useRef(onVisiblePosition);
  useEffect(() => {
    report.current = onVisiblePosition;
  });
  const { pageIndex, offset, visible: scrolling } = visible;
  useEffect(() => {
    if (scrolling && pageIndex !== null) report.current?.(pageIndex, offset);
  }, [pageIndex, offset, scrolling]);
}
