import { describe, expect, it } from 'vitest';
import { learningResponseSchema, type DocumentSection } from '../../store';
import { documentId } from '../../store/testing/testFixtures';
import { chapterPageOrder, chapterTargetForPage, chapterWindow, pageRangeWindow, pageRunFrame } from './chapterWindows';
import { passagesWithinCut } from './sharedPages';
import { learningResponse } from '../../store/testing/testFixtures';

function section(sectionId: string, pageStart: number, pageEnd: number, depth = 0): DocumentSection {
  return { sectionId, documentId, title: `Title ${sectionId}`, depth, pageStart, pageEnd, source: 'pdf-outline' };
}

describe('chapter windows', () => {
  it.each([
    [0, { key: 's12', pageStart: 100, pageEnd: 163 }],
    [63, { key: 's12', pageStart: 100, pageEnd: 163 }],
    [64, { key: 's12#w1', pageStart: 164, pageEnd: 227 }],
    [128, { key: 's12#w2', pageStart: 228, pageEnd: 229 }],
    [500, { key: 's12#w2', pageStart: 228, pageEnd: 229 }],
  ])('cuts a 130-page section into windows from its start (offset %i)', (offset, expected) => {
    expect(chapterWindow(section('s12', 100, 229), 100 + offset)).toEqual({ ...expected, title: 'Title s12' });
  });

  it.each([
    [15, { key: 'pages-10-20', title: '第 11–21 頁', pageStart: 10, pageEnd: 20 }],
    [10, { key: 'pages-10-20', title: '第 11–21 頁', pageStart: 10, pageEnd: 20 }],
  ])('gives the run of uncovered pages around page %i', (page, expected) => {
    expect(pageRangeWindow(page, [section('a', 0, 9), section('b', 21, 40)], 41)).toEqual(expected);
  });

  it.each([
    ['one page', [section('a', 0, 9), section('b', 11, 20)], 21, 10, { key: 'pages-10-10', title: '第 11 頁', pageStart: 10, pageEnd: 10 }],
    ['a long run, second window', [], 200, 70, { key: 'pages-64-127', title: '第 65–128 頁', pageStart: 64, pageEnd: 127 }],
    ['a page past the end', [], 5, 99, { key: 'pages-0-4', title: '第 1–5 頁', pageStart: 0, pageEnd: 4 }],
  ])('page-range window of %s', (_, sections, pageCount, page, expected) => {
    expect(pageRangeWindow(page, sections, pageCount)).toEqual(expected);
  });

  it('chooses the first depth-0 section that holds the page, else the first one, else the uncovered run', () => {
    const sections = [section('part', 0, 9, 1), section('chapter', 5, 20), section('later', 30, 40, 1)];
    expect(chapterTargetForPage(sections, 6, 50).key).toBe('chapter');
    expect(chapterTargetForPage(sections, 2, 50).key).toBe('part');
    expect(chapterTargetForPage(sections, 25, 50).key).toBe('pages-21-29');
  });

  it.each([
    [5, [5, 6, 7, 8, 4, 3, 2]],
    [1, [2, 3, 4, 5, 6, 7, 8]],
    [99, [8, 7, 6, 5, 4, 3, 2]],
  ])('orders the pages of a window from page %i', (page, expected) => {
    expect(chapterPageOrder({ key: 'k', title: 't', pageStart: 2, pageEnd: 8 }, page)).toEqual(expected);
  });

  it('never orders more than 64 pages', () => {
    expect(chapterPageOrder({ key: 'k', title: 't', pageStart: 0, pageEnd: 99 }, 50)).toHaveLength(64);
  });

  describe('a page shared by a chapter that ends mid-page and the one beginning there', () => {
    const shared = (sectionId: string, pageStart: number, pageEnd: number, readingOrder?: number): DocumentSection => ({
      ...section(sectionId, pageStart, pageEnd),
      source: 'detected-heading',
      ...(readingOrder === undefined ? {} : { readingOrder }),
    });
    // "b" begins on page 4 at its fourth paragraph, "c" on page 4 too, lower; "d" at the top of page 9.
    const sections = [shared('a', 0, 4), shared('b', 4, 4, 3), shared('c', 4, 8, 6), shared('d', 9, 12, 0)];

    it('gives each window its cut of the shared page, and the page to the chapter beginning there', () => {
      expect(sections.map((s) => chapterWindow(s, s.pageStart, sections))).toEqual([
        { key: 'a', title: 'Title a', pageStart: 0, pageEnd: 4, endOrder: 3 },
        { key: 'b', title: 'Title b', pageStart: 4, pageEnd: 4, startOrder: 3, endOrder: 6, firstPageTitle: 'Title a' },
        { key: 'c', title: 'Title c', pageStart: 4, pageEnd: 8, startOrder: 6, firstPageTitle: 'Title a' },
        { key: 'd', title: 'Title d', pageStart: 9, pageEnd: 12 },
      ]);
      expect([3, 4, 5].map((page) => chapterTargetForPage(sections, page, 13).key)).toEqual(['a', 'b', 'c']);
    });

    it.each([
      ['nothing opened: the chapter beginning there', undefined, 'b'],
      ['the chapter ending on it', 'a', 'a'],
      ['the second chapter beginning there', 'c', 'c'],
      ['a section of the second chapter, below its heading', 'c-part', 'c'],
      ['a chapter elsewhere: the page decides', 'd', 'b'],
      ['a section no longer in the book: the page decides', 'gone', 'b'],
    ])('on the shared page reads the chapter the reader opened: %s', (_, opened, expected) => {
      const withPart = [...sections, { ...shared('c-part', 4, 6, 8), depth: 1 }];
      expect(chapterTargetForPage(withPart, 4, 13, opened).key).toBe(expected);
    });

    it('asks for the shared page alike from every chapter holding it', () => {
      const frames = sections.slice(0, 3).map((s) => pageRunFrame(chapterWindow(s, s.pageStart, sections), 4));
      expect(frames).toEqual([0, 1, 2].map(() => ({ label: 'Title a（第 5 頁）', pageStart: 3, pageEnd: 5 })));
      expect(pageRunFrame(chapterWindow(sections[2], 6, sections), 6)).toEqual({ label: 'Title c（第 7 頁）', pageStart: 4, pageEnd: 8 });
    });

    it('keeps the passages on its side of the cut; one naming no paragraph of the page stays with the passage before it', () => {
      const named = ['p0', 'p3', 'elsewhere', 'p6'];
      const id = (n: number) => `00000000-0000-4000-8000-00000000000${n}`;
      const passages = learningResponseSchema.parse({
        ...learningResponse(),
        sections: named.map((name, n) => ({ heading: name, body: name, evidence: [{ blockId: id(n), pageIndex: 4, excerpt: name }] })),
      });
      const orders = new Map([[id(0), 0], [id(1), 3], [id(3), 6]]);
      const headings = (from: number, before: number) => passagesWithinCut(passages, 4, { from, before }, orders).sections.map((s) => s.heading);
      expect([headings(0, 3), headings(3, 6), headings(6, Infinity)]).toEqual([['p0'], ['p3', 'elsewhere'], ['p6']]);
      expect(passagesWithinCut(passages, 4, { from: 3, before: 6 }, new Map())).toBe(passages);
    });
  });
});
