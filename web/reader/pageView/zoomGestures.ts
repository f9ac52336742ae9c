// The source page's zoom gestures (pinch, double tap, Control/Command with the wheel) as a small
// state machine: it proposes zooms about a point and says when to commit, draw nothing itself.

export const DOUBLE_TAP_MS = 320;
export const DOUBLE_TAP_DISTANCE = 32;
export const WHEEL_COMMIT_MS = 180;
export const WHEEL_ZOOM_DIVISOR = 320;

export interface Point {
  x: number;
  y: number;
}

export interface GestureTarget {
  /** The zoom shown now: the preview while one is pending, else the committed zoom. */
  effectiveZoom(): number;
  propose(zoom: number, point: Point): void;
  commit(): void;
  /** Clears the document selection and hides the selection toolbar. */
  dropSelection(): void;
  evaluateSelection(): void;
}

interface Pinch {
  startDistance: number;
  startZoom: number;
}

const distance = (a: Point, b: Point) => Math.hypot(a.x - b.x, a.y - b.y);

export class ZoomGestures {
  private readonly pointers = new Map<number, Point>();
  private pinch: Pinch | undefined;
  private lastTap: { time: number; point: Point } | undefined;
  private gestureEnded = Number.NEGATIVE_INFINITY;
  private wheelTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly target: GestureTarget) {}

  pointerDown(id: number, point: Point): void {
    this.pointers.set(id, point);
    if (this.pointers.size !== 2) return;
    const [a, b] = [...this.pointers.values()];
    this.pinch = { startDistance: distance(a, b), startZoom: this.target.effectiveZoom() };
    this.target.dropSelection();
  }

  pointerMove(id: number, point: Point): void {
    if (!this.pointers.has(id)) return;
    this.pointers.set(id, point);
    if (!this.pinch || this.pointers.size !== 2 || !(this.pinch.startDistance > 0)) return;
    const [a, b] = [...this.pointers.values()];
    const scale = distance(a, b) / this.pinch.startDistance;
    this.target.propose(this.pinch.startZoom * scale, { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });
  }

  /** Returns whether a pinch was active before this pointer left. */
  pointerCancel(id: number, time: number): boolean {
    const pinching = this.pinch !== undefined;
    this.pointers.delete(id);
    if (pinching && this.pointers.size < 2) {
      this.pinch = undefined;
      this.gestureEnded = time;
      this.target.commit();
    }
    return pinching;
  }

  pointerUp(id: number, point: Point, time: number): void {
    const wasPinching = this.pointerCancel(id, time);
    if (wasPinching || this.recentlyEnded(time)) return;
    const previous = this.lastTap;
    if (previous && time - previous.time < DOUBLE_TAP_MS && distance(previous.point, point) < DOUBLE_TAP_DISTANCE) {
      this.lastTap = undefined;
      this.gestureEnded = time;
      this.target.dropSelection();
      this.target.propose(this.target.effectiveZoom() > 1 ? 1 : 2, point);
      this.target.commit();
      return;
    }
    this.lastTap = { time, point };
    this.target.evaluateSelection();
  }

  /** Whether a gesture ended less than 320 ms before `time`. */
  recentlyEnded(time: number): boolean {
    return time - this.gestureEnded < DOUBLE_TAP_MS;
  }

  /** A wheel step with Control or Command held; the commit follows 180 ms after the last one. */
  wheel(deltaY: number, point: Point): void {
    this.target.propose(this.target.effectiveZoom() * Math.exp(-deltaY / WHEEL_ZOOM_DIVISOR), point);
    clearTimeout(this.wheelTimer);
    this.wheelTimer = setTimeout(() => {
      this.wheelTimer = undefined;
      this.target.commit();
    }, WHEEL_COMMIT_MS);
  }

  dispose(): void {
    clearTimeout(this.wheelTimer);
  }
}
