import { describe, expect, test } from 'vitest';
import type { ChapterPageState } from '../../translation';
import { pageStatusLine, viewTellsAllowance, type StatusInputs } from './pageStatus';

const base: StatusInputs = {
  view: 'reflow',
  sourceStatus: undefined,
  sourceReading: false,
  needsSignIn: false,
  notStarted: false,
  failure: undefined,
  pageLoading: false,
  translationShown: false,
};

describe('the page status line', () => {
  test.each<[string, Partial<StatusInputs>, string | undefined, string | undefined]>([
    ['a marked source page', { view: 'page', sourceStatus: '已標出保存時的原文位置。' }, '已標出保存時的原文位置。', '收起標示'],
    ['a source page without a mark', { view: 'page', failure: { title: 'x', action: 'retry' } }, undefined, undefined],
    ['nobody signed in', { needsSignIn: true }, '登入後即可開始翻譯，書籍與閱讀進度都會保留。', '登入並開始翻譯'],
    ['reading the source', { sourceReading: true, needsSignIn: true }, '原文閱讀中', '重試中文'],
    ['a failure that asks for sign-in', { failure: { title: '登入後開始翻譯', action: 'login' } }, '登入後開始翻譯', '重新登入'],
    ['the allowance exhausted', { failure: { title: '本月翻譯額度已用完', action: 'quota' } }, '本月翻譯額度已用完', undefined],
    ['Chinese reading not started', { notStarted: true }, '以中文閱讀這一章，需要時再對照原文。', '開始讀這一章'],
    ["not started, with the page's Chinese already shown", { notStarted: true, translationShown: true }, undefined, undefined],
    ['not started, and reading the source', { notStarted: true, sourceReading: true }, '原文閱讀中', '重試中文'],
    ['not started, and nobody signed in', { notStarted: true, needsSignIn: true }, '登入後即可開始翻譯，書籍與閱讀進度都會保留。', '登入並開始翻譯'],
    ['a page loading', { pageLoading: true }, '正在翻譯，完成的段落會立即顯示。', undefined],
    ['a page loading with text shown', { pageLoading: true, translationShown: true }, undefined, undefined],
  ])('%s', (_, inputs, text, button) => {
    const line = pageStatusLine({ ...base, ...inputs });
    expect(line?.text).toBe(text);
    expect(line?.button?.label).toBe(button);
  });

  test('a failure keeps what the reader can do under its title, and reading the source drops it', () => {
    const failure = { title: '裝置儲存空間已滿', detail: '請清出裝置空間後重試這一頁。', action: 'retry' as const };
    expect(pageStatusLine({ ...base, failure })).toEqual({ text: failure.title, detail: failure.detail, button: { action: 'retry', label: '重試中文' } });
    expect(pageStatusLine({ ...base, failure, sourceReading: true })?.detail).toBeUndefined();
  });
});

describe("the shell's allowance message beside the view's own line", () => {
  const used: ChapterPageState = { pageIndex: 5, status: 'unavailable', attempts: 1, errorCode: 'page_allowance_exhausted' };
  const stalled: ChapterPageState = { pageIndex: 2, status: 'unavailable', attempts: 3, errorCode: 'stalled' };
  const ready: ChapterPageState = { pageIndex: 4, status: 'ready', attempts: 1 };
  const quota = { title: '本月翻譯額度已用完', detail: '已儲存的內容仍可閱讀，其餘頁面可先看原文。', action: 'quota' as const };
  test.each<[string, { pageMode: boolean; pageIndex: number; pages: ChapterPageState[]; failure?: StatusInputs['failure']; sourceReading?: boolean }, boolean]>([
    ['a page whose line says it', { pageMode: true, pageIndex: 5, pages: [ready, used], failure: quota }, true],
    ['a page read in the source', { pageMode: true, pageIndex: 5, pages: [ready, used], failure: quota, sourceReading: true }, false],
    ['a translated page', { pageMode: true, pageIndex: 4, pages: [ready, used] }, false],
    ['chapter reading with a page refused', { pageMode: false, pageIndex: 4, pages: [ready, used] }, true],
    ['chapter reading whose first failure is another', { pageMode: false, pageIndex: 4, pages: [stalled, ready, used] }, false],
    ['chapter reading on the refused page', { pageMode: false, pageIndex: 5, pages: [stalled, ready, used] }, true],
  ])('%s', (_, { pageMode, pageIndex, pages, failure, sourceReading = false }, told) => {
    const status = pageStatusLine({ ...base, failure, sourceReading });
    expect(viewTellsAllowance({ pageMode, status, failure, pages, pageIndex })).toBe(told);
  });
});
