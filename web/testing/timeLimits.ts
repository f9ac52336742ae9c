// A unit-test setup file: `vi.waitFor` waits as long as the scaled unit wait limit unless a test
// names its own (Vitest's default of one second fails a correct test on a busy machine).
import { vi } from 'vitest';
import { hangLimits, scaledLimitMs } from '../../tools/testTimeScale';

const waitFor = vi.waitFor;
const timeout = scaledLimitMs(hangLimits.unitWaitMs);
vi.waitFor = ((callback, options) =>
  waitFor(callback, typeof options === 'number' ? options : { timeout, ...options })) as typeof vi.waitFor;
