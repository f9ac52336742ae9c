import { describe, expect, test } from 'vitest';
import type { DocumentSection } from '../../store';
import { documentId, learningResponse } from '../../store/testing/testFixtures';
import type { ChapterPageState } from '../../translation';
import { chapterContent, ChapterRecordMemo } from './currentChapterRecord';

const chapter: DocumentSection = { sectionId: 'ch-2', documentId, title: 'Chapter 2', depth: 0, pageStart: 4, pageEnd: 9, source: 'pdf-outline' };
const page = (pageIndex: number, status: ChapterPageState['status']) =>
  ({ pageIndex, status, response: status === 'ready' ? learningResponse() : undefined }) as ChapterPageState;

describe('the current chapter record', () => {
  test('holds the ready pages only, with the service names that were reported', () => {
    const memo = new ChapterRecordMemo();
    const record = memo.take(chapterContent(documentId, chapter, [page(4, 'ready'), page(5, 'running')]), { provider: 'deepseek', model: 'deepseek-v4-flash' });
    expect(record).toMatchObject({ chapterId: 'ch-2', provider: 'deepseek', modelId: 'deepseek-v4-flash' });
    expect(new Set(record!.sections.map((section) => section.pageIndex))).toEqual(new Set([4]));
    const response = page(4, 'ready').response!;
    expect(record!.sections[0]!.originalText).toBe(response.sections[0]!.evidence[0]?.excerpt.trim() || response.sections[0]!.heading);
  });

  test.each([
    ['an equal render keeps the record and its times', () => [page(4, 'ready')], { provider: 'p', model: 'm' }, true],
    ['another ready page makes a new record', () => [page(4, 'ready'), page(5, 'ready')], { provider: 'p', model: 'm' }, false],
    ['other service names make a new record', () => [page(4, 'ready')], { provider: 'q', model: 'm' }, false],
  ])('%s', (_, pages, service, same) => {
    const memo = new ChapterRecordMemo();
    let tick = 0;
    const now = () => `2026-01-01T00:00:0${tick++}.000Z`;
    const first = memo.take(chapterContent(documentId, chapter, [page(4, 'ready')]), { provider: 'p', model: 'm' }, now);
    const second = memo.take(chapterContent(documentId, chapter, pages()), service, now);
    expect(second === first).toBe(same);
  });
});
