import { describe, expect, it } from 'vitest';
import {
  buildDetectedSections,
  buildShortDocumentPageSections,
  buildShortDocumentSections,
  hasTrustworthyChapterPair,
  type HeadingRecord,
} from './headingSections';
import { headingLevel, romanNumeralValue } from './headingPatterns';
import { chooseDocumentSections, chooseHeadingSections } from './sectionChoice';
import { buildDocumentSections } from './sectionBuilder';

const documentId = '0b6d2c1e-5b1f-8a3c-9d2e-1f0a2b3c4d5e';

let order = 0;
const h = (text: string, pageIndex: number, kind = 'heading'): HeadingRecord => ({
  kind,
  text,
  pageIndex,
  readingOrder: order++,
});
const titles = (headings: HeadingRecord[], pageCount: number) =>
  buildDetectedSections(headings, documentId, pageCount).map((s) => [s.title, s.depth, s.pageStart]);

describe('heading patterns', () => {
  it.each([
    ['iv', 4],
    ['XL', 40],
    ['xli', undefined],
    ['ix', 9],
    ['ivy', undefined],
  ])('roman %s', (numeral, value) => {
    expect(romanNumeralValue(numeral)).toBe(value);
  });

  it.each([
    ['2.1 Scope', 1],
    ['3 Results', 0],
    ['Chapter 12', 0],
    ['PART IV', 0],
    ['第三章 心臟', 0],
    ['Article 5', 1],
    ['Introduction', undefined],
  ])('level of %s', (text, level) => {
    expect(headingLevel(text)).toBe(level);
  });
});

describe('buildDetectedSections', () => {
  it('takes a chapter chain spanning the book and leaves one squeezed into a few pages', () => {
    const spread = [h('1 Introduction', 1), h('2 Methods', 30), h('2.1 Sample', 31), h('3 Results', 60), h('4 Discussion', 90)];
    expect(titles(spread, 100)).toEqual([
      ['1 Introduction', 0, 1],
      ['2 Methods', 0, 30],
      ['2.1 Sample', 1, 31],
      ['3 Results', 0, 60],
      ['4 Discussion', 0, 90],
    ]);
    const squeezed = [h('1 Introduction', 1), h('2 Methods', 2), h('2.4 Late', 2), h('3 Results', 3), h('4 Discussion', 4)];
    expect(titles(squeezed, 100).map((t) => t[0])).toContain('2.4 Late');
  });

  it('accepts consecutive sections only, in order', () => {
    const headings = [
      h('Chapter 1', 0),
      h('Chapter 2', 20),
      h('2.1 Alpha', 21),
      h('2.2 Beta', 22),
      h('2.4 Delta', 23),
      h('2.3 Gamma', 24),
      h('Chapter 3', 40),
      h('A loose heading', 41),
    ];
    expect(titles(headings, 60).map((t) => t[0])).toEqual(['Chapter 1', 'Chapter 2', '2.1 Alpha', '2.2 Beta', '2.3 Gamma', 'Chapter 3']);
  });

  it.each([
    [['Chapter 3', 'The Heart', 'and Lungs'], 'Chapter 3: The Heart and Lungs'],
    [['chapter 3', 'The Heart', 'and Lungs'], 'Chapter 3: The Heart and Lungs'],
    [['Chapter 3', 'The Heart', 'AND LUNGS'], 'Chapter 3: The Heart'],
    [['2 | PHARMACOLOGY', 'KEY TERMS', 'BASICS'], '2 | PHARMACOLOGY BASICS'],
  ])('titles %j', (texts, title) => {
    const number = Number(/\d/u.exec(texts[0])![0]);
    const headings = [
      h(`Chapter ${number - 2}`, 0),
      h(`Chapter ${number - 1}`, 10),
      ...texts.map((text) => h(text, 20)),
      h(`Chapter ${number + 1}`, 30),
    ];
    expect(titles(headings, 40).map((t) => t[0])).toContain(title);
  });

  it('ignores a page crowded with numbered headings and a back-matter region', () => {
    const crowded = Array.from({ length: 8 }, (_, i) => h(`${i + 1}.1 Entry ${i + 1}`, 2));
    const headings = [
      ...crowded,
      h('Chapter 5', 10),
      h('5.1 Opening', 11),
      h('References', 30),
      h('5.2 Hidden', 31),
      h('Chapter 6', 40),
      h('Chapter 7', 60),
      h('7.1 After', 61),
    ];
    expect(titles(headings, 80).map((t) => t[0])).toEqual(['Chapter 5', '5.1 Opening', 'Chapter 6', 'Chapter 7', '7.1 After']);
  });

  it('gives nothing when there are more roots than plausible chapters', () => {
    const make = (count: number) => Array.from({ length: count }, (_, i) => h(`第${i + 1}章 主題`, i * 3));
    expect(buildDetectedSections(make(100), documentId, 400)).toHaveLength(100);
    expect(buildDetectedSections(make(101), documentId, 400)).toEqual([]);
  });

  it('takes the longest chain among tens of thousands of repeating chapter numbers', () => {
    const headings = Array.from({ length: 30_000 }, (_, i) => h(`${(i % 99) + 1} Topic ${i}`, i));
    const roots = buildDetectedSections(headings, documentId, 30_000).filter((s) => s.depth === 0);
    expect(roots.map((s) => Number(s.title.split(' ')[0]))).toEqual(Array.from({ length: 99 }, (_, i) => i + 1));
    expect(roots[98].pageStart / 30_000).toBeGreaterThanOrEqual(0.4);
  });
});

describe('sections that begin mid-page', () => {
  const at = (text: string, pageIndex: number, readingOrder: number): HeadingRecord => ({ kind: 'heading', text, pageIndex, readingOrder });
  const ranges = (sections: ReturnType<typeof buildDetectedSections>) =>
    sections.map((section) => [section.title, section.pageStart, section.pageEnd, section.readingOrder]);

  it.each([
    [
      'numbered chapters',
      buildDetectedSections([at('1 Introduction', 0, 3), at('2 Methods', 4, 5), at('3 Results', 8, 0)], documentId, 10),
      [
        ['1 Introduction', 0, 4, 3],
        ['2 Methods', 4, 7, 5],
        ['3 Results', 8, 9, undefined],
      ],
    ],
    [
      'conventional names, two on one page',
      buildShortDocumentSections([at('ABSTRACT', 0, 1), at('INTRODUCTION', 0, 6), at('METHODS', 3, 0)], documentId, 12),
      [
        ['ABSTRACT', 0, 0, 1],
        ['INTRODUCTION', 0, 2, 6],
        ['METHODS', 3, 11, undefined],
      ],
    ],
  ])('%s: a section whose heading stands below other blocks begins there and shares the page with the one before', (_, sections, expected) => {
    expect(ranges(sections)).toEqual(expected);
  });
});

describe('short documents', () => {
  const paper = [h('ABSTRACT', 0), h('INTRODUCTION', 1), h('Figure 1 Flow', 2), h('METHODS', 4), h('RESULTS', 8), h('Results', 9)];

  it('takes conventional section names and upper-case headings', () => {
    expect(buildShortDocumentSections([...paper, h('PATIENT SELECTION', 10)], documentId, 12).map((s) => s.title)).toEqual([
      'ABSTRACT',
      'INTRODUCTION',
      'METHODS',
      'RESULTS',
      'PATIENT SELECTION',
    ]);
    expect(buildShortDocumentSections(paper, documentId, 81)).toEqual([]);
  });

  it.each([
    [10, 10],
    [30, 30],
    [31, 0],
    [0, 0],
  ])('a %i-page document gets %i page sections', (pageCount, count) => {
    const sections = buildShortDocumentPageSections(documentId, pageCount);
    expect(sections).toHaveLength(count);
    if (count > 0) expect(sections[2]).toMatchObject({ title: '第 3 頁', sectionId: 'document-page-2', pageStart: 2, pageEnd: 2 });
  });

  it('trusts two numbered chapters in sequence that span 40 % of the book', () => {
    const pair = (second: string, page: number) =>
      buildDocumentSections(
        [
          { title: 'Chapter 1 Basics', depth: 0, pageIndex: 0 },
          { title: second, depth: 0, pageIndex: page },
        ],
        documentId,
        100,
      );
    expect(hasTrustworthyChapterPair(pair('Chapter 2 Practice', 39), 100)).toBe(true);
    expect(hasTrustworthyChapterPair(pair('Chapter 2 Practice', 20), 100)).toBe(false);
    expect(hasTrustworthyChapterPair(pair('Chapter 3 Practice', 50), 100)).toBe(false);
  });
});

describe('choosing sections', () => {
  const outline = buildDocumentSections([{ title: 'From outline', depth: 0, pageIndex: 0 }], documentId, 10);
  const printed = buildDocumentSections([{ title: 'From contents', depth: 0, pageIndex: 0 }], documentId, 10, {
    idPrefix: 'printed-toc',
    source: 'detected-heading',
  });

  it.each([
    ['outline', outline, printed, [h('Chapter 1', 0)], 'From outline'],
    ['printed-toc', [], printed, [h('Chapter 1', 0)], 'From contents'],
  ])('prefers %s', (origin, fromOutline, fromContents, headings, title) => {
    const chosen = chooseDocumentSections({ documentId, pageCount: 10, outline: fromOutline, printedToc: fromContents, headings });
    expect(chosen.origin).toBe(origin);
    expect(chosen.sections[0].title).toBe(title);
  });

  it.each([
    ['the title block above the first heading is a section of its own', 4, ['Reading the Heart', '1. Introduction', '2. Methods', '3. Results'], 0],
    ['a first heading at the top of the page has nothing above it', 0, ['1. Introduction', '2. Methods', '3. Results'], 1],
  ])('%s', (_, introductionOrder, expected, firstEnd) => {
    const record = (text: string, pageIndex: number, readingOrder: number): HeadingRecord => ({ kind: 'heading', text, pageIndex, readingOrder });
    const headings = [
      ...(introductionOrder > 0 ? [record('Reading the Heart', 0, 0)] : []),
      record('1. Introduction', 0, introductionOrder),
      record('2. Methods', 1, 3),
      record('3. Results', 2, 2),
    ];
    const { sections } = chooseHeadingSections(headings, documentId, 3);
    expect(sections.map((s) => s.title)).toEqual(expected);
    expect(sections[0]).toMatchObject({ pageStart: 0, pageEnd: firstEnd, depth: 0 });
  });

  it('falls through detected headings, short-document names and page sections', () => {
    const chapters = [h('Chapter 1', 0), h('Chapter 2', 40), h('Chapter 3', 80), h('The Heart', 80), h('and Lungs', 80)];
    const detected = chooseHeadingSections(chapters, documentId, 120);
    expect(detected.origin).toBe('detected');
    expect(detected.sections.map((s) => s.title)).toContain('Chapter 3: The Heart and Lungs');
    expect(chooseHeadingSections([h('ABSTRACT', 0), h('METHODS', 5)], documentId, 25).origin).toBe('short-document');
    const handout = chooseHeadingSections([h('Welcome', 0)], documentId, 10);
    expect(handout.origin).toBe('document-page');
    expect(handout.sections.map((s) => s.title)[9]).toBe('第 10 頁');
    expect(chooseHeadingSections([h('Welcome', 0)], documentId, 31).origin).toBe('none');
    expect(chooseHeadingSections([h('Welcome', 0, 'paragraph')], documentId, 10).origin).toBe('none');
  });
});
