import { describe, expect, it } from 'vitest';
import { leadingUnits, trailingUnits, wellFormed } from './codePoints';

const italicA = '\u{1D44E}';

describe('leadingUnits', () => {
  it.each([
    ['shorter text whole', 'abc', 5, 'abc'],
    ['exact length whole', 'abcde', 5, 'abcde'],
    ['plain cut', 'abcdef', 5, 'abcde'],
    ['a pair across the cut is left out', `abcd${italicA}x`, 5, 'abcd'],
    ['a pair before the cut is kept', `abc${italicA}x`, 5, `abc${italicA}`],
  ])('%s', (_name, text, limit, expected) => {
    expect(leadingUnits(text, limit)).toBe(expected);
  });
});

describe('trailingUnits', () => {
  it.each([
    ['shorter text whole', 'abc', 5, 'abc'],
    ['exact length whole', 'abcde', 5, 'abcde'],
    ['plain cut', 'abcdef', 5, 'bcdef'],
    ['a pair across the cut is left out', `x${italicA}abcd`, 5, 'abcd'],
    ['a pair after the cut is kept', `x${italicA}abc`, 5, `${italicA}abc`],
  ])('%s', (_name, text, limit, expected) => {
    expect(trailingUnits(text, limit)).toBe(expected);
  });
});

describe('wellFormed', () => {
  it.each([
    ['lone high', 'a\uD835b', 'a\uFFFDb'],
    ['lone low', '\uDC4Ex', '\uFFFDx'],
    ['pair kept', italicA, italicA],
  ])('%s', (_name, text, expected) => {
    expect(wellFormed(text)).toBe(expected);
  });
});
