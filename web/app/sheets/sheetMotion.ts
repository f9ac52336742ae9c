// The spring that moves a sheet and the rule that decides whether a drag dismisses it.

export const SPRING_STIFFNESS = 460;
export const SPRING_DAMPING = 43;
export const MAX_TIME_STEP = 0.025;
export const REST_DISTANCE = 0.5;
export const REST_SPEED = 5;
export const OPENING_OFFSET = 36;
export const CLOSING_MARGIN = 48;
export const FALLBACK_CLOSING_HEIGHT = 400;
export const FALLBACK_DISMISS_HEIGHT = 500;
export const DRAG_THRESHOLD = 5;
export const STALE_VELOCITY_MS = 100;
export const DISMISS_DISTANCE = 160;
export const DISMISS_FRACTION = 0.28;
export const FLICK_DISTANCE = 24;
export const FLICK_SPEED = 650;

export interface SpringState {
  /** Pixels below the resting place. */
  offset: number;
  /** Pixels per second, downward positive. */
  speed: number;
}

/** Advances the spring by `seconds` (clamped to the longest step); reports whether it came to rest. */
export function stepSpring(state: SpringState, target: number, seconds: number): boolean {
  const dt = Math.min(MAX_TIME_STEP, Math.max(0, seconds));
  state.speed += (-SPRING_STIFFNESS * (state.offset - target) - SPRING_DAMPING * state.speed) * dt;
  state.offset += state.speed * dt;
  if (Math.abs(state.offset - target) < REST_DISTANCE && Math.abs(state.speed) < REST_SPEED) {
    state.offset = target;
    state.speed = 0;
    return true;
  }
  return false;
}

/** Whether a released drag closes the sheet: far enough, or a quick downward flick; never when moving up. */
export function shouldDismissSheet(offset: number, speed: number, height: number): boolean {
  if (speed < 0) return false;
  const measured = height > 0 ? height : FALLBACK_DISMISS_HEIGHT;
  if (offset > Math.min(DISMISS_DISTANCE, DISMISS_FRACTION * measured)) return true;
  return offset > FLICK_DISTANCE && speed > FLICK_SPEED;
}

/** Whether the reader asked the system for reduced motion. */
export function prefersReducedMotion(): boolean {
  return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
}
