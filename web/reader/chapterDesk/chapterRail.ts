// The chapter rail's entries: which chapters the search lists, their numbers, sizes and states.
import { chapterKeyOfTarget, type BookMap, type ChapterTarget, type DocumentSection } from '../../store';
import { firstHoldingPage } from '../../pdf';
import { bilingualTitle, contentTypeLabels, isPageWithoutText, type ChapterPageState } from '../../translation';

const searchLocale = 'zh-TW';

export function displayTitleOf(section: Pick<DocumentSection, 'sectionId' | 'title'>, outlineTitles: Readonly<Record<string, string>>): string {
  const translated = Object.hasOwn(outlineTitles, section.sectionId) ? outlineTitles[section.sectionId]?.trim() : undefined;
  return translated || section.title;
}

/** The search text as the rail compares it: trimmed and lower-cased by Traditional Chinese rules. */
export function normalisedQuery(query: string): string {
  return query.trim().toLocaleLowerCase(searchLocale);
}

/** The text a search looks in: the Chinese and English titles and the raw title, lower-cased. */
export function chapterSearchText(displayTitle: string, label: string, rawTitle: string): string {
  const { primary, secondary } = bilingualTitle(displayTitle, label);
  return [primary, secondary ?? '', rawTitle].join(' ').toLocaleLowerCase(searchLocale);
}

/** Whether a chapter's Chinese and English titles hold the (normalised) query as plain text. */
export function chapterMatchesQuery(query: string, displayTitle: string, label: string, rawTitle: string): boolean {
  return query === '' || chapterSearchText(displayTitle, label, rawTitle).includes(query);
}

/**
 * Where the chapter starts and how long it is ("第 218 頁起 · 共 13 頁"), each figure saying what it
 * is, with its content type from the book map when that is not plain narrative ("· 機轉型").
 */
export function chapterSizeText(
  section: Pick<DocumentSection, 'sectionId' | 'pageStart' | 'pageEnd'>,
  map: Pick<BookMap, 'sections'> | undefined,
): string {
  const stats = map?.sections.find((entry) => entry.sectionId === section.sectionId);
  const range = stats ?? section;
  const figures = `第 ${section.pageStart + 1} 頁起 · 共 ${range.pageEnd - range.pageStart + 1} 頁`;
  return !stats || stats.contentType === 'narrative' ? figures : `${figures} · ${contentTypeLabels[stats.contentType]}`;
}

/**
 * A chapter can be read when its stored translation covers it, or when the run is on it and every
 * run page inside it is finished: ready, or without text of its own (a blank page).
 */
export function isReadableChapter(
  chapter: Pick<DocumentSection, 'sectionId' | 'pageStart' | 'pageEnd'>,
  translatedChapterIds: ReadonlySet<string>,
  target: ChapterTarget | undefined,
  pages: readonly ChapterPageState[],
): boolean {
  if (translatedChapterIds.has(chapter.sectionId)) return true;
  if (!target || chapterKeyOfTarget(target.key) !== chapter.sectionId) return false;
  const inside = pages.filter((page) => page.pageIndex >= chapter.pageStart && page.pageIndex <= chapter.pageEnd);
  return inside.length > 0 && inside.every((page) => page.status === 'ready' || isPageWithoutText(page));
}

export function railHeaderCount(chapterCount: number, pageCount: number): string {
  return chapterCount > 0 ? `共 ${chapterCount} 章` : `${pageCount} 頁`;
}

/** The chapter whose page range holds the page (on a shared page, the one beginning there), or nothing. */
export function chapterAtPage<T extends Pick<DocumentSection, 'pageStart' | 'pageEnd'>>(chapters: readonly T[], page: number): T | undefined {
  return firstHoldingPage(chapters, page);
}

/**
 * The chapter the run is on, when it holds the page: a chapter opened by its identity is the
 * current one also on a page it shares with the chapter before.
 */
export function chapterOfTarget<T extends Pick<DocumentSection, 'sectionId' | 'pageStart' | 'pageEnd'>>(
  chapters: readonly T[],
  target: ChapterTarget | undefined,
  page: number,
): T | undefined {
  if (!target) return undefined;
  const sectionId = chapterKeyOfTarget(target.key);
  return chapters.find((chapter) => chapter.sectionId === sectionId && chapter.pageStart <= page && page <= chapter.pageEnd);
}

/**
 * The sections deeper than the chapter whose range lies inside it, in reading order: by the page
 * each begins on, then by where on that page its heading stands. An outline may list them in
 * another order; sections that begin at the same place keep the outline's order.
 */
export function subsectionsOf(chapter: DocumentSection | undefined, sections: readonly DocumentSection[]): DocumentSection[] {
  if (!chapter) return [];
  return sections
    .filter((section) => section.depth > chapter.depth && section.pageStart >= chapter.pageStart && section.pageEnd <= chapter.pageEnd)
    .sort((a, b) => a.pageStart - b.pageStart || (a.readingOrder ?? 0) - (b.readingOrder ?? 0));
}
