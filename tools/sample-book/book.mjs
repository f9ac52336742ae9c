// What the sample book is: its source modules, titles, page breaks and attribution.

export const BOOK = {
  /** The chapter's CNXML modules in reading order: the introduction, then sections 1.1 to 1.4. */
  moduleOrder: ['m82161', 'm82162', 'm82163', 'm82164', 'm82165'],
  chapterNumber: 1,
  chapterTitle: 'Introduction to Psychology',
  bookTitle: 'Psychology 2e',
  /** The PDF's title: the name the reader's shelf shows for the sample. */
  documentTitle: 'Psychology, Chapter 1',
  authors: 'Rose M. Spielman, William J. Jenkins, Marilyn D. Lovett (OpenStax)',
  subject: 'Chapter 1, "Introduction to Psychology", of Psychology 2e by OpenStax, licensed CC BY 4.0',
  sourceCommit: 'e061043bf2f9e86ace51c4e8dc9555160f60a99d',
  stampDate: new Date('2026-12-12T00:00:00Z'),
  /**
   * CNXML sections that begin a page of their own besides the numbered sections: "Why Study
   * Psychology?" opens the third page, so that each of the first three pages holds one topic.
   */
  pageBreaksBefore: ['fs-idp3794736'],
  /** What the first three pages must show (checked after printing). */
  openingPages: [
    { pageIndex: 0, startsWith: '1 Introduction to Psychology', contains: ['Figure 1.1', 'Chapter Outline', 'Clive Wearing'] },
    { pageIndex: 1, startsWith: '1.1 What Is Psychology?', contains: ['Learning Objectives', 'scientific method', 'hypothesis'] },
    { pageIndex: 2, startsWith: 'Why Study Psychology?', contains: ['An education in psychology is valuable'] },
  ],
  colophonHtml: [
    'This excerpt reproduces chapter 1, “Introduction to Psychology,” of <em>Psychology 2e</em> by Rose M. Spielman,',
    'William J. Jenkins and Marilyn D. Lovett, OpenStax, licensed under the Creative Commons Attribution 4.0',
    'International License (CC BY 4.0, <a href="https://creativecommons.org/licenses/by/4.0/">creativecommons.org/licenses/by/4.0</a>).',
    'Access for free at <a href="https://openstax.org">openstax.org</a>.',
    'Changes: the chapter was typeset into this PDF excerpt by the Quillmere project from the book’s CNXML source,',
    'with a rebuilt outline; the end-of-section material is gathered at the end of the chapter, and the chapter’s',
    'reference list and the answers to its questions are left out.',
  ].join(' '),
};
