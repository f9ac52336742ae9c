// One scale for every limit that only guards a test against a hang: Vitest's per-test limit, the
// browser runner's per-test limit and the desktop harness's waits all multiply their default by
// QUILLMERE_TEST_TIME_SCALE (default 1; 3 gives three times as long). The defaults hold on a
// machine loaded with four busy processes per core; a slower machine raises the scale.
// No test decides anything by these limits: a test that reaches one has hung.

/** The scale in force: a positive number, or 1 when the variable is unset or empty. */
export function testTimeScale(value: string | undefined = process.env.QUILLMERE_TEST_TIME_SCALE): number {
  if (value === undefined || value.trim() === '') return 1;
  const scale = Number(value);
  if (!Number.isFinite(scale) || scale <= 0) {
    throw new Error(`QUILLMERE_TEST_TIME_SCALE must be a positive number, not "${value}"`);
  }
  return scale;
}

/** `baseMs` stretched by the scale, in whole milliseconds. */
export const scaledLimitMs = (baseMs: number): number => Math.round(baseMs * testTimeScale());

/** The defaults, before scaling. */
export const hangLimits = {
  /** One unit test. */
  unitTestMs: 120_000,
  /** A unit test's wait for a condition (vi.waitFor, waitUntil). */
  unitWaitMs: 15_000,
  /** One browser test. */
  browserTestMs: 60_000,
  /** A desktop test's wait for a condition in the real window. */
  desktopWaitMs: 60_000,
} as const;
