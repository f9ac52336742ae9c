// Loads what the reflowed page shows: the page's paragraph blocks first, then its figures, first
// without pictures and then with them, then its paragraphs as the page run reads them, over its
// page breaks: the same blocks, under the same ids, that the page's translation cites. The PDF
// analysis comes with the reflowed page's own chunk.
import type { ContentBlock } from '../../store';
import {
  assemblePage,
  extractPageContentBlocks,
  extractPageFigures,
  findNeighbourFigureLines,
  findPageFigureLines,
  groupParagraphLines,
  loadPageFigureImages,
  type AnalysedDocument,
  type AnalysedPage,
  type ContinuedParagraph,
  type PageFigure,
} from '../../pdf';

export interface ReflowPageContent {
  blocks: ContentBlock[];
  /** The page's height divided by its width. */
  pageRatio: number;
  /** The block at the page's top that carries on a paragraph begun on an earlier page. */
  continued?: ContinuedParagraph;
}

export interface ReflowLoadEvents {
  onBlocks(content: ReflowPageContent): void;
  onFigures(figures: PageFigure[]): void;
  /** The blocks as the page run reads them: a paragraph running on reads whole. */
  onPageBreaks(content: Pick<ReflowPageContent, 'blocks' | 'continued'>): void;
}

/**
 * A page's line blocks as the page run has them: its text layer, else the recognition the run
 * stored of it (none is asked for here).
 */
async function pageLines(page: AnalysedPage, documentId: string, pageIndex: number): Promise<ContentBlock[]> {
  const text = await extractPageContentBlocks(page, documentId, pageIndex);
  if (text.length > 0) return text;
  const { cachedOcrBlocks } = await import('../../pdf/recognition/pageOcr');
  return (await cachedOcrBlocks(documentId, pageIndex)) ?? [];
}

/** Resolves when the figures are settled; rejects only when the blocks could not be read. */
export async function loadReflowPage(
  document: AnalysedDocument,
  documentId: string,
  pageIndex: number,
  events: ReflowLoadEvents,
): Promise<void> {
  const page = await document.getPage(pageIndex + 1);
  const viewport = page.getViewport({ scale: 1 });
  const lines = await pageLines(page, documentId, pageIndex);
  const alone = groupParagraphLines(lines);
  const blocks = alone.paragraphs;
  events.onBlocks({ blocks, pageRatio: viewport.width > 0 ? viewport.height / viewport.width : 1 });
  try {
    const figures = await extractPageFigures(page, pageIndex, blocks);
    if (figures.length > 0) {
      events.onFigures(figures);
      const pictured = await loadPageFigureImages(document, documentId, pageIndex);
      const withImages = new Map(pictured.map((figure) => [figure.figureId, figure]));
      events.onFigures(figures.flatMap((figure) => withImages.get(figure.figureId) ?? []));
    }
  } catch (error) {
    console.warn('無法擷取這一頁的圖表', error);
    events.onFigures([]);
  }
  // A neighbour that cannot be read (none beyond the book's ends) leaves its side of the page as it is.
  const neighbourLines = async (index: number): Promise<ContentBlock[]> => {
    if (index < 0) return [];
    try {
      return await pageLines(await document.getPage(index + 1), documentId, index);
    } catch {
      return [];
    }
  };
  // The text the page run keeps out of its paragraphs, found as the run finds it; a failure reads
  // the page whole, as the run's does.
  const figureLines = findPageFigureLines(async () => page, pageIndex, lines, blocks).catch(() => undefined);
  // The page before the page before tells which lines of a listing running on over two page
  // breaks the page before reads, and which this page reads itself.
  const [earlier, previous, next, inFigures] = await Promise.all([
    neighbourLines(pageIndex - 2),
    neighbourLines(pageIndex - 1),
    neighbourLines(pageIndex + 1),
    figureLines,
  ]);
  const neighbourFigureLines = await findNeighbourFigureLines([
    { page: () => document.getPage(pageIndex), pageIndex: pageIndex - 1, lines: previous },
    { page: () => document.getPage(pageIndex + 2), pageIndex: pageIndex + 1, lines: next },
  ]);
  const figureLineIds = new Set([...(inFigures?.figureLineIds ?? []), ...neighbourFigureLines]);
  const read = assemblePage({ pageIndex, earlier, previous, lines, next, figureLineIds, alone });
  if (read.continued !== undefined || read.shown.length !== blocks.length || read.shown.some((block, index) => block !== blocks[index])) {
    events.onPageBreaks({ blocks: read.shown, continued: read.continued });
  }
}
