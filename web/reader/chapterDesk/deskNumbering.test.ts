// One numbering for the rail, the heading row and the chapter-end button, over the sample book's
// real outline (a chapter listed beside its sections) and a book of two chapters.
import { beforeAll, describe, expect, it } from 'vitest';
import type { DocumentSection } from '../../store';
import { deskView, type DeskInputs } from './deskView';
import { deskInputs } from './testing/deskInputs';
import { outlineSection as section } from './testing/outlineSection';
import { readSampleOutline, sampleOutlineTitles, samplePageCount } from './testing/sampleOutline';

let sample: DocumentSection[];

beforeAll(async () => {
  sample = await readSampleOutline();
});

const twoChapters = [
  section('c1', '1 Basics', 0, 9),
  section('c1.1', '1.1 Cells', 2, 9, 1),
  section('c2', '2 Kidney', 10, 19),
  section('c2.1', '2.1 Filtration', 12, 19, 1),
];

type Book = 'sample' | 'sample, titles in Chinese' | 'two chapters';

function inputs(book: Book, pageIndex: number): DeskInputs {
  if (book === 'two chapters') return deskInputs({ sections: twoChapters, pageCount: 20, pageIndex });
  return deskInputs({
    sections: sample,
    outlineTitles: book === 'sample, titles in Chinese' ? sampleOutlineTitles(sample) : {},
    pageCount: samplePageCount,
    pageIndex,
  });
}

describe('the numbering of the rail, the heading row and the chapter-end button', () => {
  it.each<[Book, number, { header: string; number: string; size: string; kicker: string; title: string; next: string | undefined }]>([
    ['sample', 0, { header: '共 1 章', number: '01', size: '第 1 頁起 · 共 1 頁', kicker: '第 1 章', title: 'Introduction to Psychology', next: '下一節：第 1.1 節' }],
    ['sample', 1, { header: '共 1 章', number: '1.1', size: '第 2 頁起 · 共 2 頁', kicker: '第 1.1 節', title: 'What Is Psychology?', next: '下一節：第 1.2 節' }],
    ['sample', 22, { header: '共 1 章', number: '1.4', size: '第 23 頁起 · 共 4 頁', kicker: '第 1.4 節', title: 'Careers in Psychology', next: '接著讀：Key Terms' }],
    ['sample', 26, { header: '共 1 章', number: '—', size: '第 27 頁起 · 共 1 頁', kicker: '本章', title: 'Key Terms', next: '接著讀：總結' }],
    ['sample, titles in Chinese', 0, { header: '共 1 章', number: '01', size: '第 1 頁起 · 共 1 頁', kicker: '第 1 章', title: '心理學導論', next: '下一節：什麼是心理學？' }],
    ['sample, titles in Chinese', 3, { header: '共 1 章', number: '1.2', size: '第 4 頁起 · 共 10 頁', kicker: '第 1.2 節', title: '心理學的歷史', next: '下一節：當代心理學' }],
    ['sample, titles in Chinese', 22, { header: '共 1 章', number: '1.4', size: '第 23 頁起 · 共 4 頁', kicker: '第 1.4 節', title: '心理學相關職涯', next: '接著讀：關鍵詞彙' }],
    ['two chapters', 0, { header: '共 2 章', number: '01', size: '第 1 頁起 · 共 10 頁', kicker: '第 1 章', title: 'Basics', next: '下一章：第 2 章' }],
    ['two chapters', 15, { header: '共 2 章', number: '02', size: '第 11 頁起 · 共 10 頁', kicker: '第 2 章', title: 'Kidney', next: undefined }],
  ])('%s, page %i', (book, pageIndex, expected) => {
    const view = deskView(inputs(book, pageIndex));
    const entry = view.railEntries.find((candidate) => candidate.current)!;
    expect({
      header: view.railHeader,
      number: entry.number,
      size: entry.size,
      kicker: view.kicker,
      title: view.title,
      next: view.nextTitle,
    }).toEqual(expected);
  });

  it('numbers every entry of the sample once: the chapter, its four sections, and its end matter unnumbered', () => {
    const view = deskView(inputs('sample', 0));
    expect(view.railEntries.map((entry) => entry.number)).toEqual(['01', '1.1', '1.2', '1.3', '1.4', '—', '—', '—', '—', '—']);
    expect(new Set(view.railEntries.map((entry) => entry.number)).size).toBe(6);
  });

  it('does not number the parts of a section as sections of their own', () => {
    const view = deskView(inputs('sample', 1));
    expect(view.subsections.map((entry) => entry.title)).toEqual([{ primary: 'Why Study Psychology?' }]);
  });
});
