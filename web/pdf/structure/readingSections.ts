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

const holds = (section: DocumentSection, page: number) => section.pageStart <= page && page <= section.pageEnd;

/** Whether `a` begins no later than `b`: by first page, then by the heading's place on that page. */
function beginsNoLater(a: DocumentSection, b: DocumentSection): boolean {
  if (a.pageStart !== b.pageStart) return a.pageStart < b.pageStart;
  return (a.readingOrder ?? -1) <= (b.readingOrder ?? -1);
}

/**
 * The chapter a section belongs to: the section itself at the top level, else the last top-level
 * section that begins no later than it and still runs on its first page (a title block and the
 * first section may both begin on that page; the section's heading decides which it follows).
 */
export function chapterOfSection(sections: readonly DocumentSection[], sectionId: string): DocumentSection | undefined {
  const section = sections.find((candidate) => candidate.sectionId === sectionId);
  if (!section || section.depth === 0) return section;
  let owner: DocumentSection | undefined;
  for (const root of sections) {
    if (root.depth === 0 && beginsNoLater(root, section) && root.pageEnd >= section.pageStart) owner = root;
  }
  return owner ?? section;
}

/**
 * The section and chapter of a page. The section is the deepest covering section (the one that
 * starts last among equals); the chapter is the first covering root, else the first covering section
 * (one that begins on the page first). A section the reader opened by its identity decides while
 * it holds the page: on a page that two sections share, the reader reads the one they chose.
 */
export function findReadingSections(sections: readonly DocumentSection[], pageIndex: number, openedSectionId?: string): ReadingSections {
  const covering = sections.filter((section) => holds(section, pageIndex));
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
  const opened = openedSectionId === undefined ? undefined : covering.find((candidate) => candidate.sectionId === openedSectionId);
  if (opened && section && opened.depth >= section.depth) section = opened;
  const openedChapter = openedSectionId === undefined ? undefined : chapterOfSection(sections, openedSectionId);
  if (openedChapter && holds(openedChapter, pageIndex)) return { section, chapter: openedChapter };
  const roots = covering.filter((candidate) => candidate.depth === 0);
  const chapter = firstHoldingPage(roots.length > 0 ? roots : covering, pageIndex);
  return { section, chapter };
}
