// When the reader has reached the end of a chapter, and the pages carried along into the next one.
import { chapterKeyOfTarget, type ChapterTarget, type DocumentSection } from '../../store';
import { isPageWithoutText, type ChapterPageState } from '../../translation';

export function hasPassages(page: ChapterPageState): boolean {
  return !!page.response && page.response.sections.length > 0;
}

function isReadyWithPassages(page: ChapterPageState): boolean {
  return page.status === 'ready' && hasPassages(page);
}

/**
 * True once the run's window is the chapter's last, every page of it is finished (ready, without
 * text of its own, or unavailable) and at least one page has passages.
 */
export function isChapterEndReached(
  authorised: boolean,
  chapter: Pick<DocumentSection, 'sectionId' | 'pageStart' | 'pageEnd'> | undefined,
  target: ChapterTarget | undefined,
  pages: readonly ChapterPageState[],
): boolean {
  if (!authorised || !chapter || !target) return false;
  if (target.pageEnd < target.pageStart || target.pageStart < chapter.pageStart || target.pageEnd !== chapter.pageEnd) return false;
  if (chapterKeyOfTarget(target.key) !== chapter.sectionId) return false;
  const byPage = new Map(pages.map((page) => [page.pageIndex, page]));
  let anyReady = false;
  for (let index = target.pageStart; index <= target.pageEnd; index += 1) {
    const page = byPage.get(index);
    if (!page) return false;
    if (isReadyWithPassages(page)) anyReady = true;
    else if (page.status !== 'unavailable' && !isPageWithoutText(page)) return false;
  }
  return anyReady;
}

export interface CarriedPages {
  /** The section the pages were carried into, or nothing. */
  into: string | undefined;
  pages: ChapterPageState[];
}

export const noCarriedPages: CarriedPages = { into: undefined, pages: [] };

/** The pages read so far, followed by the run's pages with passages, carried into the next chapter. */
export function carryPagesInto(carried: CarriedPages, nextSectionId: string, pages: readonly ChapterPageState[]): CarriedPages {
  const read = pages.filter(isReadyWithPassages);
  const later = new Set(read.map((page) => page.pageIndex));
  return { into: nextSectionId, pages: [...carried.pages.filter((page) => !later.has(page.pageIndex)), ...read] };
}

/** Carried pages stay only while the run is on the chapter they were carried into. */
export function keptCarriedPages(carried: CarriedPages, targetKey: string | undefined): CarriedPages {
  return carried.into === undefined || carried.into === targetKey ? carried : noCarriedPages;
}
