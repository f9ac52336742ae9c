import { describe, expect, it } from 'vitest';
import { learningResponseSchema, type ChapterTarget } from '../../store';
import { learningResponse } from '../../store/testing/testFixtures';
import type { BookMapView, ChapterPageState } from '../../translation';
import { deskView, type DeskInputs } from './deskView';
import { outlineSection as section } from './testing/outlineSection';
import { deskInputs } from './testing/deskInputs';

const sections = [section('c1', '1 Introduction', 0, 2), section('c1.1', '1.1 Scope', 1, 2, 1), section('c2', '2 Acid Base Balance', 3, 5)];
const target: ChapterTarget = { key: 'c1', title: 'Introduction', pageStart: 0, pageEnd: 2 };
const response = learningResponseSchema.parse(learningResponse());
const ready = (pageIndex: number): ChapterPageState => ({ pageIndex, status: 'ready', attempts: 1, response });
const page = (pageIndex: number, status: ChapterPageState['status'], errorCode?: string): ChapterPageState => ({
  pageIndex,
  status,
  attempts: 1,
  ...(errorCode ? { errorCode } : {}),
});

const inputs = (overrides: Partial<DeskInputs> = {}): DeskInputs => deskInputs({ sections, pageCount: 6, target, total: 3, ...overrides });

describe('deskView', () => {
  it.each<[string, Partial<DeskInputs>, string, Record<string, unknown>?]>([
    ['a run without passages yet', { pages: [page(0, 'running'), page(1, 'queued')] }, 'waiting'],
    ['a blank page while the others run', { pages: [page(0, 'running'), page(2, 'unavailable', 'NoReadableSourceError')] }, 'waiting'],
    ['a reader who must sign in', { translationNeedsSignIn: true, pages: [page(0, 'idle')] }, 'sign-in'],
    ['a failure before any passage', { pages: [page(0, 'unavailable', 'http-422')] }, 'failure', { title: '這一頁翻譯未完成', canRetry: true }],
    ['a failure after passages', { pages: [ready(0), page(1, 'unavailable', 'http-422')] }, 'failure', { title: '第 2 頁翻譯未完成', canRetry: true }],
    ['a failure once the allowance ran out', { exhausted: true, pages: [ready(0), page(1, 'unavailable', 'http-500')] }, 'failure', { canRetry: false }],
    ['the allowance code', { pages: [page(1, 'unavailable', 'page_allowance_exhausted')] }, 'failure', { title: '本月翻譯額度已用完', canRetry: false }],
    ['no automatic translation', { autoNotes: false }, 'start'],
    ['passages arriving', { pages: [ready(0), page(1, 'running')] }, 'none'],
  ])('the primary column for %s', (_, overrides, kind, fields = {}) => {
    expect(deskView(inputs(overrides)).primary).toMatchObject({ kind, ...fields });
  });

  it('counts progress without pages that have no text of their own', () => {
    const view = deskView(inputs({ done: 2, pages: [ready(0), ready(1), page(2, 'unavailable', 'NoReadableSourceError')] }));
    expect(view.progress).toEqual({ count: '2 / 3 頁', label: '整理中 2/3' });
    expect(view.railEntries[0]).toMatchObject({ readable: true, current: true, number: '01' });
    expect(view.chapterEnd).toBe(true);
    expect(view.nextTitle).toBe('下一章：第 2 章');
  });

  it('titles the heading row and the sections of the current chapter', () => {
    const view = deskView(inputs({ outlineTitles: { c2: '酸鹼平衡' } }));
    expect(view).toMatchObject({ kicker: '第 1 章', title: '前言', secondary: 'Introduction', nextTitle: '下一章：酸鹼平衡' });
    expect(view.subsections.map((entry) => entry.title.primary)).toEqual(['第 1 節']);
    expect(deskView(inputs({ sections: [], pageIndex: 4 }))).toMatchObject({ kicker: undefined, headingTitle: '第 5 頁', title: '第 5 頁', railHeader: '6 頁' });
  });

  it('lists the sections of the current chapter in reading order, whatever the order of the outline', () => {
    const onPage = (entry: ReturnType<typeof section>, readingOrder: number) => ({ ...entry, readingOrder });
    const outOfOrder = [
      section('c1', '1 Introduction', 0, 5),
      section('s2', 'Buffers in the blood', 2, 3, 1),
      onPage(section('s1b', 'Carbonic acid', 1, 1, 1), 9),
      section('s1', 'What acids are', 1, 1, 1),
      section('s3', 'Compensation', 4, 5, 1),
    ];
    const view = deskView(inputs({ sections: outOfOrder }));
    expect(view.subsections.map((entry) => [entry.section.sectionId, entry.title.primary])).toEqual([
      ['s1', '第 1 節'],
      ['s1b', '第 2 節'],
      ['s2', '第 3 節'],
      ['s3', '第 4 節'],
    ]);
  });

  it.each([
    ['the title block', { key: 'title', title: 'Reading the Heart', pageStart: 0, pageEnd: 0, endOrder: 4 }, 'title', 'c1'],
    ['the first section, beginning lower on the same page', { ...target, startOrder: 4, firstPageTitle: 'Reading the Heart' }, 'c1', 'c2'],
  ])('on a page two chapters share, stands on the one the run reads: %s', (_, shared, current, next) => {
    const titleBlock = { ...section('title', 'Reading the Heart', 0, 0), source: 'detected-heading' as const };
    const view = deskView(inputs({ sections: [titleBlock, { ...sections[0], readingOrder: 4 }, ...sections.slice(1)], target: shared, pages: [ready(0)] }));
    expect(view.current?.sectionId).toBe(current);
    expect(view.railEntries.filter((entry) => entry.current).map((entry) => entry.section.sectionId)).toEqual([current]);
    expect(view.next?.sectionId).toBe(next);
  });

  it('keeps every rail row and marks the ones the search lists', () => {
    const view = deskView(inputs({ query: ' ACID ' }));
    expect(view.railEntries.map((entry) => [entry.section.sectionId, entry.listed])).toEqual([
      ['c1', false],
      ['c2', true],
    ]);
  });

  it('gives rail entries that follow every change of what they show, as a first derivation would', () => {
    const map = { sections: [{ sectionId: 'c2', pageStart: 3, pageEnd: 9, contentType: 'mechanism' }] } as unknown as BookMapView['map'];
    const steps: [string, Partial<DeskInputs>][] = [
      ['no search', {}],
      ['a search', { query: 'acid' }],
      ['another page', { query: 'acid', pageIndex: 4 }],
      ['a chapter translated', { query: 'acid', pageIndex: 4, translatedChapterIds: new Set(['c1']) }],
      ['a book map', { pageIndex: 4, translatedChapterIds: new Set(['c1']), bookMap: { map, progress: 1, complete: true } }],
      ['a translated title', { pageIndex: 4, outlineTitles: { c2: '酸鹼平衡' }, target: undefined }],
      ['no search again', {}],
    ];
    for (const [step, overrides] of steps) {
      const fresh = sections.map((entry) => ({ ...entry }));
      const expected = deskView(inputs({ ...overrides, sections: fresh })).railEntries.map(({ section: _, ...shown }) => shown);
      const entries = deskView(inputs(overrides)).railEntries.map(({ section: _, ...shown }) => shown);
      expect(entries, step).toEqual(expected);
    }
  });
});
