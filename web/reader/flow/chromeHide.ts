// Whether the reading chrome is hidden: it fades out during a steady downward scroll and comes
// back when the reader pauses, scrolls back or touches the screen.

export interface ChromeHideState {
  hidden: boolean;
  /** Where the current downward run began, or nothing outside a run. */
  from: number | null;
  /** When the run began, in milliseconds of the high-resolution clock. */
  startedAt: number;
  furthest: number;
}

export type ChromeHideEvent = { type: 'scroll'; y: number; at: number } | { type: 'settle' } | { type: 'wake' };

export const initialChromeHideState: ChromeHideState = { hidden: false, from: null, startedAt: 0, furthest: 0 };

export const HIDE_AFTER_PX = 48;
export const HIDE_AFTER_MS = 400;
export const SHOW_AFTER_UP_PX = 24;
export const SETTLE_MS = 420;

export function reduceChromeHide(state: ChromeHideState, event: ChromeHideEvent): ChromeHideState {
  if (event.type !== 'scroll') {
    if (!state.hidden && state.from === null) return state;
    return { ...state, hidden: false, from: null };
  }
  const { y, at } = event;
  if (state.from === null || y < state.furthest - SHOW_AFTER_UP_PX) {
    return { hidden: false, from: y, startedAt: at, furthest: y };
  }
  const furthest = Math.max(state.furthest, y);
  const hidden = state.hidden || (at - state.startedAt >= HIDE_AFTER_MS && furthest - state.from >= HIDE_AFTER_PX);
  return { hidden, from: state.from, startedAt: state.startedAt, furthest };
}
