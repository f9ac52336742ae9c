// Hides the reading chrome during a steady downward scroll of the flow. The chrome is every
// element marked `data-flow-chrome`: under `html[data-flow-hidden]` the stylesheet fades it out,
// and this hook makes it inert so that it takes neither the pointer nor keyboard focus.
import { useEffect } from 'react';
import { initialChromeHideState, reduceChromeHide, SETTLE_MS, type ChromeHideEvent } from './chromeHide';
import { flowScrollPosition, listenToFlowScroll } from './flowScrolling';
import './flow.css';

export const FLOW_HIDDEN = 'data-flow-hidden';
export const FLOW_CHROME = 'data-flow-chrome';

function showChrome(hidden: boolean): void {
  const root = document.documentElement;
  if (hidden) root.setAttribute(FLOW_HIDDEN, '');
  else root.removeAttribute(FLOW_HIDDEN);
  for (const element of document.querySelectorAll<HTMLElement>(`[${FLOW_CHROME}]`)) element.inert = hidden;
}

/**
 * @param enabled while the flow element exists
 * @param suspended while any of the desk's sheets or its quiz is open: the chrome shows
 */
export function useFlowChromeHiding(enabled: boolean, suspended: boolean, flow: HTMLElement | null): void {
  useEffect(() => {
    if (!enabled || suspended) {
      showChrome(false);
      return;
    }
    let state = initialChromeHideState;
    let settleTimer: ReturnType<typeof setTimeout> | undefined;
    const feed = (event: ChromeHideEvent) => {
      const next = reduceChromeHide(state, event);
      const changed = next.hidden !== state.hidden;
      state = next;
      if (changed) showChrome(next.hidden);
    };
    const stopListening = listenToFlowScroll(flow, () => {
      feed({ type: 'scroll', y: flowScrollPosition(flow), at: performance.now() });
      clearTimeout(settleTimer);
      settleTimer = setTimeout(() => feed({ type: 'settle' }), SETTLE_MS);
    });
    const wake = () => feed({ type: 'wake' });
    window.addEventListener('pointerdown', wake, { passive: true });
    return () => {
      stopListening();
      window.removeEventListener('pointerdown', wake);
      clearTimeout(settleTimer);
      showChrome(false);
    };
  }, [enabled, suspended, flow]);
}
