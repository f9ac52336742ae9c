// The chapter rail's entries: which chapters the search lists, their numbers, sizes and states.
import { chapterKeyOfTarget, type BookMap, type ChapterTarget, type DocumentSection } from '../../store';
import { bilingualTitle, contentTypeLabels, isPageWithoutText, parseChapterNumber, type ChapterPageState } from '../../translation';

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

/** "03" for a labelled chapter (its printed number, else its position), "—" without a label. */
export function chapterNumberText(title: string, label: string, position: number): string {
  if (label === '') return '—';
  return String(parseChapterNumber(title) ?? position + 1).padStart(2, '0');
}

/** The chapter's size from the book map ("18 頁 · 機轉型"), else where it starts. */
export function chapterSizeText(
  section: Pick<DocumentSection, 'sectionId' | 'pageStart'>,
  map: Pick<BookMap, 'sections'> | undefined,
): string {
  const stats = map?.sections.find((entry) => entry.sectionId === section.sectionId);
  if (!stats) return `第 ${section.pageStart + 1} 頁`;
  const pages = `${stats.pageEnd - stats.pageStart + 1} 頁`;
  return stats.contentType === 'narrative' ? pages : `${pages} · ${contentTypeLabels[stats.contentType]}`;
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

/** The chapter whose page range holds the page, or nothing. */
export function chapterAtPage<T extends Pick<DocumentSection, 'pageStart' | 'pageEnd'>>(chapters: readonly T[], page: number): T | undefined {
  return chapters.find((chapter) => page >= chapter.pageStart && page <= chapter.pageEnd);
}

/** The sections deeper than the chapter whose range lies inside it. */
export function subsectionsOf(chapter: DocumentSection | undefined, sections: readonly DocumentSection[]): DocumentSection[] {
  if (!chapter) return [];
  return sections.filter(
    (section) => section.depth > chapter.depth && section.pageStart >= chapter.pageStart && section.pageEnd <= chapter.pageEnd,
  );
}
