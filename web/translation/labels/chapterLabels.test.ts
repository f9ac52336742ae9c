import { describe, expect, it } from 'vitest';
import type { DocumentSection } from '../../store';
import { documentId } from '../../store/testing/testFixtures';
import {
  bilingualTitle,
  chapterLabels,
  chapterLevelSections,
  coreScopeSections,
  countChapters,
  firstChapterSection,
  isBackMatterTitle,
  isFrontMatterTitle,
  normalizeSectionTitle,
  parseChapterNumber,
  remainingPagesHint,
  titleBesideNumber,
} from './chapterLabels';

let nextId = 0;
function section(title: string, depth = 0): DocumentSection {
  nextId += 1;
  return { sectionId: `s${nextId}`, documentId, title, depth, pageStart: nextId, pageEnd: nextId, source: 'pdf-outline' };
}

const usage = (remaining: number) => ({ allowance: 300, used: 300 - remaining, remaining, periodKey: '2026-12', periodEnd: '' });

describe('chapter labels', () => {
  it('normalises titles before matching', () => {
    expect(normalizeSectionTitle('  Pre\u200Bface :—  ')).toBe('preface');
  });

  it.each([
    ['Preface', true, false],
    ['Table of Contents', false, false],
    ['Contents.', true, false],
    ['References', false, true],
    ['Appendix A: Tables', false, true],
    ['Subject Index', false, true],
    ['參考文獻', false, true],
    ['附錄一', false, true],
    ['Notes on method', false, false],
  ])('%s: front matter %s, back matter %s', (title, front, back) => {
    expect([isFrontMatterTitle(title), isBackMatterTitle(title)]).toEqual([front, back]);
  });

  it.each([
    ['3 Renal physiology', 3],
    ['Chapter 3: Renal physiology', 3],
    ['3.1 Filtration', 3],
    ['Chapter 3', undefined],
    ['0 Preliminaries', undefined],
    ['Renal physiology', undefined],
  ])('chapter number of %s', (title, expected) => {
    expect(parseChapterNumber(title)).toBe(expected);
  });

  it('keeps chapters and labels them by their numbers, else by counting, skipping back matter', () => {
    const sections = [section('Preface'), section('1 Introduction'), section('2 Methods'), section('References'), section('Slide 4'), section('Sub', 1)];
    const chapters = chapterLevelSections(sections);
    expect(chapters.map((s) => s.title)).toEqual(['1 Introduction', '2 Methods', 'References']);
    expect(chapterLabels(chapters.map((s) => s.title))).toEqual(['第 1 章', '第 2 章', '']);
    expect(chapterLabels(['Introduction', 'Methods', 'References', 'Results'])).toEqual(['第 1 章', '第 2 章', '', '第 3 章']);
    expect(firstChapterSection(sections)?.title).toBe('1 Introduction');
  });

  it.each<[string, string[], string[], number]>([
    [
      'one chapter listed beside its sections',
      ['1 Introduction to Psychology', '1.1 What Is Psychology?', '1.2 History of Psychology', 'Key Terms', 'Review Questions'],
      ['第 1 章', '第 1.1 節', '第 1.2 節', '', ''],
      1,
    ],
    ['two chapters', ['1 Basics', '2 Kidney', 'References'], ['第 1 章', '第 2 章', ''], 2],
    ['sections alone', ['2.1 Filtration', '2.2 Reabsorption'], ['第 2.1 節', '第 2.2 節'], 0],
  ])('labels %s as chapters and sections, counting the chapters only', (_case, titles, labels, chapters) => {
    expect(chapterLabels(titles)).toEqual(labels);
    expect(countChapters(titles)).toBe(chapters);
  });

  it.each([
    ['Chapter 1: Introduction', '', { primary: '前言', secondary: 'Introduction' }],
    ['3 Renal Physiology', '第 3 章', { primary: '第 3 章', secondary: 'Renal Physiology' }],
    ['腎臟生理學', '第 3 章', { primary: '腎臟生理學' }],
    ['Renal Physiology', '', { primary: 'Renal Physiology' }],
    ['Chapter 7: ', '', { primary: 'Chapter 7: ' }],
  ])('shows %s bilingually', (title, fallback, expected) => {
    expect(bilingualTitle(title, fallback)).toEqual(expected);
  });

  it('takes the first three chapters with a title that says something as the core scope', () => {
    const sections = [section('Contents'), section('1 Basics'), section('Untitled'), section('2 Kidney'), section('3 Liver'), section('4 Heart')];
    expect(coreScopeSections(sections).map(({ section: s, label }) => [s.title, label])).toEqual([
      ['1 Basics', '第 1 章'],
      ['2 Kidney', '第 2 章'],
      ['3 Liver', '第 3 章'],
    ]);
  });

  it.each([
    ['1 研究方法', '01', '研究方法'],
    ['Chapter 3: 腎臟生理', '03', '腎臟生理'],
    ['3. 腎臟生理', '03', '腎臟生理'],
    ['1.2 心理學的歷史', '1.2', '心理學的歷史'],
    ['2 行為的生物基礎', '01', '2 行為的生物基礎'],
    ['1.2 心理學的歷史', '01', '1.2 心理學的歷史'],
    ['1', '01', '1'],
    ['研究方法', '—', '研究方法'],
  ])('"%s" beside the number %s reads "%s"', (title, number, shown) => {
    expect(titleBesideNumber(title, number)).toBe(shown);
  });

  it.each([
    [20, undefined],
    [19, '本月還可翻譯 19 頁'],
    [0, '本月還可翻譯 0 頁'],
  ])('remaining pages hint for %i pages', (remaining, expected) => {
    expect(remainingPagesHint(usage(remaining))).toBe(expected);
  });
});
