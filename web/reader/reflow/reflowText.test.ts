import { describe, expect, it } from 'vitest';
import { lineBlock } from '../../pdf/testing/blockFixtures';
import type { PageFigure } from '../../pdf';
import { bulletList } from './bulletList';
import { isRedundantHeading } from './isRedundantHeading';
import { pageTranslationState } from './pageTranslationState';
import { headingShowsSource, pieceShape, reflowLayout } from './reflowLayout';
import { learningResponse } from '../../store/testing/testFixtures';
import { learningResponseSchema } from '../../store';

describe('pieceShape', () => {
  it.each([
    ['an uncited "Summary:" paragraph', 'paragraph', 'Summary:', 'Summary:', 'heading'],
    ['a paragraph translated as 摘要', 'paragraph', 'Summary', '摘要', 'heading'],
    ['an apparatus paragraph translated into a sentence', 'paragraph', 'Summary', '本章摘要如下，共三點。', 'paragraph'],
    ['a caption that reads Summary', 'caption', 'Summary', 'Summary', 'paragraph'],
    ['a heading block', 'heading', 'Memory', '記憶', 'heading'],
    ['three bullets in the text', 'paragraph', 'x', 'Three parts: • one • two • three', 'list'],
  ] as const)('%s', (_, kind, own, shown, shape) => {
    expect(pieceShape(lineBlock(own, { kind }), shown).kind).toBe(shape);
  });
});

describe('bulletList', () => {
  it.each([
    ['three bullets, four translated lines', '三個部分：\n感覺記憶\n短期記憶\n長期記憶', 'Parts: • sensory • short-term • long-term', { intro: '三個部分：', items: ['感覺記憶', '短期記憶', '長期記憶'] }],
    ['three bullets, three lines with their own bullets', '• 甲\n• 乙\n• 丙', 'x • a • b • c', { intro: '', items: ['甲', '乙', '丙'] }],
    ['bullets in the text itself', '前言 •\t一 ● 二', 'plain', { intro: '前言', items: ['一', '二'] }],
    ['a bullet inside a word does not count', 'a•b', 'a•b', undefined],
    ['five lines for three bullets', 'a\nb\nc\nd\ne', '• a • b • c', undefined],
    ['no bullets anywhere', '一行\n兩行', 'one two', undefined],
  ])('%s', (_, text, own, list) => {
    expect(bulletList(text, own)).toEqual(list);
  });
});

describe('isRedundantHeading', () => {
  it.each([
    ['empty', '  ', '內容。', undefined, true],
    ['opens the body', '遺忘', '遺忘是常見的。', undefined, true],
    ['equals the previous heading', '記憶', '內容。', ' 記憶 ', true],
    ['inside the first sentence', 'encoding', 'Memory starts with encoding. Later comes storage.', undefined, true],
    ['only after the first sentence', 'storage', 'Memory starts with encoding. Later comes storage.', undefined, false],
    ['shares a long prefix', '工作記憶容量', '工作記憶的容量有限。', undefined, true],
    ['shares a short prefix', '記憶的三個階段與其研究', '記憶很重要。', undefined, false],
  ])('%s', (_, heading, body, previous, redundant) => {
    expect(isRedundantHeading(heading, body, previous)).toBe(redundant);
  });

  it.each([
    ['短標題', false],
    ['這是一句話。後面還有', true],
    ['x'.repeat(61), true],
  ])('a translated heading %s shows its source: %s', (text, shown) => {
    expect(headingShowsSource(text)).toBe(shown);
  });
});

describe('reflowLayout', () => {
  const blocks = ['Intro text.', 'Figure 1. A caption.', 'Body after.'].map((text, readingOrder) => lineBlock(text, { readingOrder }));
  const figure = (change: Partial<PageFigure>): PageFigure => ({
    figureId: 'figure-0-0',
    pageIndex: 0,
    rect: { x: 0.1, y: 0.2, width: 0.8, height: 0.3 },
    beforeBlockId: blocks[1].blockId,
    containedBlockIds: [],
    captionBlockId: blocks[1].blockId,
    captionText: blocks[1].text,
    ...change,
  });
  const order = (items: ReturnType<typeof reflowLayout>) =>
    items.map((item) => (item.type === 'figure' ? 'figure' : item.block.text));

  it('places a figure before its hidden caption block, and the caption returns without the figure', () => {
    expect(order(reflowLayout(blocks, [figure({})], { absorbedBlockIds: new Set() }))).toEqual(['Intro text.', 'figure', 'Body after.']);
    expect(order(reflowLayout(blocks, [], { absorbedBlockIds: new Set() }))).toEqual(blocks.map((block) => block.text));
  });

  it.each([
    ['over a list that a figure took in is shown with the figure', 'figure', ['Chapter outline', 'figure', '1 Memory', 'Body.']],
    ['over a list shown elsewhere is not shown', 'absorbed', ['1 Memory', 'Body.']],
    ['over a list that is shown stays', 'shown', ['Chapter outline', '• Sensory memory', '• Working memory', '1 Memory', 'Body.']],
  ] as const)('a heading %s', (_, list, expected) => {
    const page = [
      lineBlock('Chapter outline', { readingOrder: 0 }),
      lineBlock('• Sensory memory', { readingOrder: 1 }),
      lineBlock('• Working memory', { readingOrder: 2 }),
      lineBlock('1 Memory', { kind: 'heading', readingOrder: 3 }),
      lineBlock('Body.', { readingOrder: 4 }),
    ];
    const listIds = [page[1].blockId, page[2].blockId];
    const figures = list === 'figure' ? [figure({ beforeBlockId: listIds[0], captionBlockId: undefined, containedBlockIds: listIds })] : [];
    const items = reflowLayout(page, figures, { absorbedBlockIds: new Set(list === 'absorbed' ? listIds : []) });
    expect(order(items)).toEqual(expected);
  });

  it.each([
    ['before the next heading', 'next'],
    ['after the page\'s last block', 'end'],
  ] as const)('keeps a chapter title whose only content is its opening figure, set %s', (_, place) => {
    const page = [
      lineBlock('1 Introduction to Psychology', { kind: 'heading', readingOrder: 0 }),
      lineBlock('Figure 1.1 Psychology is the study of mind.', { kind: 'caption', readingOrder: 1 }),
      ...(place === 'next' ? [lineBlock('Chapter Outline', { readingOrder: 2 }), lineBlock('1.1 What Is Psychology?', { kind: 'heading', readingOrder: 3 })] : []),
    ];
    const opening = figure({ beforeBlockId: place === 'next' ? page[2].blockId : null, captionBlockId: page[1].blockId });
    const items = order(reflowLayout(page, [opening], { absorbedBlockIds: new Set() }));
    expect(items.slice(0, 2)).toEqual(['1 Introduction to Psychology', 'figure']);
  });

  it('keeps a heading straight over another heading and one at the page foot', () => {
    const page = ['Chapter 3', 'The Heart', 'Body.', 'Key terms'].map((text, readingOrder) => lineBlock(text, { kind: readingOrder < 2 ? 'heading' : 'paragraph', readingOrder }));
    expect(order(reflowLayout(page, [], { absorbedBlockIds: new Set() }))).toEqual(['Chapter 3', 'The Heart', 'Body.', 'Key terms']);
  });

  it('puts figures without a following block after the last block', () => {
    const items = reflowLayout(blocks, [figure({ beforeBlockId: null, captionBlockId: undefined })], { absorbedBlockIds: new Set([blocks[0].blockId]) });
    expect(order(items)).toEqual(['Figure 1. A caption.', 'Body after.', 'figure']);
  });
});

describe('pageTranslationState', () => {
  const response = learningResponseSchema.parse(learningResponse());
  it.each([
    ['no state', [], 'idle', false],
    ['ready', [{ pageIndex: 4, status: 'ready', attempts: 1, response }], 'ready', true],
    ['running with streamed sections', [{ pageIndex: 4, status: 'running', attempts: 1, response }], 'loading', true],
    ['queued', [{ pageIndex: 4, status: 'queued', attempts: 0 }], 'loading', false],
    ['unavailable', [{ pageIndex: 4, status: 'unavailable', attempts: 3, errorCode: 'stalled' }], 'error', false],
    ['paused', [{ pageIndex: 4, status: 'paused', attempts: 0 }], 'idle', false],
    ['running without sections', [{ pageIndex: 4, status: 'running', attempts: 1, response: { ...response, sections: [] } }], 'loading', false],
  ] as const)('%s', (_, pages, status, translated) => {
    const state = pageTranslationState(pages as never, 4);
    expect(state.status).toBe(status);
    expect(state.translation !== undefined).toBe(translated);
    if (translated) expect(state.translation).toEqual({ pageIndex: 4, response });
  });
});
