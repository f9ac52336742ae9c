import { vi } from 'vitest';

/**
 * The timers a test fakes when it also uses a real store over fake-indexeddb: fake-indexeddb runs
 * its work with setImmediate, which stays real so that the store's requests complete.
 */
export const timersFakedBesideTheStore = ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] as const;

/** Event-loop turns given to the store between two steps of the clock: enough for chains of dozens of requests. */
const storeTurns = 500;

/**
 * Moves the fake clock forward by `ms` in steps of at most `step`, letting the store's queued
 * requests run before each step and after the last one. A timer due at a given time still fires
 * exactly then; only the store's work, which takes no fake time, runs between the steps.
 */
export async function advanceWithStore(ms: number, step = 1_000): Promise<void> {
  for (let passed = 0; ; passed += step) {
    for (let turn = 0; turn < storeTurns; turn += 1) await new Promise((resolve) => setImmediate(resolve));
    if (passed >= ms) return;
    await vi.advanceTimersByTimeAsync(Math.min(step, ms - passed));
  }
}
