// Which page of the flow the reader is on, and how far into it.

export interface FlowPageBox {
  pageIndex: number;
  /** Top and bottom relative to the view, in CSS pixels. */
  top: number;
  bottom: number;
}

/** The reading line: a quarter of the view height from its top. */
export const READING_LINE = 0.25;

/**
 * The page at the reading line. At the very end of a chapter (the first page scrolled off above,
 * the last page's bottom inside the view) it is the last page still in view. Otherwise it is the
 * first page that reaches below the reading line, unless that page has not come into view yet.
 */
export function pickVisiblePage(elements: readonly FlowPageBox[], viewHeight: number): number | undefined {
  if (elements.length === 0) return undefined;
  const first = elements[0];
  const last = elements[elements.length - 1];
  if (first.top < 0 && last.bottom <= viewHeight) {
    for (let at = elements.length - 1; at >= 0; at -= 1) {
      const element = elements[at];
      if (element.bottom > 0 && element.top < viewHeight) return element.pageIndex;
    }
    return undefined;
  }
  const reached = elements.find((element) => element.bottom >= READING_LINE * viewHeight);
  if (!reached || reached.top > viewHeight) return undefined;
  return reached.pageIndex;
}

/** The share of the page above the reading line, 0..1 with two decimals. */
export function pageOffset(box: Pick<FlowPageBox, 'top' | 'bottom'>, viewHeight: number): number {
  const share = (READING_LINE * viewHeight - box.top) / Math.max(1, box.bottom - box.top);
  return Math.round(Math.min(1, Math.max(0, share)) * 100) / 100;
}

/** The page index an element carries in `data-page-index`, when it is a whole number. */
export function flowPageIndex(element: Element): number | undefined {
  const value = element.getAttribute('data-page-index');
  return value !== null && /^\d+$/.test(value) ? Number(value) : undefined;
}
