import { describe, expect, test } from 'vitest';
import { monospacedFontNames } from './monospacedFonts';

const SIZE = 9;
/** A run of text in font F, as wide as its characters times `share` of the size (or as `width`). */
const run = (str: string, share: number, width = str.length * share * SIZE) => ({ str, fontName: 'F', width, transform: [SIZE, 0, 0, SIZE, 0, 0] });
const courier = (str: string) => run(str, 0.6);
/** A proportional face: every run a little narrower or wider per character than the last. */
const proportional = (texts: string[]) => texts.map((text, i) => run(text, 0.44 + 0.01 * i));

describe('monospacedFontNames', () => {
  test.each([
    ['runs of code that all advance alike', [courier('function total(values) {'), courier('return result;'), courier('let sum = 0;')], true],
    ['two runs of code that advance alike', [courier('function joinLines(texts: string[]) {'), courier('let whole: string;')], true],
    ['prose whose runs differ', proportional(['The heart has four chambers', 'that work together to move', 'blood through the body']), false],
    ['two runs of prose that happen to agree', [run('Two lines of prose', 0.45), run('that agree by chance', 0.45)], false],
    ['runs of digits only (tabular figures)', [run('2020', 0.5), run('1999', 0.5), run('2010', 0.5)], false],
    ['one run', [courier('return result;')], false],
    ['runs that differ only in their numbers', [1, 2, 3, 4].map((n) => run(`Body line ${n} of the section runs on.`, 0.45)), false],
    [
      'code displayed and code set inline a little narrower, per character',
      [run('\\multido{}{10}{\\TeX\\ }', 0.5148), run('\\multido{\\n=2+3}{10}', 0.5147), run('\\dx=4cm+5pt', 0.5126), run('\\n=3+7.05', 0.5126)],
      true,
    ],
    ['a caption\'s credit in brackets, a little apart, per character', [run('(credit: Public', 0.45), run('Affairs Office Fort Wainwright)', 0.4485)], false],
    ['prose runs a little apart, per character', [run('Two lines of prose', 0.45), run('that agree nearly', 0.4485), run('by chance alone', 0.4505)], false],
    ['runs of code among many that differ', [...proportional(['a one', 'a two', 'a three', 'a four']), courier('x = 1;'), courier('y = 2;')], false],
  ])('%s: %s', (_, items, expected) => {
    expect(monospacedFontNames(items, {}).has('F')).toBe(expected);
  });

  test('a face the file marks monospaced is taken at its word', () => {
    expect(monospacedFontNames([run('x', 0.6)], { F: { fontFamily: 'monospace' } }).has('F')).toBe(true);
  });
});
