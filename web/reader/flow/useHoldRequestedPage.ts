// On opening, holds the requested page at its remembered place (its `resumeOffset` share above the
// reading line) while the pages above it load and change height, until the reader takes over.
// The flow's first page at offset 0 is the chapter's opening: it leaves the reading at its start,
// with what stands above the flow (the header, the hints, the chapter's title) in view.
import { useEffect } from 'react';
import { flowPageElements, flowView, scrollsItself } from './flowScrolling';
import { flowPageIndex, READING_LINE } from './visiblePage';

const TAKE_OVER_EVENTS = ['wheel', 'touchstart', 'pointerdown', 'keydown'] as const;

/** Scrolls at once, whatever `scroll-behavior` the stylesheet sets. */
function scrollAtOnce(flow: HTMLElement, delta: number): void {
  if (scrollsItself(flow)) flow.scrollBy({ top: delta, behavior: 'instant' });
  else window.scrollBy({ top: delta, behavior: 'instant' });
}

/** How far the flow is scrolled from its start: its own scrolling, or the window's. */
function scrolledFromStart(flow: HTMLElement): number {
  return scrollsItself(flow) ? flow.scrollTop : window.scrollY;
}

/** Whether no page of the flow comes before `page`. */
function isFirstPage(flow: HTMLElement, page: Element): boolean {
  return flowPageElements(flow).find((element) => flowPageIndex(element) !== undefined) === page;
}

/** The scroll that puts the page's `resumeOffset` share at the reading line. */
function deltaToReadingLine(flow: HTMLElement, page: HTMLElement, resumeOffset: number): number {
  const box = page.getBoundingClientRect();
  const view = flowView(flow);
  return box.top - view.top + box.height * resumeOffset - READING_LINE * view.height;
}

export function useHoldRequestedPage(
  flow: HTMLElement | null,
  document: unknown,
  pageIndex: number | null | undefined,
  resumeOffset: number,
): void {
  useEffect(() => {
    if (!flow || pageIndex == null) return;
    let frame = 0;
    // The flow and every page in it: when the flow scrolls itself, pages above that grow change
    // neither the flow's own size nor its subtree.
    const sizes = typeof ResizeObserver === 'function' ? new ResizeObserver(() => schedule()) : undefined;
    const observeSizes = () => {
      if (!sizes) return;
      sizes.disconnect();
      sizes.observe(flow);
      for (const element of flowPageElements(flow)) sizes.observe(element);
    };

    const hold = () => {
      frame = 0;
      const page = flow.querySelector<HTMLElement>(`.immersive-translation[data-page-index="${pageIndex}"]`);
      if (!page) return;
      const delta =
        resumeOffset === 0 && isFirstPage(flow, page) ? -scrolledFromStart(flow) : deltaToReadingLine(flow, page, resumeOffset);
      if (Math.abs(delta) >= 1) scrollAtOnce(flow, delta);
    };
    function schedule() {
      if (!frame) frame = requestAnimationFrame(hold);
    }
    const mutations = new MutationObserver(() => {
      observeSizes();
      schedule();
    });
    mutations.observe(flow, { childList: true, subtree: true });
    observeSizes();

    const release = () => {
      cancelAnimationFrame(frame);
      frame = 0;
      sizes?.disconnect();
      mutations.disconnect();
      for (const type of TAKE_OVER_EVENTS) window.removeEventListener(type, release, true);
    };
    for (const type of TAKE_OVER_EVENTS) window.addEventListener(type, release, { capture: true, passive: true });
    hold();
    return release;
  }, [flow, document, pageIndex, resumeOffset]);
}
