import { describe, expect, it } from 'vitest';
import {
  compactForComparison,
  figureLabelNumber,
  figureTapAction,
  isCaptionDuplicate,
  isHeadingEcho,
  longestCommonSubsequence,
  parseKeyTermList,
  stripLeadingHeading,
} from './passageComparison';

const fourTerms =
  '契約自由（freedom of contract）：當事人可自行決定是否訂約。要約（offer）：向對方提出的訂約意思表示。承諾（acceptance）：對要約表示同意。對價（consideration）：雙方交換的利益。';
const twoTerms = '要約（offer）：向對方提出的訂約意思表示。承諾（acceptance）：對要約表示同意。';

describe('the comparison forms', () => {
  it('compacts away white space and the listed punctuation', () => {
    expect(compactForComparison(' 第一章\u3000「導論」：（概要）—— a-b, c. ~ 完！')).toBe('第一章導論概要abc完');
  });

  it.each([
    ['', '', 0],
    ['abc', '', 0],
    ['ABCBDAB', 'BDCABA', 4],
    ['契約法導論', '契約導論', 4],
    ['😀a😀', '😀😀', 2],
  ])('longestCommonSubsequence(%s, %s) = %s', (a, b, length) => {
    expect(longestCommonSubsequence(a, b)).toBe(length);
    expect(longestCommonSubsequence(b, a)).toBe(length);
  });
});

describe('isHeadingEcho', () => {
  it.each([
    ['a body that opens by restating the heading', '契約成立的三個要件', '契約成立的三個要件。首先是要約，其次是承諾。', true],
    ['a near echo with other punctuation', '契約成立的三個要件', '「契約成立的三個要件」。首先是要約。', true],
    ['a body that says something else', '契約成立的三個要件', '法院在審理時會先確認雙方的真意。', false],
    ['a heading shorter than 6 characters', '導論', '導論。本章介紹契約法。', false],
    ['a body that only repeats the heading', '契約成立的三個要件', '契約成立的三個要件。', false],
  ])('%s', (_name, heading, body, echo) => {
    expect(isHeadingEcho(body, heading)).toBe(echo);
  });
});

describe('parseKeyTermList', () => {
  it('reads four name（original）：explanation items covering the body', () => {
    expect(parseKeyTermList(fourTerms)).toEqual([
      { term: '契約自由（freedom of contract）', definition: '當事人可自行決定是否訂約。' },
      { term: '要約（offer）', definition: '向對方提出的訂約意思表示。' },
      { term: '承諾（acceptance）', definition: '對要約表示同意。' },
      { term: '對價（consideration）', definition: '雙方交換的利益。' },
    ]);
  });

  it.each([
    ['two items', twoTerms],
    ['an empty body', '  '],
    ['an item with an empty definition', '甲（a）：一。乙（b）：二。丙（c）：'],
    ['items covering too little of the body', `${fourTerms.slice(0, 60)}${'另外還有一段很長的一般敘述文字'.repeat(6)}`],
  ])('gives nothing for %s', (_name, body) => {
    expect(parseKeyTermList(body)).toBeUndefined();
  });
});

describe('stripLeadingHeading', () => {
  it.each([
    ['a heading and separator at the start', '要約', '要約：向對方提出的意思表示。', '向對方提出的意思表示。'],
    ['a heading with leading white space and several separators', '要約。', '  要約 —— 向對方提出。', '向對方提出。'],
    ['a heading that runs on into a word', '要約', '要約人向對方提出。', '要約人向對方提出。'],
    ['nothing after the heading', '要約', '要約。', '要約。'],
    ['a one-character heading', '約', '約：說明', '約：說明'],
  ])('%s', (_name, heading, body, result) => {
    expect(stripLeadingHeading(body, heading)).toBe(result);
  });
});

describe('figureLabelNumber and isCaptionDuplicate', () => {
  it.each([
    ['Figure 3.2 Supply and demand', '3.2'],
    ['  fig. 12–4 something', '12–4'],
    ['圖 2 市場均衡', '2'],
    ['Tab.1', '1'],
    ['See Figure 3', undefined],
    ['Figure', undefined],
  ])('figureLabelNumber(%s) = %s', (text, number) => {
    expect(figureLabelNumber(text)).toBe(number);
  });

  const captions = ['圖 3 供給與需求曲線的交點決定市場價格', '短圖說'];
  it.each([
    ['the same caption with other punctuation', '圖 3：供給與需求曲線的交點，決定市場價格。', true],
    ['the same figure number, nearly the same words', '圖 3 供給與需求曲線交點決定市場價格', true],
    ['another figure number', '圖 4 供給與需求曲線的交點決定市場價格', false],
    ['a text under 8 characters', '短圖說', false],
    ['ordinary text', '本章討論市場價格如何形成。', false],
  ])('%s', (_name, text, duplicate) => {
    expect(isCaptionDuplicate(text, captions)).toBe(duplicate);
  });

  // A comparison that grew with the square of the text would run for hours here; the test's own
  // limit catches that without timing a machine that may be busy.
  it('compares 1 MB bodies and captions without a hang', () => {
    const big = `圖 3 ${'市場'.repeat(500_000)}`;
    expect(isCaptionDuplicate(big, [big.replace('市場', '巿場'), big])).toBe(true);
    expect(isCaptionDuplicate(big, [`${big}多`])).toBe(false);
    expect(isHeadingEcho(big, big.slice(0, 500_000))).toBe(false);
    expect(parseKeyTermList(`${'甲（a）：一。'.repeat(150_000)}`)).toHaveLength(150_000);
  });
});

describe('figureTapAction', () => {
  it.each([
    ['touch', false, 'reveal'],
    ['pen', false, 'reveal'],
    ['touch', true, 'open'],
    ['mouse', false, 'open'],
    [undefined, false, 'open'],
  ])('%s with controls revealed %s: %s', (pointer, revealed, action) => {
    expect(figureTapAction(pointer, revealed)).toBe(action);
  });
});
