import { afterEach, describe, expect, it, vi } from 'vitest';
import { ZoomGestures, type GestureTarget } from './zoomGestures';

function target(initial: number) {
  const state = { committed: initial, preview: undefined as number | undefined, commits: [] as number[], evaluated: 0, dropped: 0 };
  const handlers: GestureTarget = {
    effectiveZoom: () => state.preview ?? state.committed,
    propose(zoom) {
      const next = Math.min(3, Math.max(1, zoom));
      if (next !== handlers.effectiveZoom()) state.preview = next;
    },
    commit() {
      if (state.preview === undefined) return;
      state.committed = state.preview;
      state.preview = undefined;
      state.commits.push(state.committed);
    },
    dropSelection: () => void (state.dropped += 1),
    evaluateSelection: () => void (state.evaluated += 1),
  };
  return { state, gestures: new ZoomGestures(handlers) };
}

const at = (x: number, y = 100) => ({ x, y });

afterEach(() => vi.useRealTimers());

describe('zoom gestures', () => {
  it.each([
    [1.5, 1],
    [1, 2],
  ])('a double tap at %s goes to %s at once', (from, to) => {
    const { state, gestures } = target(from);
    gestures.pointerDown(1, at(50));
    gestures.pointerUp(1, at(50), 1000);
    gestures.pointerDown(1, at(55));
    gestures.pointerUp(1, at(55), 1200);
    expect(state.commits).toEqual([to]);
    expect(state.evaluated).toBe(1);
  });

  it('a tap far away or late is no double tap', () => {
    const { state, gestures } = target(1);
    gestures.pointerUp(1, at(50), 1000);
    gestures.pointerUp(1, at(150), 1100);
    gestures.pointerUp(1, at(150), 1500);
    expect(state.commits).toEqual([]);
    expect(state.evaluated).toBe(3);
  });

  it('a pinch past 3 stops at 3, commits on release, and the next taps within 320 ms are no double tap', () => {
    const { state, gestures } = target(2);
    gestures.pointerDown(1, at(100));
    gestures.pointerDown(2, at(200));
    gestures.pointerMove(2, at(400));
    expect(state.preview).toBe(3);
    gestures.pointerUp(2, at(400), 1000);
    gestures.pointerUp(1, at(100), 1010);
    expect(state.commits).toEqual([3]);
    gestures.pointerDown(1, at(100));
    gestures.pointerUp(1, at(100), 1100);
    gestures.pointerDown(1, at(100));
    gestures.pointerUp(1, at(100), 1200);
    expect(state.commits).toEqual([3]);
    expect(state.dropped).toBe(1);
  });

  it('a wheel burst previews and commits once, 180 ms after the last step; wheel-out stops at 1', () => {
    vi.useFakeTimers();
    const { state, gestures } = target(1);
    for (let step = 0; step < 5; step += 1) {
      gestures.wheel(-100, at(10));
      vi.advanceTimersByTime(100);
    }
    expect(state.commits).toEqual([]);
    vi.advanceTimersByTime(80);
    expect(state.commits).toHaveLength(1);
    expect(state.committed).toBeCloseTo(Math.min(3, Math.exp(500 / 320)), 5);
    gestures.wheel(5000, at(10));
    vi.advanceTimersByTime(180);
    expect(state.committed).toBe(1);
  });
});
