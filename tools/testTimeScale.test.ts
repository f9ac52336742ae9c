import { describe, expect, it } from 'vitest';
import { testTimeScale } from './testTimeScale';

describe('testTimeScale', () => {
  it.each([
    [undefined, 1],
    ['', 1],
    ['3', 3],
    ['0.5', 0.5],
  ])('%j gives %d', (value, scale) => {
    expect(testTimeScale(value)).toBe(scale);
  });

  it.each(['0', '-2', 'fast', 'Infinity'])('%j is refused with its name', (value) => {
    expect(() => testTimeScale(value)).toThrow(`QUILLMERE_TEST_TIME_SCALE must be a positive number, not "${value}"`);
  });
});
