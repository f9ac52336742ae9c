// On opening, holds the requested page at its remembered place (its `resumeOffset` share above the
// reading line) while the pages above it load and change height, until the reader takes over.
import { useEffect } from 'react';
import { scrollsItself } from './flowScrolling';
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
    let held: Element | null = null;
    const sizes = typeof ResizeObserver === 'function' ? new ResizeObserver(() => schedule()) : undefined;
    sizes?.observe(flow);

    const hold = () => {
      frame = 0;
      const page = flow.querySelector(`.immersive-translation[data-page-index="${pageIndex}"]`);
      if (!page) return;
      if (page !== held) {
        if (held) sizes?.unobserve(held);
        held = page;
        sizes?.observe(page);
      }
      const box = page.getBoundingClientRect();
      const delta = box.top + box.height * resumeOffset - READING_LINE * window.innerHeight;
      if (Math.abs(delta) >= 1) scrollAtOnce(flow, delta);
    };
    function schedule() {
      if (!frame) frame = requestAnimationFrame(hold);
    }
    const mutations = new MutationObserver(schedule);
    mutations.observe(flow, { childList: true, subtree: true });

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
