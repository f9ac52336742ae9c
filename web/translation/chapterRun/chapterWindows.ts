// The windows a chapter is translated in: at most 64 pages of one section, or of a run of pages
// that no section covers, and the order in which a window's pages are taken.
import { chapterWindowKey, chapterWindowLimits, pageRunKey, type ChapterTarget, type DocumentSection } from '../../store';

const windowSize = chapterWindowLimits.maxPageCount;

function clamp(value: number, low: number, high: number): number {
  return Math.min(Math.max(value, low), high);
}

/** The window of a section that holds the page (the page is clamped into the section). */
export function chapterWindow(section: DocumentSection, page: number): ChapterTarget {
  const start = section.pageStart;
  const clamped = clamp(page, start, section.pageEnd);
  const round = Math.floor((clamped - start) / windowSize);
  const first = start + windowSize * round;
  return {
    key: chapterWindowKey(section.sectionId, round),
    title: section.title,
    pageStart: first,
    pageEnd: Math.min(section.pageEnd, first + windowSize - 1),
  };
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
 * The target of the page the reader is on: the window of the first depth-0 section that holds
 * the page (else of the first section that holds it), else the window of uncovered pages.
 */
export function chapterTargetForPage(sections: readonly DocumentSection[], page: number, pageCount: number): ChapterTarget {
  const holding = sections.filter((section) => section.pageStart <= page && page <= section.pageEnd);
  const section = holding.find((candidate) => candidate.depth === 0) ?? holding[0];
  return section ? chapterWindow(section, page) : pageRangeWindow(page, sections, pageCount);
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
