import type { DocumentSection } from '../../store';

export interface ReadingSections {
  section: DocumentSection | undefined;
  chapter: DocumentSection | undefined;
}

/**
 * The first of the ranges (in list order) that holds the page, preferring one that begins on it: a
 * page shared by a chapter that ends mid-page and the one whose heading stands there belongs, for
 * finding one's way, to the chapter that begins on it.
 */
export function firstHoldingPage<T extends Pick<DocumentSection, 'pageStart' | 'pageEnd'>>(ranges: readonly T[], page: number): T | undefined {
  let holding: T | undefined;
  for (const range of ranges) {
    if (range.pageStart > page || page > range.pageEnd) continue;
    if (range.pageStart === page) return range;
    holding ??= range;
  }
  return holding;
}

/**
 * The section and chapter of a page. The section is the deepest covering section (the one that
 * starts last among equals); the chapter is the first covering root, else the first covering section
 * (one that begins on the page first).
 */
export function findReadingSections(sections: readonly DocumentSection[], pageIndex: number): ReadingSections {
  const covering = sections.filter((section) => section.pageStart <= pageIndex && pageIndex <= section.pageEnd);
  let section: DocumentSection | undefined;
  for (const candidate of covering) {
    if (
      !section ||
      candidate.depth > section.depth ||
      (candidate.depth === section.depth && candidate.pageStart > section.pageStart)
    ) {
      section = candidate;
    }
  }
  const roots = covering.filter((candidate) => candidate.depth === 0);
  const chapter = firstHoldingPage(roots.length > 0 ? roots : covering, pageIndex);
  return { section, chapter };
}
