import { describe, expect, test } from 'vitest';
import type { ContentBlock } from '../../store';
import { lineBlock } from '../testing/blockFixtures';
import { groupBlocksIntoParagraphs } from './paragraphs';

type Spec = [text: string, x: number, y: number, width: number, height?: number];

/** Lines of page 0 in the order given (the order of their tops, as the line builder hands them on). */
function lines(specs: readonly Spec[]): ContentBlock[] {
  return specs.map(([text, x, y, width, height], readingOrder) => lineBlock(text, { x, y, width, height: height ?? 0.012, readingOrder }));
}

const read = (blocks: readonly ContentBlock[]) => groupBlocksIntoParagraphs(blocks).map(({ kind, text }) => `${kind}: ${text}`);

const ABOVE: Spec[] = [
  ['Here e, m are the electron charge and mass; p is the electron momentum. For the', 0.18, 0.167, 0.64],
  ['transition in cuprous oxide the energy of interaction can be written as:', 0.18, 0.182, 0.47],
];
/** A display as the line builder leaves it: a sum with its limit, a fraction, an integral, the number. */
const DISPLAY: Spec[] = [
  ['∑∞ ∫', 0.28, 0.197, 0.057, 0.0158],
  ['Fn(x)', 0.375, 0.205, 0.037, 0.0136],
  ['= BnCn', 0.426, 0.212, 0.05, 0.0132],
  ['An', 0.305, 0.213, 0.019],
  ['dx', 0.348, 0.213, 0.017],
  ['(5)', 0.802, 0.213, 0.02],
  ['An + Bn', 0.367, 0.221, 0.052, 0.0136],
  ['i=0', 0.283, 0.23, 0.017, 0.0083],
];
const FORMULA = 'table: ∑∞ ∫ An i=0 dx Fn(x) An + Bn = BnCn (5)';
const ABOVE_TEXT = 'paragraph: Here e, m are the electron charge and mass; p is the electron momentum. For the transition in cuprous oxide the energy of interaction can be written as:';

describe('display lines', () => {
  test.each<[string, Spec[], string[]]>([
    [
      'a display between sentences is one block kept as set, in its place',
      [...ABOVE, ...DISPLAY, ['Here we introduced the initial state of the system, which transforms as', 0.18, 0.246, 0.64]],
      [ABOVE_TEXT, FORMULA, 'paragraph: Here we introduced the initial state of the system, which transforms as'],
    ],
    [
      'a display a sentence runs through is a line of its paragraph',
      [...ABOVE.slice(0, 1), ['transition in cuprous oxide the energy of interaction is', 0.18, 0.182, 0.4], ...DISPLAY, ['where An and Bn are the coefficients of the expansion.', 0.18, 0.246, 0.4]],
      [
        'paragraph: Here e, m are the electron charge and mass; p is the electron momentum. For the transition in cuprous oxide the energy of interaction is ∑∞ ∫ An i=0 dx Fn(x) An + Bn = BnCn (5) where An and Bn are the coefficients of the expansion.',
      ],
    ],
    [
      "a heading's marks set taller beside its words are the heading's",
      [
        ['. . . ˙˙˙', 0.49, 0.085, 0.126, 0.0277],
        ['.,.,., X and Ẋ˙˙˙', 0.511, 0.095, 0.191, 0.0227],
        ['1 Testing in headers and TOC:', 0.108, 0.099, 0.375, 0.0181],
        ['The section tests the dots in a heading and in the contents of the book.', 0.108, 0.15, 0.7],
      ],
      [
        'heading: 1 Testing in headers and TOC: . . . ˙˙˙ .,.,., X and Ẋ˙˙˙',
        'paragraph: The section tests the dots in a heading and in the contents of the book.',
      ],
    ],
  ])('%s', (_, specs, expected) => {
    const blocks = lines(specs);
    // The heading line is one the classifier would make a heading.
    const kinds = blocks.map((block) => (block.text.startsWith('1 Testing') ? { ...block, kind: 'heading' as const } : block));
    expect(read(kinds)).toEqual(expected);
  });

  test.each<[string, Spec[]]>([
    [
      'short list lines one under the other',
      [
        ['Fruit we grow:', 0.1, 0.1, 0.2],
        ['• Apples', 0.12, 0.1143, 0.1],
        ['• Pears', 0.12, 0.1286, 0.1],
        ['• Plums', 0.12, 0.1429, 0.1],
      ],
    ],
    [
      "a table's row of cells side by side on one baseline",
      [
        ['Method', 0.1, 0.1, 0.1],
        ['Error', 0.4, 0.1, 0.1],
        ['Time', 0.7, 0.1, 0.1],
      ],
    ],
    [
      'prose with inline math',
      [
        ['compared to the plane wave (ℏg = 124 μeV) is resonantly enhanced by the sphere', 0.1, 0.1, 0.8],
        ['and its modes, as the measure of x + y = z shows.', 0.1, 0.1143, 0.5],
      ],
    ],
  ])('%s read as before', (_, specs) => {
    const blocks = lines(specs);
    expect(read(blocks).some((text) => text.startsWith('table:'))).toBe(false);
    expect(read(blocks).join(' ')).toContain(blocks.at(-1)!.text);
  });
});

describe('loose marks', () => {
  test("a ruler's numbers around the text are one block after the page's title", () => {
    const blocks = lines([
      ['5', 0.44, 0.067, 0.006, 0.0088],
      ['2', 0.518, 0.067, 0.006, 0.0088],
      ['1', 0.518, 0.076, 0.006, 0.0088],
      ['A Test for Printing', 0.225, 0.097, 0.55, 0.0313],
      ['20 15 10', 0.019, 0.442, 0.058, 0.0088],
      ['5', 0.092, 0.442, 0.006, 0.0088],
      ['9 8 7 6 5 4 3 2 1', 0.009, 0.521, 0.1, 0.0088],
    ]).map((block) => (block.text.startsWith('A Test') ? { ...block, kind: 'heading' as const } : block));
    // The outermost row ("5", "2") is the page's furniture; the rest is gathered.
    expect(read(blocks)).toEqual(['heading: A Test for Printing', 'table: 1\n20 15 10 5\n9 8 7 6 5 4 3 2 1']);
  });

  test('a lone number below the text stays where it is', () => {
    const blocks = lines([
      ['A line of prose that ends the page.', 0.1, 0.5, 0.5],
      ['7', 0.5, 0.6, 0.01],
    ]);
    expect(read(blocks)).toEqual(['paragraph: A line of prose that ends the page.', 'paragraph: 7']);
  });
});
