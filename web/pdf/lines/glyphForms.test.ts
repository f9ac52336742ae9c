import { describe, expect, test } from 'vitest';
import { isSpacingAccent, isSpacingAccentAmidSpace, normaliseGlyphForms } from './glyphForms';

describe('normaliseGlyphForms', () => {
  test.each([
    ['an accent drawn before a dotless letter', 'na¨ıve', 'naïve'],
    ['an accent drawn before its letter', 'caf´e and Jos´e', 'café and José'],
    ['an accent after the last letter of a word', 'Rene´ came', 'René came'],
    ['cedilla, ring, caron and tilde', 'gar¸con, ˚Angstr¨om, ˇCapek, ma˜nana', 'garçon, Ångström, Čapek, mañana'],
    ['an accent used as an apostrophe stays', 'don´t', 'don´t'],
    ['an accent with no letter beside it stays', 'a ¨ b ´', 'a ¨ b ´'],
    ['an accent alone stays', '¨', '¨'],
    ['ligatures are spelt out', 'ﬁne ﬂow ﬀ ﬃ', 'fine flow ff ffi'],
    ['full-width CJK punctuation stays', '心臟，腔室。', '心臟，腔室。'],
    ['composed text is unchanged', 'Gödel, Erdős', 'Gödel, Erdős'],
    ['a copyright sign drawn as a c over a circle', 'Copyright c© 2009; Copyright c ©2009; c⃝ 2010; ©c 2011', 'Copyright © 2009; Copyright ©2009; © 2010; © 2011'],
    ['a c that belongs to a word stays', 'abc© Inc, ©cat', 'abc© Inc, ©cat'],
  ])('%s', (_name, text, expected) => {
    expect(normaliseGlyphForms(text)).toBe(expected);
  });
});

describe('isSpacingAccentAmidSpace', () => {
  test.each([
    ['\u00b4', true],
    [' \u00a8 ', true],
    ['\u00a0\u02c7\n', true],
    ['\u00b4\u00b4', false],
    ['e\u00b4', false],
    ['\u00b4 e', false],
    ['word ', false],
    ['', false],
    [' \t', false],
    ['\u{1d400}', false],
  ])('%j is one spacing accent amid white space: %s', (text, expected) => {
    expect(isSpacingAccentAmidSpace(text)).toBe(expected);
    expect(isSpacingAccent(text.trim())).toBe(expected);
  });
});
