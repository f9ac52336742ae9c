// When a press on a passage's text opens its tools: a short, still, primary press, or the keyboard.

export interface PassagePress {
  passage: number;
  x: number;
  y: number;
  time: number;
  cancelled: boolean;
}

export const PRESS_MOVE_LIMIT_PX = 10;
export const PRESS_CLICK_LIMIT_MS = 500;

/** A press begins; one from a secondary pointer (not the primary one, or not its main button) is cancelled at once. */
export function startPress(passage: number, x: number, y: number, time: number, secondary: boolean): PassagePress {
  return { passage, x, y, time, cancelled: secondary };
}

/** Moving more than 10 px from where the press began cancels it. */
export function movePress(press: PassagePress, x: number, y: number): PassagePress {
  if (press.cancelled || Math.hypot(x - press.x, y - press.y) <= PRESS_MOVE_LIMIT_PX) return press;
  return { ...press, cancelled: true };
}

/** Whether a click on passage `passage` toggles its sheet. */
export function clickToggles(press: PassagePress | undefined, passage: number, time: number, fromKeyboard: boolean): boolean {
  if (fromKeyboard) return true;
  return press !== undefined && press.passage === passage && !press.cancelled && time - press.time <= PRESS_CLICK_LIMIT_MS;
}
