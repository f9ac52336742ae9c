// Keeps keyboard focus inside the newest open panel, makes the rest of the page inert and locks
// the page's scrolling while any panel is open.

const FOCUSABLE_SELECTOR =
  'button:not(:disabled), a[href], input:not(:disabled), textarea:not(:disabled), select:not(:disabled), [tabindex]:not([tabindex="-1"])';

interface ScrollLock {
  overflow: string;
  position: string;
  top: string;
  width: string;
  scrollY: number;
}

const trapped: HTMLElement[] = [];
const inertBefore = new Map<Element, boolean>();
let scrollLock: ScrollLock | undefined;

function isShown(element: HTMLElement, container: HTMLElement): boolean {
  if (element.hidden || element.closest('[hidden], [inert]')) return false;
  for (let node: HTMLElement | null = element; node; node = node.parentElement) {
    const style = getComputedStyle(node);
    if (style.display === 'none' || style.visibility === 'hidden') return false;
    if (node === container) break;
  }
  return true;
}

/** The elements of `container` that Tab can reach, in document order. */
export function focusableElements(container: HTMLElement): HTMLElement[] {
  return Array.from(container.querySelectorAll<HTMLElement>(FOCUSABLE_SELECTOR)).filter((element) =>
    isShown(element, container),
  );
}

function topContainer(): HTMLElement | undefined {
  return trapped[trapped.length - 1];
}

function focusInto(container: HTMLElement): void {
  const [first] = focusableElements(container);
  (first ?? container).focus({ preventScroll: true });
}

function setInert(element: Element, inert: boolean): void {
  if (inert) element.setAttribute('inert', '');
  else element.removeAttribute('inert');
}

function lockPage(container: HTMLElement): void {
  const body = document.body;
  const scrollY = window.scrollY;
  scrollLock = {
    overflow: body.style.overflow,
    position: body.style.position,
    top: body.style.top,
    width: body.style.width,
    scrollY,
  };
  body.style.overflow = 'hidden';
  body.style.position = 'fixed';
  body.style.top = `-${scrollY}px`;
  body.style.width = '100%';
  for (const child of Array.from(body.children)) {
    if (child.contains(container)) continue;
    inertBefore.set(child, child.hasAttribute('inert'));
    setInert(child, true);
  }
}

function unlockPage(): void {
  for (const [element, wasInert] of inertBefore) setInert(element, wasInert);
  inertBefore.clear();
  const lock = scrollLock;
  scrollLock = undefined;
  if (!lock) return;
  const body = document.body;
  body.style.overflow = lock.overflow;
  body.style.position = lock.position;
  body.style.top = lock.top;
  body.style.width = lock.width;
  window.scrollTo(window.scrollX, lock.scrollY);
}

/** Traps focus in `container` and returns the release operation (safe to call more than once). */
export function trapFocusInSheet(container: HTMLElement): () => void {
  const previousFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  const below = topContainer();
  if (below) setInert(below, true);
  else lockPage(container);
  trapped.push(container);
  focusInto(container);

  const onFocusIn = (event: FocusEvent) => {
    if (topContainer() !== container) return;
    const target = event.target;
    if (target instanceof Node && !container.contains(target)) focusInto(container);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Tab' || topContainer() !== container) return;
    const items = focusableElements(container);
    if (items.length === 0) {
      event.preventDefault();
      container.focus({ preventScroll: true });
      return;
    }
    const active = document.activeElement;
    const first = items[0];
    const last = items[items.length - 1];
    if (event.shiftKey) {
      if (active === first || active === container) {
        event.preventDefault();
        last.focus({ preventScroll: true });
      }
    } else if (active === last || active === container) {
      event.preventDefault();
      first.focus({ preventScroll: true });
    }
  };

  document.addEventListener('focusin', onFocusIn);
  document.addEventListener('keydown', onKeyDown);

  let released = false;
  return () => {
    if (released) return;
    released = true;
    document.removeEventListener('focusin', onFocusIn);
    document.removeEventListener('keydown', onKeyDown);
    const wasTop = topContainer() === container;
    const index = trapped.lastIndexOf(container);
    if (index >= 0) trapped.splice(index, 1);
    setInert(container, false);
    const newTop = topContainer();
    if (!newTop) unlockPage();
    else if (wasTop) setInert(newTop, false);
    if (!wasTop) return;
    if (previousFocus && previousFocus.isConnected && !previousFocus.closest('[inert]')) {
      previousFocus.focus({ preventScroll: true });
    } else if (newTop) {
      focusInto(newTop);
    }
  };
}
