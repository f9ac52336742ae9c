import { describe, expect, test } from 'vitest';
import { keepsHyphenBesideCapital, keepsLineEndHyphen, TextAtHand } from './lineEndHyphens';

describe('keepsLineEndHyphen', () => {
  test.each([
    ['a typesetter’s break', 'for ex-', 'ample in the laboratory.', [], false],
    ['a compound with a hyphen already', 'lighter-than-', 'air craft', [], true],
    ['a compound the text writes so inside a line', 'a trade-', 'off between them', ['the trade-off is plain'], true],
    ['a word the text writes joined inside a line', 'a self-', 'ish act', ['a selfish man'], false],
    ['a first part that keeps its hyphen', 'a well-', 'known result', [], true],
    ['a closed word that first part begins', 'their well-', 'being at school', [], false],
    ['a compound adjective after a noun', 'large, research-', 'focused universities', [], true],
    ['the same word after a prefix of closed words', 'are inter-', 'related closely', [], false],
    ['the same word after a short prefix', 'was re-', 'focused on it', [], false],
  ])('%s', (_, joined, next, elsewhere, keeps) => {
    const atHand = new TextAtHand(() => [joined, next, ...elsewhere]);
    expect(keepsLineEndHyphen(joined, next, atHand)).toBe(keeps);
  });
});

describe('keepsHyphenBesideCapital', () => {
  test.each([
    ['a compound of names', 'a fourth-order Runge-', 'Kutta method', [], true],
    ['a compound the text writes so inside a line', 'the TUG-', 'boat article', ['in TUG-boat itself'], true],
    ['a name the text writes closed elsewhere', 'your Bib-', 'TeX bibliography', ['run BibTeX first'], false],
  ])('%s', (_, joined, next, elsewhere, keeps) => {
    const atHand = new TextAtHand(() => [joined, next, ...elsewhere]);
    expect(keepsHyphenBesideCapital(joined, next, atHand)).toBe(keeps);
  });
});
