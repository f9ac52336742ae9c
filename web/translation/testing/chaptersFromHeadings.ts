// The chapters of a book without outline as its reader gets them, from the paragraphs of its pages:
// sections from the headings the book map collects page by page, and each chapter's paragraphs on
// its side of a heading that stands mid-page.
import { chooseDocumentSections } from '../../pdf';
import type { ContentBlock } from '../../store';
import { bookMapHeadingRecords, createBookMap, foldPageIntoBookMap } from '../bookMap/bookMap';
import { chapterWindow } from '../chapterRun/chapterWindows';
import { pageCut } from '../chapterRun/sharedPages';

/** Chapter title → the texts of its paragraphs, in reading order. */
export function chaptersFromHeadings(documentId: string, pages: readonly (readonly ContentBlock[])[]): Record<string, string[]> {
  let map = createBookMap(documentId, pages.length);
  pages.forEach((paragraphs, page) => {
    map = foldPageIntoBookMap(map, undefined, page, paragraphs);
  });
  const headings = bookMapHeadingRecords(map);
  const { sections } = chooseDocumentSections({ documentId, pageCount: pages.length, outline: [], printedToc: [], headings });
  const chapters: Record<string, string[]> = {};
  for (const section of sections.filter((candidate) => candidate.depth === 0)) {
    const target = chapterWindow(section, section.pageStart, sections);
    const texts: string[] = [];
    for (let page = target.pageStart; page <= target.pageEnd; page += 1) {
      const cut = pageCut(target, page);
      for (const block of pages[page]) {
        if (!cut || (block.readingOrder >= cut.from && block.readingOrder < cut.before)) texts.push(block.text);
      }
    }
    chapters[target.title] = texts;
  }
  return chapters;
}
