// The lines of a page that lie inside its figures, found as every reader of the page finds them,
// so that the page run and the reflowed page keep the same text out of the paragraphs they read.
import type { ContentBlock } from '../../store';
import { groupBlocksIntoParagraphs } from '../lines/paragraphs';
import { extractPageFigures, needsFigureDetection } from './extractPageFigures';
import type { PaintedPage } from './paintedBoxes';

export interface PageFigureLines {
  figureLineIds: Set<string>;
  hasFigure: boolean;
}

/**
 * The figure lines found for each page's line blocks. A run reads a page as its own page and as
 * the neighbour of the pages either side, and the reflowed page reads it again: the lines are
 * found once while the page's blocks are kept. A failure is not kept, so the next reader tries
 * again.
 */
const foundByLines = new WeakMap<readonly ContentBlock[], Promise<PageFigureLines>>();

function figureLinesOf(
  page: () => Promise<PaintedPage>,
  pageIndex: number,
  lines: readonly ContentBlock[],
  paragraphs: () => readonly ContentBlock[],
): Promise<PageFigureLines> {
  let finding = foundByLines.get(lines);
  if (finding === undefined) {
    finding = (async () => {
      if (!needsFigureDetection(paragraphs())) return { figureLineIds: new Set<string>(), hasFigure: false };
      const figures = await extractPageFigures(await page(), pageIndex, lines);
      return { figureLineIds: new Set(figures.flatMap((figure) => figure.containedBlockIds)), hasFigure: figures.length > 0 };
    })();
    foundByLines.set(lines, finding);
    finding.catch(() => {
      if (foundByLines.get(lines) === finding) foundByLines.delete(lines);
    });
  }
  // Each reader gets a set of its own.
  return finding.then(({ figureLineIds, hasFigure }) => ({ figureLineIds: new Set(figureLineIds), hasFigure }));
}

/**
 * The page's figures resolved against its lines, given the paragraphs of the page read alone: a
 * page without a paragraph of prose is not searched for figures (nor its page asked for). Fails as figure detection fails.
 */
export function findPageFigureLines(
  page: () => Promise<PaintedPage>,
  pageIndex: number,
  lines: readonly ContentBlock[],
  paragraphs: readonly ContentBlock[],
): Promise<PageFigureLines> {
  return figureLinesOf(page, pageIndex, lines, () => paragraphs);
}

/** A page beside the one read: how to get it, and its line blocks. */
export interface NeighbourPage {
  page: () => Promise<PaintedPage>;
  pageIndex: number;
  lines: readonly ContentBlock[];
}

/**
 * The lines inside the figures of a page's neighbours, found as each neighbour's own reading finds
 * them: a page read with its neighbours leaves their figures' text out as they do, so the two
 * pages agree on where a paragraph running over the break ends. A neighbour whose figures cannot
 * be found is read whole, as its own reading then is.
 */
export async function findNeighbourFigureLines(neighbours: readonly NeighbourPage[]): Promise<Set<string>> {
  const found = await Promise.all(
    neighbours.map(({ page, pageIndex, lines }) =>
      lines.length === 0
        ? undefined
        : figureLinesOf(page, pageIndex, lines, () => groupBlocksIntoParagraphs(lines)).catch(() => undefined),
    ),
  );
  return new Set(found.flatMap((figures) => (figures ? [...figures.figureLineIds] : [])));
}
