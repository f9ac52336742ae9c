import { describe, expect, it } from 'vitest';
import type { ChapterPageState } from '../../translation';
import { chapterNotesProgress, chapterNotesToggleLabel } from './chapterNotesStatus';

const pages = (...statuses: ChapterPageState['status'][]) => statuses.map((status, n) => ({ pageIndex: 10 + n, status }));

describe('chapter notes status', () => {
  it.each([
    ['disabled', false, pages('ready'), '開始閱讀'],
    ['pages outstanding', true, pages('ready', 'running', 'unavailable'), '整理中'],
    ['some unavailable', true, pages('ready', 'unavailable'), '部分尚未完成'],
    ['all ready', true, pages('ready', 'ready'), '內容就緒'],
  ])('toggle when %s', (_, enabled, given, label) => {
    expect(chapterNotesToggleLabel(enabled, given)).toBe(label);
  });

  it.each([
    ['ready and missing pages', true, pages('ready', 'unavailable', 'unavailable'), 1, { progress: '可閱讀 1 / 3 頁　（2 頁尚無中文）', missing: '第 12、13 頁譯文尚未取得，請直接閱讀原文。', waiting: false }],
    ['nothing ready yet', true, pages('queued', 'running'), 0, { progress: '可閱讀 0 / 2 頁', missing: undefined, waiting: true }],
    ['disabled', false, pages('queued'), 0, { progress: undefined, missing: undefined, waiting: false }],
  ])('progress with %s', (_, enabled, given, done, expected) => {
    expect(chapterNotesProgress(enabled, given, done, given.length)).toEqual(expected);
  });
});
