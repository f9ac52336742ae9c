// The windows a chapter is translated in: at most 64 pages of one section, or of a run of pages
// that no section covers, and the order in which a window's pages are taken.
import { findReadingSections } from '../../pdf';
import { chapterWindowKey, chapterWindowLimits, pageRunKey, type ChapterTarget, type DocumentSection } from '../../store';
import { pageRunLabel } from '../pageRun/pageRunner';

const windowSize = chapterWindowLimits.maxPageCount;

function clamp(value: number, low: number, high: number): number {
  return Math.min(Math.max(value, low), high);
}

/**
 * Where a section begins on a first page it shares with the section before (of the same depth):
 * the heading's reading order and the title of the section in which that page begins.
 */
function sharedStart(section: DocumentSection, sections: readonly DocumentSection[]): Pick<ChapterTarget, 'startOrder' | 'firstPageTitle'> {
  if (section.readingOrder === undefined) return {};
  const page = section.pageStart;
  const owner = sections.find((other) => other.depth === section.depth && other.pageStart <= page && page <= other.pageEnd);
  if (!owner || owner.sectionId === section.sectionId) return {};
  return { startOrder: section.readingOrder, firstPageTitle: owner.title };
}

/** Where the next section (of the same or a higher level) begins on the section's last page, if there. */
function sharedEnd(section: DocumentSection, sections: readonly DocumentSection[]): Pick<ChapterTarget, 'endOrder'> {
  const own = section.pageStart === section.pageEnd ? (section.readingOrder ?? -1) : -1;
  let endOrder: number | undefined;
  for (const other of sections) {
    if (other.sectionId === section.sectionId || other.depth > section.depth || other.pageStart !== section.pageEnd) continue;
    if (other.readingOrder === undefined || other.readingOrder <= own) continue;
    endOrder = endOrder === undefined ? other.readingOrder : Math.min(endOrder, other.readingOrder);
  }
  return endOrder === undefined ? {} : { endOrder };
}

/**
 * The window of a section that holds the page (the page is clamped into the section). Given the
 * book's sections, a window whose first or last page is shared with a neighbouring section says
 * where on that page it begins or ends.
 */
export function chapterWindow(section: DocumentSection, page: number, sections: readonly DocumentSection[] = []): ChapterTarget {
  const start = section.pageStart;
  const clamped = clamp(page, start, section.pageEnd);
  const round = Math.floor((clamped - start) / windowSize);
  const first = start + windowSize * round;
  const last = Math.min(section.pageEnd, first + windowSize - 1);
  return {
    key: chapterWindowKey(section.sectionId, round),
    title: section.title,
    pageStart: first,
    pageEnd: last,
    ...(round === 0 ? sharedStart(section, sections) : {}),
    ...(last === section.pageEnd ? sharedEnd(section, sections) : {}),
  };
}

/** Whether a page of the target is shared with a neighbouring chapter. */
export function isSharedPage(target: ChapterTarget, page: number): boolean {
  return (page === target.pageStart && target.startOrder !== undefined) || (page === target.pageEnd && target.endOrder !== undefined);
}

/**
 * How a page of the target is asked for: its run label and the pages its run may read beside it. A
 * shared page is asked for alike by both chapters (under the name of the chapter in which it
 * begins, reading both its neighbours), so its result is made once and found by the other.
 */
export function pageRunFrame(target: ChapterTarget, page: number): { label: string; pageStart: number; pageEnd: number } {
  const title = page === target.pageStart && target.firstPageTitle !== undefined ? target.firstPageTitle : target.title;
  if (isSharedPage(target, page)) return { label: pageRunLabel(title, page), pageStart: Math.max(0, page - 1), pageEnd: page + 1 };
  return { label: pageRunLabel(title, page), pageStart: target.pageStart, pageEnd: target.pageEnd };
}

function coveredBySection(sections: readonly DocumentSection[], page: number): boolean {
  return sections.some((section) => section.pageStart <= page && page <= section.pageEnd);
}

/** The window of the run of uncovered pages around a page that no section covers. */
export function pageRangeWindow(page: number, sections: readonly DocumentSection[], pageCount: number): ChapterTarget {
  const last = Math.max(0, pageCount - 1);
  const clamped = clamp(page, 0, last);
  let runStart = clamped;
  while (runStart > 0 && !coveredBySection(sections, runStart - 1)) runStart -= 1;
  let runEnd = clamped;
  while (runEnd < last && !coveredBySection(sections, runEnd + 1)) runEnd += 1;
  const round = Math.floor((clamped - runStart) / windowSize);
  const first = runStart + windowSize * round;
  const end = Math.min(runEnd, first + windowSize - 1);
  return {
    key: pageRunKey(first, end),
    title: first === end ? `第 ${first + 1} 頁` : `第 ${first + 1}–${end + 1} 頁`,
    pageStart: first,
    pageEnd: end,
  };
}

/**
 * The target of the page the reader is on: the window of the chapter that holds the page (the
 * chapter the reader opened while it holds the page, else the first depth-0 section that holds it,
 * else the first section that holds it; on a shared page the one beginning there), else the window
 * of uncovered pages.
 */
export function chapterTargetForPage(sections: readonly DocumentSection[], page: number, pageCount: number, openedSectionId?: string): ChapterTarget {
  const { chapter } = findReadingSections(sections, page, openedSectionId);
  return chapter ? chapterWindow(chapter, page, sections) : pageRangeWindow(page, sections, pageCount);
}

/**
 * The pages of a target in the order they are taken: the page (clamped into the target) and the
 * pages after it ascending, then the pages before it descending; at most 64.
 */
export function chapterPageOrder(target: ChapterTarget, page: number): number[] {
  const from = clamp(page, target.pageStart, target.pageEnd);
  const order: number[] = [];
  for (let p = from; p <= target.pageEnd && order.length < windowSize; p += 1) order.push(p);
  for (let p = from - 1; p >= target.pageStart && order.length < windowSize; p -= 1) order.push(p);
  return order;
}

/** Whether a page lies inside a target. */
export function isInTarget(target: ChapterTarget, page: number): boolean {
  return Number.isInteger(page) && page >= target.pageStart && page <= target.pageEnd;
}
