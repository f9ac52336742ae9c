import { describe, expect, test } from 'vitest';
import { contentHash, documentId, learningResponse } from '../../store/testing/testFixtures';
import type { LearningResponse, UserOverride } from '../../store';
import type { ChapterPageState } from '../../translation';
import { passageOverrideRecord, translationOverrideTarget } from '../../translation';
import { readAloudParagraphs, speechLanguage } from './readAloudParagraphs';

const page = (pageIndex: number, status: ChapterPageState['status']) =>
  ({ pageIndex, status, response: status === 'ready' ? (learningResponse() as LearningResponse) : undefined }) as ChapterPageState;

describe('read-aloud paragraphs', () => {
  test('ready sections in page order, labelled by page, with the correction in place of the body', () => {
    const pages = [page(5, 'ready'), page(3, 'ready'), page(4, 'running')];
    const target = translationOverrideTarget(3, 0, pages[1]!.response!, 'zh-TW')!;
    const correction: UserOverride = passageOverrideRecord({ documentId, documentHash: contentHash, target, value: '讀者的譯文' });
    const paragraphs = readAloudParagraphs(pages, [correction], contentHash, 'zh-TW');
    const order = paragraphs.map((paragraph) => Number(paragraph.id.split(':')[0]));
    expect(order).toEqual([...order].sort((a, b) => a - b));
    expect(new Set(order)).toEqual(new Set([3, 5]));
    expect(paragraphs[0]).toMatchObject({ id: '3:0', text: '讀者的譯文', label: '譯文 · 第 4 頁' });
    expect(paragraphs.find((paragraph) => paragraph.id === '5:0')?.text).toBe(pages[0]!.response!.sections[0]!.body);
  });

  test.each([
    ['zh-TW', 'zh-TW'],
    ['zh-CN', 'zh-CN'],
    ['en', 'en-US'],
    ['ja', 'ja-JP'],
  ] as const)('the speech language of %s is %s', (target, speech) => {
    expect(speechLanguage(target)).toBe(speech);
  });
});
