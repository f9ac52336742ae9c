import { describe, expect, test } from 'vitest';
import {
  isBareCellBlock,
  isBylineBlock,
  isCitationBlock,
  isCopyrightLine,
  isLeaderEntryBlock,
  isReviewApparatusHeading,
  isShellCommandBlock,
  isTableCaptionText,
  isTableNoteBlock,
} from './blockTests';
import { fusedTokenRate, hasScrambledTextLayer, isFusedToken } from './scrambledText';

const block = (text: string) => ({ text });

describe('isCitationBlock', () => {
  test.each([
    ['a journal reference', 'Smith J. Trial of things. Lancet 2019;393(10170):447–58.', true],
    ['a DOI', 'Available online, DOI: 10.1016/j.x.2020.01.001', true],
    ['a doi.org address', 'See https://doi.org/10.1000/182', true],
    ['a DOI after a full-width colon, in capitals', 'Zhang W. Kidney. DOI：10.1/x', true],
    ['a volume and page range with year', 'Nature 12:345-350, 2004', true],
    ['an author list ending in a colon', 'Smith J, Jones KL, et al: Outcomes of care', true],
    ['a web address with an access phrase', 'WHO. Guidance. https://who.int/x (accessed on 3 May 2021)', true],
    ['two authors', 'Smith J, Jones K. A study of stuff', true],
    ['one author and et al', 'Brown AB, et al. Something happened', true],
    ['a numbered entry with one author', '12. Brown AB. Something happened', true],
    ['a numbered entry with a web address', '3. Guidance on things https://example.org/guide', true],
    ['a bracketed entry naming its author initials first', '[2] O. Roslyak and J. Birman, PRB to be published (2007).', true],
    ['a bracketed entry with two initials', '[4] C. Ell, A. L. Ivanov, and H. Haug, Phys. Rev. B 57, 9663 (1998).', true],
    ['a line opening with a citation', '[3] showed that the effect holds for all sizes.', false],
    ['plain prose', 'The trial ran for three years and enrolled many patients.', false],
    ['empty', '   ', false],
    ['a long text with two author tokens', `Smith J, Jones K. ${'word '.repeat(90)}`, false],
    ['a reference naming its authors surname first, then given name first', 'Buck, Anne M., Richard C. Flagan and Betsy Coles. Scholars’ Forum. 1997.', true],
    ['thanks naming people by given name and initial', 'I am grateful to Gordon L. Cohen for the explanations, and to Ryan E. North for the suggestions.', false],
  ])('%s → %s', (_, text, expected) => expect(isCitationBlock(block(text))).toBe(expected));
});

describe('isCopyrightLine', () => {
  test.each([
    ['  © 2020 The Authors', true],
    ['Copyright (c) 2019 Elsevier Ltd.', true],
    ['(C)2021 Springer', true],
    ['In: Smith J, et al. (eds.) Handbook of care', true],
    ['cardiac output (c) rises with the rate', false],
    ['The heart (see chapter 2) has four chambers', false],
    ['copyright law of 2019', false],
  ])('%j → %s', (text, expected) => expect(isCopyrightLine(text)).toBe(expected));
});

describe('isBylineBlock', () => {
  test.each([
    ['Jane A. Smith, Karl van der Berg & Li Wei', true],
    ['Maria da Silva, João dos Santos, Ana Lopes,', true],
    ['Smith and Jones', true],
    ['Jane Smith', false],
    ['Jane Smith and 3 others', false],
    ['The results are in.', false],
    ['Jane Smith, Karl berg, Li Wei', false],
  ])('%s → %s', (text, expected) => expect(isBylineBlock(block(text))).toBe(expected));
});

describe('small block tests', () => {
  test.each([
    ['$ ls -la', true],
    ['$ echo hello.', false],
    ['$ Ls', false],
    ['ls -la', false],
  ])('isShellCommandBlock(%j) → %s', (text, expected) => expect(isShellCommandBlock(block(text))).toBe(expected));

  test.each([
    ['12.5 ± 3.1', true],
    ['n = 40', true],
    ['Total cost 12 units here', false],
    ['none', false],
    ['1'.repeat(61), false],
  ])('isBareCellBlock(%j) → %s', (text, expected) => expect(isBareCellBlock(block(text))).toBe(expected));

  test.each([
    ['Table 2', true],
    ['TABLE 3.1 Outcomes', true],
    ['Tab. 4', true],
    ['表 5', true],
    ['Tables 2', false],
    ['Figure 2', false],
  ])('isTableCaptionText(%j) → %s', (text, expected) => expect(isTableCaptionText(text)).toBe(expected));

  test.each([
    ['Abbreviations: BP, blood pressure.', true],
    ['* Adapted from Smith 2019', true],
    ['Key: dark bars are controls', true],
    ['† Significant versus the control', true],
    ['† P', false],
    ['Notebook use was common', false],
  ])('isTableNoteBlock(%j) → %s', (text, expected) => expect(isTableNoteBlock(block(text))).toBe(expected));

  test.each([
    ['Symbols \\, . . . . . . . . 12 \\@backslashchar. . . . 23', true],
    ['\\@tempb. . . . . . . . . .', true],
    ['85, 86, 89, 90, 93, 95', true],
    ['. . 226', true],
    ['M', true],
    ['1999', false],
    ['He paused and waited. . . .', false],
    ['They counted . . . 3 of them.', false],
    ['General: Add new environment funding. . . . . . . . . 1', false],
    ['unable to find files. . . . . . . . 42 unable to generate fonts. . . . . . 43', true],
    ['12.5', false],
  ])('isLeaderEntryBlock(%j) → %s', (text, expected) => expect(isLeaderEntryBlock(block(text))).toBe(expected));

  test.each([
    ['Key Terms', true],
    ['Review Questions:', true],
    ['Self-Check Questions', true],
    ['Chapter Outline', true],
    ['Summary of results', false],
  ])('isReviewApparatusHeading(%j) → %s', (text, expected) => expect(isReviewApparatusHeading(text)).toBe(expected));
});

describe('scrambled text layer', () => {
  test.each([
    ['theRiskOfStroke', true],
    ['"theRiskOfStroke",', true],
    ['abcdefghijklmnopqrstuvwxyz', true],
    ['abcdefghijklmnopqrstuvwx', false],
    ['Verbrennungskraftmaschine', false],
    ['(Standardbefehlsdefinition).', false],
    ['verbrennungskraftmaschine', true],
    ['iPhoneMax', false],
    ['McDonaldMcKay', true],
    ['(AbCdEfGhIjKl).', true],
    ['(AbCdEfGhIjK).', false],
    ['word.another', true],
    ['end,start', true],
    ['example.com', false],
    ['file.pdf', false],
    ['apsrmp.rtx.', false],
    ['revtex.cls,', false],
    ['e.g.', false],
    ['ab.cde', false],
    ['word.Another', false],
    ['3rd.place', false],
    ['(word.another)', false],
    ['\\newGlossingAbbrev', false],
  ])('isFusedToken(%j) → %s', (token, expected) => expect(isFusedToken(token)).toBe(expected));

  test.each([
    ['digits between letters', `a${'1'.repeat(300_000)}b`],
    ['Cyrillic letters without a space', 'ж'.repeat(300_000)],
  ])('a hostile token of a long run of %s is read in one pass', (_, token) => {
    expect(isFusedToken(token)).toBe(false);
  });

  const withFused = (words: string) => [block(`${words}theRiskOfStroke 42 17`)];
  test.each([
    ['80 tokens with one fused', 'plain '.repeat(79), 1 / 80, true],
    ['125 tokens with one fused', 'plain '.repeat(124), 1 / 125, false],
    ['200 tokens with one fused, named twice', `${'plain '.repeat(198)}theRiskOfStroke `, 1 / 200, false],
    ['59 tokens', 'plain '.repeat(58), 0, false],
    ['59 tokens beside numbers and marks', `${'plain '.repeat(58)}12.5 — (3) [4] `, 0, false],
    ['80 tokens, the clean ones Cyrillic and CJK', `${'слово 腎臟 '.repeat(39)}ж `, 1 / 80, true],
    ['80 tokens, letters after marks and digits', `${'(a) 3rd '.repeat(39)}«é» `, 1 / 80, true],
    ['70 tokens, one a run of 120 CJK characters: 129 words', `${'plain '.repeat(68)}${'模板在检测到这些宏包'.repeat(12)} `, 1 / 129, false],
  ])('%s: rate %d', (_, words, rate, scrambled) => {
    expect(fusedTokenRate(withFused(words))).toBeCloseTo(rate, 12);
    expect(hasScrambledTextLayer(withFused(words))).toBe(scrambled);
  });

  // Where the fused token stands: pages without one are settled before their tokens are counted.
  const plain = 'plain '.repeat(79);
  test.each([
    ['the last of its text, with nothing after it', [block(`${plain}theRiskOfStroke`)], 1 / 80],
    ['after a no-break space', [block(`${plain}plain\u00a0theRiskOfStroke`)], 1 / 81],
    ['after a tab, before a line break', [block(`${plain}\ttheRiskOfStroke\n`)], 1 / 80],
    ['alone in the last of several texts', [block(plain), block('theRiskOfStroke')], 1 / 80],
    ['nowhere, among long words', [block('extraordinary, unremarkable '.repeat(40))], 0],
    ['nowhere, among compound nouns', [block(`${plain}Verbrennungskraftmaschine Standardbefehlsdefinition`)], 0],
  ])('a fused token %s is counted', (_, blocks, rate) => {
    expect(fusedTokenRate(blocks)).toBeCloseTo(rate, 12);
  });
});
