// Times the work of the flow hooks per animation frame: every scroll, wheel, pointer and key
// listener, every observer callback and every animation-frame callback of the page is timed, and
// the time is added to the frame it ran in. React's own root listeners for those events are timed
// too, so the figure is an upper bound. Loaded before anything else of the page.
declare global {
  interface Window {
    hookTiming: { frameWork: number[]; frameTimes: number[]; recording: boolean };
  }
}

const timing = { frameWork: [] as number[], frameTimes: [] as number[], recording: false };
window.hookTiming = timing;
let current = 0;

function timed<A extends unknown[], R>(run: (...args: A) => R): (...args: A) => R {
  return function (this: unknown, ...args: A) {
    const started = performance.now();
    try {
      return run.apply(this, args);
    } finally {
      current += performance.now() - started;
    }
  };
}

const TIMED_EVENTS = new Set(['scroll', 'wheel', 'pointerdown', 'touchstart', 'keydown']);
const wrapped = new WeakMap<object, EventListener>();
const addEventListener = EventTarget.prototype.addEventListener;
const removeEventListener = EventTarget.prototype.removeEventListener;
EventTarget.prototype.addEventListener = function (type, listener, options) {
  if (!TIMED_EVENTS.has(type) || typeof listener !== 'function') return addEventListener.call(this, type, listener, options);
  let timedListener = wrapped.get(listener);
  if (!timedListener) {
    timedListener = timed(listener);
    wrapped.set(listener, timedListener);
  }
  addEventListener.call(this, type, timedListener, options);
};
EventTarget.prototype.removeEventListener = function (type, listener, options) {
  const timedListener = typeof listener === 'function' ? wrapped.get(listener) : undefined;
  removeEventListener.call(this, type, timedListener ?? listener, options);
};

for (const name of ['IntersectionObserver', 'MutationObserver', 'ResizeObserver'] as const) {
  const Original = window[name] as unknown as new (callback: (...args: unknown[]) => void, options?: unknown) => object;
  (window as unknown as Record<string, unknown>)[name] = class extends Original {
    constructor(callback: (...args: unknown[]) => void, options?: unknown) {
      super(timed(callback), options);
    }
  };
}

const requestFrame = window.requestAnimationFrame.bind(window);
window.requestAnimationFrame = (callback) => requestFrame(timed(callback));

/** The bench's own frame loop: closes each frame's bucket. */
function onFrame(now: number) {
  if (timing.recording) {
    timing.frameWork.push(current);
    timing.frameTimes.push(now);
  }
  current = 0;
  requestFrame(onFrame);
}
requestFrame(onFrame);

export {};
