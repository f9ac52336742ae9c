// The two things that may scroll the chapter flow: the window, or the flow element itself.

/** Whether the flow element clips its content and scrolls it (its vertical overflow is auto or scroll). */
export function hasOwnScroll(flow: Element): boolean {
  const overflow = getComputedStyle(flow).overflowY;
  return overflow === 'auto' || overflow === 'scroll';
}

/** Whether the flow element is what scrolls now: it has its own scrolling and more content than fits. */
export function scrollsItself(flow: Element): boolean {
  return hasOwnScroll(flow) && flow.scrollHeight > flow.clientHeight;
}

/**
 * The strip of the window the reading shows through, in viewport pixels: the window itself, or,
 * when the flow scrolls itself, the part of the flow's own box that lies inside the window (a flow
 * may sit below a header, and its page positions count from its own top).
 */
export function flowView(flow: Element): { top: number; height: number } {
  if (!hasOwnScroll(flow)) return { top: 0, height: window.innerHeight };
  const box = flow.getBoundingClientRect();
  const top = Math.max(0, box.top + flow.clientTop);
  const bottom = Math.min(window.innerHeight, box.top + flow.clientTop + flow.clientHeight);
  return { top, height: Math.max(0, bottom - top) };
}

/** The scroll position of the reading: the window's and the flow element's own, added. */
export function flowScrollPosition(flow: Element | null): number {
  return window.scrollY + (flow?.scrollTop ?? 0);
}

/** Calls `onScroll` on every scroll of the window or of the flow element (passive); returns the unsubscribe. */
export function listenToFlowScroll(flow: Element | null, onScroll: () => void): () => void {
  const options = { passive: true } as const;
  window.addEventListener('scroll', onScroll, options);
  flow?.addEventListener('scroll', onScroll, options);
  return () => {
    window.removeEventListener('scroll', onScroll);
    flow?.removeEventListener('scroll', onScroll);
  };
}

/** Elements inside `flow` that carry `data-page-index`, in document order. */
export function flowPageElements(flow: Element): HTMLElement[] {
  return [...flow.querySelectorAll<HTMLElement>('[data-page-index]')];
}
