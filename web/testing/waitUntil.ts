// Waiting for an event in a unit test: poll its condition until it holds. The only time involved
// is the limit that guards against a hang (scaled by QUILLMERE_TEST_TIME_SCALE); nothing is
// decided by how long the wait took.
import { act } from 'react';
import { hangLimits, scaledLimitMs } from '../../tools/testTimeScale';

export interface WaitOptions {
  /** Named in the failure. */
  what?: string;
  /** The hang guard; default: the unit wait limit, scaled. */
  limitMs?: number;
}

type Condition = () => boolean | Promise<boolean>;

/** One turn of the event loop: lets work queued behind a zero-delay timer run. Decides nothing by time. */
export const nextTurn = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

async function poll(holds: Condition, turn: () => Promise<unknown>, options: WaitOptions): Promise<void> {
  const limitMs = options.limitMs ?? scaledLimitMs(hangLimits.unitWaitMs);
  const deadline = performance.now() + limitMs;
  for (;;) {
    // A condition that answers at once is not awaited: nothing else runs between it and the next turn.
    const result = holds();
    if (typeof result === 'boolean' ? result : await result) return;
    if (performance.now() > deadline) throw new Error(`${options.what ?? 'the awaited condition'} did not come about within ${limitMs} ms`);
    await turn();
  }
}

/** Resolves once `check` holds; the code under test runs between the checks. Needs real timers. */
export const waitUntil = (check: Condition, options: WaitOptions = {}): Promise<void> =>
  poll(check, nextTurn, options);

/** `waitUntil` for React components: the turns between the checks run inside `act`. */
export const actUntil = (check: () => boolean, options: WaitOptions = {}): Promise<void> => poll(check, () => act(nextTurn), options);
