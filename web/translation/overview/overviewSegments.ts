// How the overview cuts a book: into chapter segments when chapters are known, else into runs of
// 12 pages; and a segment's readable blocks into requests within the service's budget.
import { leadingUnits, learningRequestLimits, type ContentBlock, type DocumentSection } from '../../store';

export const overviewSegmentPages = 12;
export const overviewBatchBlocks = learningRequestLimits.maxBlocks;
export const overviewBatchChars = learningRequestLimits.maxTextChars;

export interface OverviewSegment {
  id: string;
  title: string;
  first: number;
  last: number;
}

export function pageRangeTitle(first: number, last: number): string {
  return `第 ${first + 1}–${last + 1} 頁`;
}

const chapterSegmentPrefix = 'chapter:';

/** The section a chapter segment was made from, or nothing for a run of pages. */
export function sectionIdOfSegment(segmentId: string): string | undefined {
  return segmentId.startsWith(chapterSegmentPrefix) ? segmentId.slice(chapterSegmentPrefix.length) : undefined;
}

/** One segment per chapter section (its last page held to the book), else runs of 12 pages. */
export function overviewSegmentsOf(chapters: readonly DocumentSection[], pageCount: number): OverviewSegment[] {
  const lastPage = pageCount - 1;
  if (chapters.length > 0) {
    return chapters
      .filter((section) => section.pageStart <= lastPage)
      .map((section) => {
        const last = Math.min(section.pageEnd, lastPage);
        return {
          id: `${chapterSegmentPrefix}${section.sectionId}`,
          title: section.title.trim() || pageRangeTitle(section.pageStart, last),
          first: section.pageStart,
          last,
        };
      });
  }
  const segments: OverviewSegment[] = [];
  for (let first = 0; first <= lastPage; first += overviewSegmentPages) {
    const last = Math.min(first + overviewSegmentPages - 1, lastPage);
    segments.push({ id: `overview:${first}:${last}`, title: pageRangeTitle(first, last), first, last });
  }
  return segments;
}

/** Blocks an overview summarises: text that is neither a table nor a figure. */
export function isOverviewText(block: ContentBlock): boolean {
  return block.kind !== 'table' && block.kind !== 'figure' && block.text.trim() !== '';
}

/** A block longer than one request in slices of the request budget, each keeping the block's id and page. */
function slicesOf(block: ContentBlock): ContentBlock[] {
  if (block.text.length <= overviewBatchChars) return [block];
  const slices: ContentBlock[] = [];
  let rest = block.text;
  while (rest.length > 0) {
    const slice = leadingUnits(rest, overviewBatchChars);
    slices.push({ ...block, text: slice });
    rest = rest.slice(slice.length);
  }
  return slices;
}

/** The blocks in batches of at most 400 slices and 120,000 characters. */
export function overviewBatches(blocks: readonly ContentBlock[]): ContentBlock[][] {
  const batches: ContentBlock[][] = [];
  let batch: ContentBlock[] = [];
  let chars = 0;
  for (const slice of blocks.flatMap(slicesOf)) {
    if (batch.length > 0 && (batch.length + 1 > overviewBatchBlocks || chars + slice.text.length > overviewBatchChars)) {
      batches.push(batch);
      batch = [];
      chars = 0;
    }
    batch.push(slice);
    chars += slice.text.length;
  }
  if (batch.length > 0) batches.push(batch);
  return batches;
}
