import { describe, expect, it } from 'vitest';
import type { DocumentSection } from '../../store';
import { documentId } from '../../store/testing/testFixtures';
import { chapterPageOrder, chapterTargetForPage, chapterWindow, pageRangeWindow } from './chapterWindows';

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
});
