import { describe, expect, it } from 'vitest';
import { chapterPageProgress, chapterProgressCount, chapterProgressLabel } from './chapterProgress';

describe('chapter progress texts', () => {
  it.each([
    [{ autoNotes: false, done: 1, queuedPageCount: 3 }, undefined],
    [{ autoNotes: true, done: 1, queuedPageCount: 0 }, undefined],
    [{ autoNotes: true, done: 5, queuedPageCount: 3 }, { done: 3, total: 3 }],
    [{ autoNotes: true, done: 2, queuedPageCount: 3, chapterPageCount: 10 }, { done: 2, total: 10 }],
  ])('page progress of %o', (input, expected) => {
    expect(chapterPageProgress(input)).toEqual(expected);
  });

  it.each([
    [{ autoNotes: false, done: 0, total: 3, unavailableCount: 0, processing: false }, '開始閱讀'],
    [{ autoNotes: true, done: 0, total: 0, unavailableCount: 0, processing: false }, '準備閱讀'],
    [{ autoNotes: true, done: 1, total: 3, unavailableCount: 1, processing: false }, '部分內容待補'],
    [{ autoNotes: true, done: 1, total: 3, unavailableCount: 1, processing: true }, '整理中 1/3'],
    [{ autoNotes: true, done: 3, total: 3, unavailableCount: 0, processing: false }, '內容就緒'],
  ])('label of %o', (input, expected) => {
    expect(chapterProgressLabel(input)).toBe(expected);
  });

  it('counts pages and marks missing ones only when nothing is processing', () => {
    expect(chapterProgressCount({ done: 2, total: 5, unavailableCount: 1, processing: false })).toEqual({ count: '2 / 5 頁', status: '部分內容待補' });
    expect(chapterProgressCount({ done: 2, total: 5, unavailableCount: 1, processing: true })).toEqual({ count: '2 / 5 頁' });
  });
});
