// A page shared by two chapters (one ends mid-page where the next one's heading stands) is
// translated once, whole; each chapter shows the passages of its own side of the heading.
import type { ChapterTarget, LearningResponse, LearningResponseSection } from '../../store';

/** The reading orders of a page's paragraphs that belong to the target: from `from`, before `before`. */
export interface PageCut {
  from: number;
  before: number;
}

/** The part of a page that belongs to the target, or nothing when the whole page does. */
export function pageCut(target: ChapterTarget, page: number): PageCut | undefined {
  const from = page === target.pageStart ? target.startOrder : undefined;
  const before = page === target.pageEnd ? target.endOrder : undefined;
  if (from === undefined && before === undefined) return undefined;
  return { from: from ?? 0, before: before ?? Number.POSITIVE_INFINITY };
}

/** The pages of the target that it shares with a neighbouring chapter. */
export function cutPages(target: ChapterTarget): number[] {
  return [...new Set([target.pageStart, target.pageEnd])].filter((page) => pageCut(target, page) !== undefined);
}

/**
 * Where on the page a passage stands: the earliest reading order of the page's paragraphs its
 * evidence names, or nothing when it names none that the page knows.
 */
function passageOrder(section: LearningResponseSection, page: number, orders: ReadonlyMap<string, number>): number | undefined {
  let earliest: number | undefined;
  for (const evidence of section.evidence) {
    if (evidence.pageIndex !== page) continue;
    const order = orders.get(evidence.blockId);
    if (order !== undefined && (earliest === undefined || order < earliest)) earliest = order;
  }
  return earliest;
}

/**
 * The response with only the passages on the target's side of the cut. A passage whose evidence
 * names no paragraph of the page stands where the passage before it stands (the first such, where
 * the first placed passage stands), so a note or caption stays with its neighbours.
 */
export function passagesWithinCut(
  response: LearningResponse,
  page: number,
  cut: PageCut,
  orders: ReadonlyMap<string, number>,
): LearningResponse {
  const placed = response.sections.map((section) => passageOrder(section, page, orders));
  const firstPlaced = placed.find((order) => order !== undefined);
  if (firstPlaced === undefined) return response;
  let position = firstPlaced;
  const kept = response.sections.filter((_, index) => {
    position = placed[index] ?? position;
    return position >= cut.from && position < cut.before;
  });
  return kept.length === response.sections.length ? response : { ...response, sections: kept };
}
