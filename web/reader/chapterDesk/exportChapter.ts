// The chapter as the Markdown export takes it: the ready pages' passages in page order, with the
// provider and model the service reported for this chapter's stored translation.
import { chapterKeyOfTarget, compareNewestFirst, type DocumentSection, type LearningResponse, type TranslatedChapter } from '../../store';
import { parseChapterNumber, parseSectionNumber, translatedSectionsOfPage, unknownServiceName } from '../../translation';
import { sectionNumberOf } from './sectionHeadings';

/** The provider and model of the chapter's newest stored record that names them. */
function reportedService(chapterId: string, savedChapters: readonly TranslatedChapter[]) {
  const records = savedChapters
    .filter((record) => chapterKeyOfTarget(record.chapterId) === chapterId && record.provider !== unknownServiceName)
    .sort((a, b) => compareNewestFirst(a.updatedAt, b.updatedAt));
  return records[0] ? { provider: records[0].provider, modelId: records[0].modelId } : { provider: unknownServiceName, modelId: unknownServiceName };
}

/** Where each numbered section of the book starts: "1.2" → its first page. */
function numberedStarts(sections: readonly Pick<DocumentSection, 'title' | 'pageStart'>[]): Map<string, number> {
  const starts = new Map<string, number>();
  for (const section of sections) {
    const number = parseSectionNumber(section.title) ?? parseChapterNumber(section.title)?.toString();
    if (number !== undefined && !starts.has(number)) starts.set(number, section.pageStart);
  }
  return starts;
}

const leadingNumber = /^\s*(\d{1,2})(?=\s)/u;

/**
 * A heading alone on its page that names a section the book starts on a later page is an entry of
 * a printed contents list (the chapter opener's outline), not a heading of this page.
 */
function isContentsEntry(heading: string, text: string, pageIndex: number, starts: ReadonlyMap<string, number>): boolean {
  if (heading.trim() === '' || text.trim() !== heading.trim()) return false;
  const number = sectionNumberOf(heading) ?? leadingNumber.exec(heading)?.[1];
  const start = number === undefined ? undefined : starts.get(number);
  return start !== undefined && start > pageIndex;
}

export function exportChapterOf(
  chapter: Pick<DocumentSection, 'sectionId' | 'title' | 'pageStart' | 'pageEnd'>,
  documentId: string,
  readyPages: ReadonlyMap<number, LearningResponse>,
  savedChapters: readonly TranslatedChapter[],
  now: string,
  bookSections: readonly Pick<DocumentSection, 'title' | 'pageStart'>[] = [],
): TranslatedChapter {
  const starts = numberedStarts(bookSections);
  const pages = [...readyPages].sort(([a], [b]) => a - b);
  return {
    chapterId: chapter.sectionId,
    documentId,
    title: chapter.title,
    pageStart: chapter.pageStart,
    pageEnd: chapter.pageEnd,
    ...reportedService(chapter.sectionId, savedChapters),
    sections: pages.flatMap(([pageIndex, response]) =>
      translatedSectionsOfPage(pageIndex, response).map((section, n) => {
        // The export quotes the first excerpt only.
        const originalText = response.sections[n].evidence[0]?.excerpt.trim() || response.sections[n].heading;
        // A contents entry is written as an item of the list it belongs to, not as a heading.
        return isContentsEntry(section.heading ?? '', section.translatedText, pageIndex, starts)
          ? { ...section, heading: '', translatedText: `- ${(section.heading ?? '').trim()}`, originalText }
          : { ...section, originalText };
      }),
    ),
    verificationStatus: 'verified',
    createdAt: now,
    updatedAt: now,
  };
}
