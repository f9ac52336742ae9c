import type { DocumentSection } from '../../store';

export interface ReadingSections {
  section: DocumentSection | undefined;
  chapter: DocumentSection | undefined;
}

/**
 * The section and chapter of a page. The section is the deepest covering section (the one that
 * starts last among equals); the chapter is the first covering root, else the first covering section.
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
  const chapter = covering.find((candidate) => candidate.depth === 0) ?? covering[0];
  return { section, chapter };
}
