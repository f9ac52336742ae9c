import { describe, expect, it } from 'vitest';
import type { PageFigure } from '../../pdf';
import { blockId, contentHash, documentId } from '../../store/testing/testFixtures';
import { passageOverrideRecord, translationOverrideTarget } from '../../translation';
import { immersivePassages, type PassageInputs } from './immersivePassages';
import { clickToggles, movePress, startPress } from './passagePress';

const section = (heading: string, body: string): { heading: string; body: string; navigationOnly?: boolean; evidence: { pageIndex: number; blockId: string; excerpt: string }[] } => ({
  heading,
  body,
  evidence: [{ pageIndex: 4, blockId, excerpt: 'Source excerpt.' }],
});
const figure = { figureId: 'f1' } as PageFigure;

function passages(sections: ReturnType<typeof section>[], overrides: Partial<PassageInputs> = {}) {
  return immersivePassages({
    pageIndex: 4,
    response: { sections },
    chapterTitle: '第一章 契約',
    captions: ['圖 3 供給與需求曲線的交點決定市場價格'],
    userOverrides: [],
    documentHash: contentHash,
    translationLanguage: 'zh-Hant',
    figuresBySection: new Map(),
    paragraphTexts: new Map(),
    ...overrides,
  });
}

const fourTerms =
  '契約自由（freedom of contract）：當事人可自行決定是否訂約。要約（offer）：向對方提出的訂約意思表示。承諾（acceptance）：對要約表示同意。對價（consideration）：雙方交換的利益。';

describe('immersivePassages', () => {
  it('leaves out a heading whose list of sections is left out as structure, and keeps one with its own text', () => {
    const shown = passages([
      section('本章大綱', '本章大綱'),
      section('1.1 什麼是心理學？', '1.1 什麼是心理學？'),
      section('1.2 心理學的歷史', '1.2 心理學的歷史'),
      section('學習目標', '學習目標\n讀完本節後，你將能夠：'),
      section('本章引言', '一段引言。'),
    ]);
    expect(shown.map((passage) => passage.heading ?? passage.text)).toEqual(['學習目標', '本章引言']);
  });

  it('leaves out a label for finding one\'s way that has nothing under it', () => {
    const caption = '圖 3 供給與需求曲線的交點決定市場價格';
    const shown = passages([{ ...section('圖 3 說明', caption), navigationOnly: true }, section('本節', '正文。')]);
    expect(shown.map((passage) => passage.heading)).toEqual(['本節']);
  });

  it.each([
    ['a section number heading is hidden', section('3.2', '契約需要雙方合意。'), { heading: undefined, text: '契約需要雙方合意。' }],
    ['a heading the body echoes is hidden', section('契約成立的三個要件', '契約成立的三個要件。首先是要約。'), { heading: undefined }],
    ['the chapter title is not repeated', section(' 第一章 契約 ', '本章說明契約。'), { heading: undefined }],
    ['a heading repeating a caption of the same figure is hidden', section('圖 3：供給與需求曲線的交點決定市場價格', '價格在交點形成。'), { heading: undefined }],
    ['a heading naming another figure is kept', section('圖 4 供給與需求曲線的交點決定市場價格', '價格在交點形成。'), { heading: '圖 4 供給與需求曲線的交點決定市場價格' }],
    ['a heading repeated at the start of the body is stripped', section('要約', '要約：向對方提出的意思表示。'), { heading: '要約', text: '向對方提出的意思表示。' }],
    ['a body repeating another heading is heading-only', section('契約的解除', '契約的解除。'), { heading: '契約的解除', text: undefined, headingOnly: true }],
    ['four key terms are a list without text', section('名詞', fourTerms), { heading: undefined, text: undefined, terms: expect.arrayContaining([expect.objectContaining({ term: '要約（offer）' })]) }],
  ])('%s', (_name, given, expected) => {
    const [passage] = passages([given]);
    expect(passage).toMatchObject(expected);
  });

  it.each([
    ['a body that only repeats its heading 導論', section('導論', '導論。')],
    ['a heading-only 章節大綱', section('章節大綱', '章節大綱')],
    ['a heading-only dotted number', section('2.1 範圍', '2.1 範圍')],
    ['a passage with nothing to show', section('4', '4')],
    ['a heading the service answered with no body', section('契約的解除', '  ')],
  ])('leaves out %s', (_name, given) => {
    expect(passages([given])).toEqual([]);
  });

  it('shows a heading only over content: not over another heading, but at the page end where the next page may bring it', () => {
    const shown = passages([section('目錄', '目錄'), section('契約的解除', '契約的解除'), section('要約', '本文。'), section('承諾', '承諾')]);
    expect(shown.map((passage) => passage.heading)).toEqual(['契約的解除', '要約', '承諾']);
  });

  it('keeps a heading-only passage that has a figure, not marked heading-only', () => {
    const [passage] = passages([section('導論', '導論。')], { figuresBySection: new Map([[0, [figure]]]) });
    expect(passage).toMatchObject({ headingOnly: false, figures: [figure] });
  });

  it('uses the paragraph text of a known block as the source, else the excerpt', () => {
    const sections = [{ heading: '甲', body: '內容。', evidence: [{ pageIndex: 3, blockId, excerpt: 'Short.' }, { pageIndex: 4, blockId: 'other', excerpt: 'Other.' }] }];
    const [passage] = passages(sections, { paragraphTexts: new Map([[blockId, 'The whole paragraph.']]) });
    expect(passage).toMatchObject({
      sourceText: 'The whole paragraph.\nOther.',
      sourcePage: 3,
      firstBlockId: blockId,
      sources: [{ pageIndex: 3, blockId, excerpt: 'The whole paragraph.' }, { pageIndex: 4, blockId: 'other', excerpt: 'Other.' }],
    });
  });

  it.each([
    ['the same model text', '契約需要雙方合意。', false],
    ['a model text that changed since', '契約需要雙方的合意。', true],
  ])('shows the reader correction over %s', (_name, modelText, conflict) => {
    const target = translationOverrideTarget(4, 0, { sections: [section('甲', '契約需要雙方合意。')] }, 'zh-Hant')!;
    const revision = passageOverrideRecord({ documentId, documentHash: contentHash, target, value: '我的譯文。' });
    const [passage] = passages([section('甲', modelText)], { userOverrides: [revision] });
    expect(passage).toMatchObject({ text: '我的譯文。', edited: true, conflict });
  });

  it('ignores a correction of another book', () => {
    const target = translationOverrideTarget(4, 0, { sections: [section('甲', '本文。')] }, 'zh-Hant')!;
    const revision = passageOverrideRecord({ documentId, documentHash: 'f'.repeat(64), target, value: '我的譯文。' });
    expect(passages([section('甲', '本文。')], { userOverrides: [revision] })[0]).toMatchObject({ text: '本文。', edited: false });
  });
});

describe('the press rules', () => {
  const press = startPress(1, 100, 100, 1_000, false);
  it.each([
    ['a still click within 500 ms', press, 1, 1_500, false, true],
    ['a click after 500 ms', press, 1, 1_501, false, false],
    ['a click on another passage', press, 2, 1_100, false, false],
    ['a drag of 11 px', movePress(press, 111, 100), 1, 1_100, false, false],
    ['a move of 10 px', movePress(press, 106, 108), 1, 1_100, false, true],
    ['a secondary press', startPress(1, 0, 0, 1_000, true), 1, 1_100, false, false],
    ['a click without a press', undefined, 1, 1_100, false, false],
    ['a keyboard click', undefined, 1, 9_999, true, true],
  ])('%s', (_name, record, passage, time, keyboard, toggles) => {
    expect(clickToggles(record, passage, time, keyboard)).toBe(toggles);
  });
});
