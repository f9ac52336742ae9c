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
/** A tutorial's text line over a display of three rows set as the typeset result of its code. */
const mathtypeDisplay: Spec[] = [
  ['Die resultierende Ausgabe:', 0.1658, 0.1238, 0.2099, 0.013],
  ['MRad', 0.5025, 0.1429, 0.0434, 0.0151],
  ['MEM = − MV M', 0.4306, 0.1516, 0.1841, 0.015],
  ['ig · iA', 0.502, 0.1605, 0.0446, 0.015],
  ['0 ≤ MV M ≤ MV M max', 0.4807, 0.1814, 0.1756, 0.015],
  ['für', 0.3905, 0.1918, 0.0228, 0.013],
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
    [
      'the two pages of a sheet read one after the other keep apart, though their lines stand at the same heights',
      [
        ['三、计算题（共 6 小题，每小题 8 分，共 48 分）', 0.071, 0.0841, 0.214, 0.0143],
        ['1. 从正态总体 N(μ, σ²) 中抽出样本容量为 16 的样本，算得其平均数为 3160，标准', 0.071, 0.1198, 0.357, 0.0143],
        ['差为 100．试检验假设 H0: μ = 3140 是否成立 (α = 0.01)．', 0.071, 0.142, 0.249, 0.0169],
        ['2. 设每发炮弹命中飞机的概率是 0.2 且相互独立，现在发射 100 发炮弹．', 0.071, 0.5107, 0.321, 0.0143],
        ['(1) 用切贝谢夫不等式估计命中数目 ξ 在 10 发到 30 发之间的概率．', 0.071, 0.5329, 0.294, 0.0143],
        ['3. 用配方法将二次型 f = x1² + 2x1x2 − 6x1x3 化为标准形 f =', 0.571, 0.0841, 0.357, 0.0189],
        ['d1y1² + d2y2² + d3y3²．', 0.571, 0.1064, 0.093, 0.0189],
        ['4. 计算行列式 A =', 0.571, 0.5107, 0.101, 0.0143],
        ['1 2', 0.68, 0.5, 0.04, 0.0134],
        ['3 4', 0.68, 0.5222, 0.04, 0.0134],
      ],
      [
        'paragraph: 三、计算题（共 6 小题，每小题 8 分，共 48 分）',
        'paragraph: 1. 从正态总体 N(μ, σ²) 中抽出样本容量为 16 的样本，算得其平均数为 3160，标准差为 100．试检验假设 H0: μ = 3140 是否成立 (α = 0.01)．',
        'paragraph: 2. 设每发炮弹命中飞机的概率是 0.2 且相互独立，现在发射 100 发炮弹．',
        'paragraph: (1) 用切贝谢夫不等式估计命中数目 ξ 在 10 发到 30 发之间的概率．',
        'paragraph: 3. 用配方法将二次型 f = x1² + 2x1x2 − 6x1x3 化为标准形 f = d1y1² + d2y2² + d3y3²．',
        'table: 4. 计算行列式 A = 1 2 3 4',
      ],
    ],
    [
      "a determinant's rows above and below the two its text stands between are the determinant's",
      [
        ['We take the determinant of the matrix set out below, whose rows turn by one place:', 0.1, 0.46, 0.6, 0.0143],
        ['0 1 2 3', 0.32, 0.4842, 0.04, 0.0134],
        ['1 2 3 0', 0.32, 0.5064, 0.04, 0.0134],
        ['A =', 0.28, 0.5161, 0.03, 0.0143],
        ['2 3 0 1', 0.32, 0.5287, 0.04, 0.0134],
        ['3 0 1 2', 0.32, 0.5509, 0.04, 0.0134],
        ['Its value is the same whichever row we expand it by.', 0.1, 0.58, 0.4, 0.0143],
      ],
      [
        'paragraph: We take the determinant of the matrix set out below, whose rows turn by one place:',
        'table: A = 0 1 2 3 1 2 3 0 2 3 0 1 3 0 1 2',
        'paragraph: Its value is the same whichever row we expand it by.',
      ],
    ],
    [
      'a large integral sign set over the row it hangs down into is read in that row',
      [
        ['We now find the following integral, which the reader may check by parts:', 0.071, 0.47, 0.5, 0.0143],
        ['∫', 0.137, 0.4938, 0.006, 0.0134],
        ['I =', 0.1, 0.5143, 0.03, 0.0143],
        ['e', 0.148, 0.5151, 0.005, 0.0134],
        ['2x', 0.153, 0.5136, 0.007, 0.0089],
        ['(tan x + 1) dx', 0.162, 0.5143, 0.069, 0.0143],
        ['Its value follows from the rule for products given in the last chapter.', 0.071, 0.56, 0.5, 0.0143],
      ],
      [
        'paragraph: We now find the following integral, which the reader may check by parts:',
        'table: I = ∫ e 2x (tan x + 1) dx',
        'paragraph: Its value follows from the rule for products given in the last chapter.',
      ],
    ],
    [
      'a formula alone on its line, centred, that a sentence runs through is a line of its paragraph',
      [
        ['Formule D’Euler: La formule d’Euler, aussi connue sous le nom d’identite d’Euler, nous', 0.144, 0.133, 0.712, 0.0133],
        ['dit que', 0.144, 0.15, 0.056, 0.0133],
        ['eıx = cos(x) + ı sin(x),', 0.408, 0.165, 0.182, 0.0147],
        ['ou ı est l’unite imaginaire.', 0.144, 0.193, 0.207, 0.0133],
        ['On peut etendre la formule d’Euler a une serie', 0.181, 0.21, 0.372, 0.0133],
      ],
      [
        'paragraph: Formule D’Euler: La formule d’Euler, aussi connue sous le nom d’identite d’Euler, nous dit que eıx = cos(x) + ı sin(x), ou ı est l’unite imaginaire.',
        'paragraph: On peut etendre la formule d’Euler a une serie',
      ],
    ],
    [
      'a formula alone on its line, indented, that a sentence runs through is a line of its paragraph',
      [
        ['such token lists α and β that τ is composed as ασβ, i.e.,', 0.225, 0.718, 0.249, 0.0119],
        ['τ = ασβ', 0.267, 0.742, 0.062, 0.0119],
        ['and in this case we want to get α and β of this kind with α being the shortest', 0.225, 0.765, 0.578, 0.0119],
        ['possible.', 0.225, 0.779, 0.06, 0.0119],
      ],
      [
        'paragraph: such token lists α and β that τ is composed as ασβ, i.e., τ = ασβ and in this case we want to get α and β of this kind with α being the shortest possible.',
      ],
    ],
    [
      'a formula alone on its line that a colon introduces is a block of its own',
      [
        ['it is usually reported as its distance from the mean in units of the standard deviation σ:', 0.144, 0.133, 0.712, 0.0133],
        ['z = (x − μ)/σ', 0.45, 0.165, 0.1, 0.0133],
        ['so that a score one deviation above the mean has z = 1, whatever the test.', 0.144, 0.193, 0.6, 0.0133],
      ],
      [
        'paragraph: it is usually reported as its distance from the mean in units of the standard deviation σ:',
        'paragraph: z = (x − μ)/σ',
        'paragraph: so that a score one deviation above the mean has z = 1, whatever the test.',
      ],
    ],
    [
      'a formula alone on its line after a finished sentence stays apart from the text after it',
      [
        ['We write the identity of Euler, which holds for every real x.', 0.144, 0.133, 0.45, 0.0133],
        ['eıx = cos(x) + ı sin(x)', 0.408, 0.165, 0.182, 0.0147],
        ['and so on for the other functions of the circle.', 0.144, 0.193, 0.35, 0.0133],
      ],
      [
        'paragraph: We write the identity of Euler, which holds for every real x.',
        'paragraph: eıx = cos(x) + ı sin(x)',
        'paragraph: and so on for the other functions of the circle.',
      ],
    ],
    [
      "a display's last row read whole, the names of operations its scripts (\"min\", \"max\"), is the display's",
      [
        ...mathtypeDisplay,
        ['MEMmin ≤ MEM ≤ MEMmax', 0.4194, 0.2027, 0.2369, 0.015],
        ['Ein guter Mathematiksatz ist in LATEX durchaus Sisyphusarbeit. Wenn mikrotypografisch alles', 0.1429, 0.2331, 0.7619, 0.013],
      ],
      [
        'paragraph: Die resultierende Ausgabe:',
        'table: MRad MEM = − MV M ig · iA\nfür 0 ≤ MV M ≤ MV M max MEMmin ≤ MEM ≤ MEMmax',
        'paragraph: Ein guter Mathematiksatz ist in LATEX durchaus Sisyphusarbeit. Wenn mikrotypografisch alles',
      ],
    ],
    [
      'a line of text with a formula, set close under a display and within its width, stays apart from it',
      [
        ...mathtypeDisplay,
        ['Hier gilt stets M ≤ MEM.', 0.4194, 0.2027, 0.2369, 0.015],
      ],
      ['paragraph: Die resultierende Ausgabe:', 'table: MRad MEM = − MV M ig · iA\nfür 0 ≤ MV M ≤ MV M max', 'paragraph: Hier gilt stets M ≤ MEM.'],
    ],
  ])('%s', (_, specs, expected) => {
    const blocks = lines(specs);
    // The heading line is one the classifier would make a heading.
    const kinds = blocks.map((block) => (block.text.startsWith('1 Testing') ? { ...block, kind: 'heading' as const } : block));
    expect(read(kinds)).toEqual(expected);
  });

  test('a lettered item after a mark set far right of an unfinished title opens its own paragraph', () => {
    const blocks = lines([
      ['Hinweis zu Aufgabe 3.2', 0.125, 0.346, 0.233],
      ['←', 0.83, 0.346, 0.02],
      ['a) Erster Hinweis', 0.145, 0.382, 0.155],
      ['b) Zweiter Hinweis', 0.143, 0.406, 0.168],
    ]);
    expect(read(blocks).slice(-2)).toEqual(['paragraph: a) Erster Hinweis', 'paragraph: b) Zweiter Hinweis']);
  });

  // A report's appendix: a display after a finished sentence, its number at the right margin set
  // in a smaller face, the text after it a new sentence.
  test.each(['(5)', '(B1)', '(A.2)', '(3-1)', '(4–2a)'])('a display numbered %s at the right margin is one block with its number', (number) => {
    const blocks = lines([
      ['ac enim. Fusce ornare. Donec vel pede in lacus sagittis porta, sed hendrerit', 0.1765, 0.8004, 0.6366, 0.0151],
      ['urna tincidunt congue.', 0.1765, 0.8205, 0.1995, 0.0151],
      ['S = −kT ln Ξ', 0.4456, 0.8809, 0.1088, 0.0151],
      [number, 0.7939, 0.8834, 0.0297, 0.0126],
      ['See equation (A1) and equation (A2).', 0.1765, 0.9092, 0.3264, 0.0151],
    ]);
    expect(read(blocks)).toEqual([
      'paragraph: ac enim. Fusce ornare. Donec vel pede in lacus sagittis porta, sed hendrerit urna tincidunt congue.',
      `table: S = −kT ln Ξ ${number}`,
      'paragraph: See equation (A1) and equation (A2).',
    ]);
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
