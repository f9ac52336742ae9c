import { describe, expect, it } from 'vitest';
import { OPENING_OFFSET, shouldDismissSheet, stepSpring } from './sheetMotion';

describe('shouldDismissSheet', () => {
  it.each([
    ['600 px sheet dragged 170 px, released slowly', 170, 0, 600, true],
    ['600 px sheet dragged 150 px, released slowly', 150, 0, 600, false],
    ['dragged 30 px, released at 700 px/s', 30, 700, 600, true],
    ['dragged 30 px at exactly 650 px/s', 30, 650, 600, false],
    ['dragged 24 px at 900 px/s', 24, 900, 600, false],
    ['dragged 200 px but moving upward', 200, -50, 600, false],
    ['short sheet: 0.28 of 300 px is the limit', 85, 0, 300, true],
    ['short sheet below its limit', 84, 0, 300, false],
    ['unmeasured sheet uses 500 px', 141, 0, 0, true],
    ['unmeasured sheet below 140 px', 139, 0, 0, false],
  ])('%s', (_name, offset, speed, height, expected) => {
    expect(shouldDismissSheet(offset, speed, height)).toBe(expected);
  });
});

describe('stepSpring', () => {
  it('settles from the opening offset at rest within half a second of frames', () => {
    const state = { offset: OPENING_OFFSET, speed: 0 };
    let frames = 0;
    while (!stepSpring(state, 0, 1 / 60)) frames += 1;
    expect(state).toEqual({ offset: 0, speed: 0 });
    expect(frames).toBeLessThan(30);
  });

  it('clamps a long pause between frames to one short step', () => {
    const slow = { offset: 100, speed: 0 };
    const capped = { offset: 100, speed: 0 };
    stepSpring(slow, 0, 5);
    stepSpring(capped, 0, 0.025);
    expect(slow).toEqual(capped);
  });
});
