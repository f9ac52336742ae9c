import { describe, expect, it } from 'vitest';
import { hashText, learningResponseSchema, type ChapterTarget, type GlossaryTerm, type LearningResponse, type TranslatedChapter } from '../../store';
import { documentId, learningResponse } from '../../store/testing/testFixtures';
import { chapterNumberText, termOverrideRecord, type ChapterPageState } from '../../translation';
import { carryPagesInto, isChapterEndReached, keptCarriedPages, noCarriedPages } from './chapterEnd';
import { chapterMatchesQuery, chapterSizeText, isReadableChapter, normalisedQuery } from './chapterRail';
import { exportChapterOf } from './exportChapter';
import { outlineSection as section } from './testing/outlineSection';
import { exportChapterNotes } from '../../study';
import {
  chapterHeadingFromPages,
  chapterHeadings,
  chapterTitleOf,
  isChineseHeading,
  matchSectionHeadings,
  numberSections,
  sectionNumberOf,
  sectionTitleOf,
  type PageHeading,
} from './sectionHeadings';

function response(...headings: string[]): LearningResponse {
  const base = learningResponseSchema.parse(learningResponse());
  return { ...base, sections: headings.map((heading) => ({ ...base.sections[0], heading, body: `${heading}的內容` })) };
}

const ready = (pageIndex: number, ...headings: string[]): ChapterPageState => ({
  pageIndex,
  status: 'ready',
  attempts: 1,
  response: response(...(headings.length > 0 ? headings : ['段落'])),
});
const state = (pageIndex: number, status: ChapterPageState['status'], errorCode?: string): ChapterPageState => ({
  pageIndex,
  status,
  attempts: 1,
  ...(errorCode ? { errorCode } : {}),
});

const chapter = section('c3', '3 Renal physiology', 10, 13);
const lastWindow: ChapterTarget = { key: 'c3', title: 'Renal physiology', pageStart: 10, pageEnd: 13 };

describe('isChapterEndReached', () => {
  it.each<[string, boolean, ChapterTarget, ChapterPageState[], boolean]>([
    ['one ready page and the others unavailable', true, lastWindow, [ready(10), state(11, 'unavailable', 'http-500'), state(12, 'unavailable'), state(13, 'unavailable')], true],
    ['a blank page among ready ones', true, lastWindow, [ready(10), state(11, 'unavailable', 'NoReadableSourceError'), ready(12), ready(13)], true],
    ['not authorised', false, lastWindow, [ready(10), ready(11), ready(12), ready(13)], false],
    ['a window ending before the chapter ends', true, { ...lastWindow, pageEnd: 12 }, [ready(10), ready(11), ready(12)], false],
    ['a page without a state', true, lastWindow, [ready(10), ready(11), ready(13)], false],
    ['a page still running', true, lastWindow, [ready(10), ready(11), state(12, 'running'), ready(13)], false],
    ['every page unavailable', true, lastWindow, [10, 11, 12, 13].map((page) => state(page, 'unavailable')), false],
    ['the window of another chapter', true, { ...lastWindow, key: 'c4' }, [ready(10), ready(11), ready(12), ready(13)], false],
    ['the chapter\'s later window', true, { key: 'c3#w1', title: 't', pageStart: 12, pageEnd: 13 }, [ready(12), ready(13)], true],
  ])('%s', (_, authorised, target, pages, expected) => {
    expect(isChapterEndReached(authorised, chapter, target, pages)).toBe(expected);
  });
});

describe('carried pages', () => {
  it('keeps the read pages while the run is on the chapter they were carried into', () => {
    const carried = carryPagesInto(noCarriedPages, 'c4', [ready(10), state(11, 'unavailable'), ready(12)]);
    expect(carried.into).toBe('c4');
    expect(carried.pages.map((page) => page.pageIndex)).toEqual([10, 12]);
    const further = carryPagesInto(carried, 'c5', [ready(14)]);
    expect(further.pages.map((page) => page.pageIndex)).toEqual([10, 12, 14]);
    expect(keptCarriedPages(carried, 'c4')).toBe(carried);
    expect(keptCarriedPages(carried, 'c7')).toEqual(noCarriedPages);
    expect(carryPagesInto(noCarriedPages, 'c4', [state(10, 'queued')])).toEqual({ into: 'c4', pages: [] });
  });
});

describe('headings', () => {
  it.each<[string, string | undefined]>([
    ['3.2 腎元的構造', '3.2'],
    ['  12.1、 血流', '12.1'],
    ['3.2.1：細節', '3.2.1'],
    ['3.2', undefined],
    ['3.123 數字太長', undefined],
    ['第三章 腎臟', undefined],
  ])('sectionNumberOf(%j) is %j', (text, expected) => {
    expect(sectionNumberOf(text)).toBe(expected);
  });

  it.each<[string, boolean]>([
    ['腎元', true],
    ['  ', false],
    ['Nephron', false],
    ['3.2', false],
  ])('isChineseHeading(%j) is %s', (text, expected) => {
    expect(isChineseHeading(text)).toBe(expected);
  });

  const headings: PageHeading[] = [
    { pageIndex: 10, heading: '腎臟生理學' },
    { pageIndex: 10, heading: '3.1 過濾' },
    { pageIndex: 12, heading: '3.2 腎小管運輸' },
  ];

  it.each<[string, PageHeading[], string, string]>([
    ['the first Chinese heading of the first page', headings, '3 Renal physiology', '腎臟生理學'],
    ['the English title when the first heading is numbered', [headings[1]], 'Summary', '總結'],
    ['the English title when the heading is only a label', [{ pageIndex: 10, heading: '第三章' }], '3 Introduction', '前言'],
    ['a Chinese heading found later for an English title', [{ pageIndex: 10, heading: 'Chapter 3' }, { pageIndex: 11, heading: '圖 3.1' }, { pageIndex: 11, heading: '腎元' }], '3 Unknown topic', '腎元'],
    ['the English title without any Chinese heading', [], '3 Unknown topic', 'Unknown topic'],
  ])('chapter title: %s', (_, pageHeadings, title, expected) => {
    expect(chapterTitleOf(title, '第 3 章', 10, pageHeadings)).toBe(expected);
  });

  it('takes no chapter heading from a numbered first heading', () => {
    expect(chapterHeadingFromPages([headings[1], headings[0]], 10)).toBeUndefined();
  });

  it('matches sections to the headings that carry their numbers', () => {
    const subsections = [section('s1', '3.1 Filtration', 10, 11, 1), section('s2', '3.2 Tubular transport', 12, 13, 1), section('s3', '腎臟血流', 13, 13, 1)];
    const numbered = numberSections(subsections);
    expect(numbered.map((entry) => [entry.ordinal, entry.printed])).toEqual([[1, true], [2, true], [undefined, false]]);
    const matched = matchSectionHeadings(numbered, headings, 3);
    expect([...matched]).toEqual([['s1', '3.1 過濾'], ['s2', '3.2 腎小管運輸']]);
    expect(sectionTitleOf(numbered[2], '腎臟血流', matched)).toEqual({ primary: '腎臟血流' });
  });

  it('without a chapter number takes the first unnumbered heading on a section\'s first page, each once', () => {
    const subsections = [section('a', 'Filtration', 10, 11, 1), section('b', 'Transport', 10, 12, 1), section('c', 'Other', 14, 14, 1)];
    const numbered = numberSections(subsections);
    const matched = matchSectionHeadings(numbered, headings, undefined);
    expect([...matched]).toEqual([['a', '腎臟生理學']]);
    expect(sectionTitleOf(numbered[2], 'Other', matched)).toEqual({ primary: '第 3 節', secondary: 'Other' });
  });

  it('without a chapter number gives a page\'s headings to its sections in reading order, printed number or not', () => {
    const subsections = [section('a', 'Background', 20, 20, 1), section('b', '1.2 Methods', 20, 21, 1), section('c', 'Results', 21, 21, 1)];
    const pageHeadings: PageHeading[] = [
      { pageIndex: 20, heading: '第 1 段' },
      { pageIndex: 20, heading: '第 2 段' },
      { pageIndex: 21, heading: '第 3 段' },
    ];
    const numbered = numberSections(subsections);
    const matched = matchSectionHeadings(numbered, pageHeadings, undefined);
    expect(numbered.map((entry) => sectionTitleOf(entry, entry.section.title, matched).primary)).toEqual(['第 1 段', '第 2 段', '第 3 段']);
  });

  it('takes the ready pages\' headings in place of the stored ones', () => {
    const stored: TranslatedChapter = {
      chapterId: 'c3#w1',
      documentId,
      title: 't',
      pageStart: 10,
      pageEnd: 13,
      modelId: 'm',
      provider: 'p',
      sections: [
        { sectionId: '10-0', heading: '舊標題', originalText: 'o', translatedText: 't', evidenceBlockIds: [], pageIndex: 10 },
        { sectionId: '11-0', heading: '保留', originalText: 'o', translatedText: 't', evidenceBlockIds: [], pageIndex: 11 },
      ],
      verificationStatus: 'verified',
      createdAt: '2026-01-01T00:00:00Z',
      updatedAt: '2026-01-01T00:00:00Z',
    };
    expect(chapterHeadings('c3', [stored], new Map([[10, response('新標題')]]))).toEqual([
      { pageIndex: 10, heading: '新標題' },
      { pageIndex: 11, heading: '保留' },
    ]);
  });
});

describe('chapter rail', () => {
  it.each<[string, string, string, string, boolean]>([
    ['part of an English title finds a Chinese-primary chapter', 'renal', '腎臟生理學', '3 Renal Physiology', true],
    ['upper case in the query', 'RENAL PHYS', '腎臟生理學', '3 Renal Physiology', true],
    ['the Chinese title', '生理', '腎臟生理學', '3 Renal Physiology', true],
    ['regular-expression characters are plain text', '(a+', 'Shock (a+b)', 'Shock (a+b)', true],
    ['a pattern that would match as an expression', '.*', 'Shock', 'Shock', false],
    ['a very long title', 'tail', `${'Long '.repeat(2_000)}tail`, `${'Long '.repeat(2_000)}tail`, true],
    ['an empty query lists every chapter', '   ', 'x', 'x', true],
  ])('%s', (_, query, displayTitle, rawTitle, expected) => {
    expect(chapterMatchesQuery(normalisedQuery(query), displayTitle, '第 3 章', rawTitle)).toBe(expected);
  });

  it.each<[string, string, number, string]>([
    ['3 Renal physiology', '第 3 章', 2, '03'],
    ['Introduction', '第 1 章', 0, '01'],
    ['References', '', 5, '—'],
    ['1.2 History of Psychology', '第 1.2 節', 3, '1.2'],
  ])('numbers %j as %j', (title, label, position, expected) => {
    expect(chapterNumberText(title, label, position)).toBe(expected);
  });

  it('says where the chapter starts and how many pages it has, with the content type from the book map', () => {
    const stats = (contentType: 'mechanism' | 'narrative') => ({ sections: [{ sectionId: 'c3', pageStart: 10, pageEnd: 27, contentType }] }) as never;
    expect(chapterSizeText(chapter, stats('mechanism'))).toBe('第 11 頁起 · 共 18 頁 · 機轉型');
    expect(chapterSizeText(chapter, stats('narrative'))).toBe('第 11 頁起 · 共 18 頁');
    expect(chapterSizeText(chapter, undefined)).toBe('第 11 頁起 · 共 4 頁');
  });

  it.each<[string, ChapterPageState[], boolean]>([
    ['every page ready', [ready(10), ready(11), ready(12), ready(13)], true],
    ['a blank page the run found no text on', [ready(10), state(11, 'unavailable', 'NoReadableSourceError'), ready(12), ready(13)], true],
    ['a page that failed', [ready(10), state(11, 'unavailable', 'http-500'), ready(12), ready(13)], false],
    ['no page yet', [], false],
  ])('a chapter with %s is readable: %s', (_, pages, expected) => {
    expect(isReadableChapter(chapter, new Set(), lastWindow, pages)).toBe(expected);
  });
});

describe('exportChapterOf', () => {
  it('carries the service the chapter was translated with and the first excerpt of each passage', () => {
    const stored = (provider: string, modelId: string, updatedAt: string): TranslatedChapter => ({
      chapterId: 'c3',
      documentId,
      title: 't',
      pageStart: 10,
      pageEnd: 13,
      modelId,
      provider,
      sections: [],
      verificationStatus: 'verified',
      createdAt: updatedAt,
      updatedAt,
    });
    const exported = exportChapterOf(
      chapter,
      documentId,
      new Map([[12, response('B')], [10, response('A')]]),
      [stored('stand-in', 'old-model', '2026-01-01T00:00:00Z'), stored('stand-in', 'stand-in-translator', '2026-02-01T00:00:00+08:00'), stored('unknown', 'unknown', '2026-03-01T00:00:00Z')],
      '2026-04-01T00:00:00Z',
    );
    expect(exported).toMatchObject({ provider: 'stand-in', modelId: 'stand-in-translator', chapterId: 'c3', verificationStatus: 'verified' });
    expect(exported.sections.map((entry) => [entry.sectionId, entry.heading, entry.originalText])).toEqual([
      ['10-0', 'A', 'The nephron'],
      ['12-0', 'B', 'The nephron'],
    ]);
  });
});

describe('exportChapterNotes', () => {
  const withSections = exportChapterOf(chapter, documentId, new Map([[10, response('A')]]), [], '2026-04-01T00:00:00Z');
  it.each<[string, TranslatedChapter | undefined, (() => Promise<'download' | 'cancelled'>) | undefined, string, boolean]>([
    ['no chapter', undefined, undefined, '本章尚未有譯文', false],
    ['a chapter without passages', { ...withSections, sections: [] }, undefined, '本章尚未有譯文', false],
    ['a saved file', withSections, async () => 'download', '已匯出筆記', true],
    ['a cancelled save', withSections, async () => 'cancelled', '已取消匯出', true],
    ['a failed save', withSections, async () => Promise.reject(new Error('disk full')), '匯出失敗，請再試一次', true],
  ])('%s', async (_, exported, outcome, message, saves) => {
    const calls: string[][] = [];
    const save = async (text: string, filename: string) => (calls.push([text, filename]), (outcome ?? (async () => 'download' as const))());
    expect(await exportChapterNotes({ chapter: exported, title: '腎臟 生理/學:一', pageIndex: 10, glossaryTerms: [], overrides: [], documentHash: hashText('book'), save })).toBe(message);
    expect(calls.length > 0).toBe(saves);
    if (saves) {
      expect(calls[0][1]).toBe('腎臟_生理_學_一_精讀筆記.md');
      expect(calls[0][0]).toContain('# 腎臟 生理/學:一');
    }
  });

  it("lists the book's terms with the reader's own renderings, as the glossary panel shows them", async () => {
    const bookHash = hashText('this printing');
    const term = (sourceTerm: string, targetTerm: string, n: number): GlossaryTerm => ({
      termId: `00000000-0000-4000-8000-00000000000${n}`,
      documentId,
      sourceTerm,
      targetTerm,
      sourceBlockIds: [],
      createdAt: '2026-01-01T00:00:00Z',
    });
    const glossaryTerms = [term('Nephron', '腎元', 1), term('Glomerulus', '腎小球', 2)];
    const overrides = [
      termOverrideRecord({ term: glossaryTerms[0], documentHash: bookHash, value: '我的譯名', now: '2026-02-01T00:00:00Z' }),
      termOverrideRecord({ term: glossaryTerms[1], documentHash: hashText('another printing'), value: '別本的譯名', now: '2026-02-01T00:00:00Z' }),
    ];
    let text = '';
    const save = async (markdown: string) => ((text = markdown), 'download' as const);
    await exportChapterNotes({ chapter: withSections, title: '腎臟', pageIndex: 10, glossaryTerms, overrides, documentHash: bookHash, save });
    expect(text).toContain('| **Nephron** | 我的譯名 |');
    expect(text).toContain('| **Glomerulus** | 腎小球 |');
    expect(text).not.toContain('腎元');
  });
});
