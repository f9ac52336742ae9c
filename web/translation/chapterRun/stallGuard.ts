// One attempt at a page that must keep making progress: it fails as stalled, and its signal aborts,
// when `stallMs` pass without a call of `progress`.
import { PageRunIncompleteError } from '../pageRun/pageRunErrors';

export type GuardedAttempt<T> = (signal: AbortSignal, progress: () => void) => Promise<T>;

/**
 * Runs `start` with a signal that aborts with the run's `signal` or `attempt`'s own, and races it
 * against the stall timer, which each `progress` call restarts until the attempt settles.
 */
export async function raceStall<T>(signal: AbortSignal, attempt: AbortController, stallMs: number, start: GuardedAttempt<T>): Promise<T> {
  const attemptSignal = AbortSignal.any([signal, attempt.signal]);
  const stall = Promise.withResolvers<never>();
  let timer: ReturnType<typeof setTimeout> | undefined;
  let settled = false;
  const progress = () => {
    if (settled) return;
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(() => {
      settled = true;
      attempt.abort();
      stall.reject(new PageRunIncompleteError('stalled'));
    }, stallMs);
  };
  progress();
  const run = Promise.resolve().then(() => start(attemptSignal, progress));
  run.catch(() => undefined);
  try {
    return await Promise.race([run, stall.promise]);
  } finally {
    settled = true;
    if (timer !== undefined) clearTimeout(timer);
  }
}
