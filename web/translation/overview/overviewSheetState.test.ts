import { describe, expect, it } from 'vitest';
import { BookOverviewError, overviewAllowanceMessage, overviewCancelled } from './overviewErrors';
import { overviewChapterTitle, overviewFailureNotice } from './overviewSheetState';

const unknownAllowance = overviewAllowanceMessage(12, '剩餘頁數無法取得');

describe('overviewFailureNotice', () => {
  it.each([
    ['a cancellation', overviewCancelled(), { kind: 'status', text: '已停止。完成的分段已保留，可稍後繼續。', signIn: false }],
    ['nobody signed in', new BookOverviewError('overview-sign-in', unknownAllowance), { kind: 'alert', text: unknownAllowance, signIn: true }],
    ['an unknown allowance while signed in', new BookOverviewError('overview-allowance', unknownAllowance), { kind: 'alert', text: unknownAllowance, signIn: false }],
    ['a message not written for the reader', new TypeError('x is undefined'), { kind: 'alert', text: '概覽尚未完成，請再試一次。', signIn: false }],
  ])('tells %s', (_, error, notice) => {
    expect(overviewFailureNotice(error)).toEqual(notice);
  });
});

describe('overviewChapterTitle', () => {
  const titles = { s1: '心理學導論', s2: '  ' };
  it.each([
    ['a chapter whose section has a translated title', { sectionId: 'chapter:s1', title: 'Introduction to Psychology' }, '心理學導論'],
    ['a chapter whose translated title is blank', { sectionId: 'chapter:s2', title: 'Methods' }, 'Methods'],
    ['a chapter with no translated title', { sectionId: 'chapter:s3', title: 'Results' }, 'Results'],
    ['a page segment', { sectionId: 'overview:0:11', title: '第 1–12 頁' }, '第 1–12 頁'],
  ])('heads %s', (_, chapter, heading) => {
    expect(overviewChapterTitle(chapter, titles)).toBe(heading);
  });
});
