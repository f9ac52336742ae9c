// On opening, holds the requested page at its remembered place (its `resumeOffset` share above the
// reading line) while the pages above it load and change height, until the reader takes over.
import { useEffect } from 'react';
import { flowPageElements, flowView, scrollsItself } from './flowScrolling';
import { READING_LINE } from './visiblePage';

const TAKE_OVER_EVENTS = ['wheel', 'touchstart', 'pointerdown', 'keydown'] as const;

/** Scrolls at once, whatever `scroll-behavior` the stylesheet sets. */
function scrollAtOnce(flow: HTMLElement, delta: number): void {
  if (scrollsItself(flow)) flow.scrollBy({ top: delta, behavior: 'instant' });
  else window.scrollBy({ top: delta, behavior: 'instant' });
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
      const page = flow.querySelector(`.immersive-translation[data-page-index="${pageIndex}"]`);
      if (!page) return;
      const box = page.getBoundingClientRect();
      const view = flowView(flow);
      const delta = box.top - view.top + box.height * resumeOffset - READING_LINE * view.height;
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
