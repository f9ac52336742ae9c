// One numbering for the rail, the heading row and the chapter-end button, over the sample book's
// real outline (a chapter listed beside its sections, read as the chapter holding them) and a book
// of two chapters.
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
    ['sample', 0, { header: '共 1 章', number: '01', size: '第 1 頁起 · 共 31 頁', kicker: '第 1 章', title: 'Introduction to Psychology', next: undefined }],
    ['sample', 22, { header: '共 1 章', number: '01', size: '第 1 頁起 · 共 31 頁', kicker: '第 1 章', title: 'Introduction to Psychology', next: undefined }],
    ['sample', 30, { header: '共 1 章', number: '01', size: '第 1 頁起 · 共 31 頁', kicker: '第 1 章', title: 'Introduction to Psychology', next: undefined }],
    ['sample, titles in Chinese', 3, { header: '共 1 章', number: '01', size: '第 1 頁起 · 共 31 頁', kicker: '第 1 章', title: '心理學導論', next: undefined }],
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

  it.each<[string, Partial<DeskInputs>, { kicker: string | undefined; heading: string; rail: string | undefined }]>([
    ['a translated title carrying its number', { outlineTitles: { c1: '1 基礎' } }, { kicker: '第 1 章', heading: '基礎', rail: '基礎' }],
    ['a translated title without one', { outlineTitles: { c1: '基礎' } }, { kicker: '第 1 章', heading: '基礎', rail: '基礎' }],
    ['a book without chapters', { sections: [] }, { kicker: undefined, heading: '第 1 頁', rail: undefined }],
  ])('the heading row and the rail say a number once: %s', (_, change, expected) => {
    const view = deskView(deskInputs({ sections: twoChapters, pageCount: 20, pageIndex: 0, ...change }));
    expect({
      kicker: view.kicker,
      heading: view.headingTitle,
      rail: view.railEntries.find((entry) => entry.current)?.title.primary,
    }).toEqual(expected);
  });

  it('lists the sample as one chapter and numbers its own sections only, not the parts of a section nor its end matter', () => {
    const view = deskView(inputs('sample', 0));
    expect(view.railEntries.map((entry) => entry.number)).toEqual(['01']);
    // The summary lists the sections again beneath it: the first entry of a title is the section.
    const titles = new Map([...view.subsections].reverse().map((entry) => [entry.section.title, entry.title]));
    expect(view.subsections).toHaveLength(36);
    expect(
      ['1.1 What Is Psychology?', 'Why Study Psychology?', '1.4 Careers in Psychology', 'Key Terms', 'Summary', 'Review Questions'].map((title) => titles.get(title)),
    ).toEqual([
      { primary: '第 1 節', secondary: 'What Is Psychology?' },
      { primary: 'Why Study Psychology?' },
      { primary: '第 4 節', secondary: 'Careers in Psychology' },
      { primary: 'Key Terms' },
      { primary: '總結', secondary: 'Summary' },
      { primary: 'Review Questions' },
    ]);
  });
});
