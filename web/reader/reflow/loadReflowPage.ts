// Loads what the reflowed page shows: the page's paragraph blocks first, then its figures, first
// without pictures and then with them, then its paragraphs as they read over its page breaks. The
// PDF analysis comes with the reflowed page's own chunk.
import type { ContentBlock } from '../../store';
import {
  extractPageContentBlocks,
  extractPageFigures,
  groupBlocksIntoParagraphs,
  loadPageFigureImages,
  pageBreakParagraphs,
  type AnalysedDocument,
  type PageFigure,
} from '../../pdf';

export interface ReflowPageContent {
  blocks: ContentBlock[];
  /** The page's height divided by its width. */
  pageRatio: number;
  /** The block at the page's top that carries on a paragraph begun on the page before. */
  continuedBlockId?: string;
}

export interface ReflowLoadEvents {
  onBlocks(content: ReflowPageContent): void;
  onFigures(figures: PageFigure[]): void;
  /** The same blocks as they read over the page breaks: a paragraph running on reads whole. */
  onPageBreaks(content: Pick<ReflowPageContent, 'blocks' | 'continuedBlockId'>): void;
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
  const lines = await extractPageContentBlocks(page, documentId, pageIndex);
  const blocks = groupBlocksIntoParagraphs(lines);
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
      return await extractPageContentBlocks(await document.getPage(index + 1), documentId, index);
    } catch {
      return [];
    }
  };
  const [previous, next] = await Promise.all([neighbourLines(pageIndex - 1), neighbourLines(pageIndex + 1)]);
  const across = pageBreakParagraphs(previous, lines, next, pageIndex);
  if (across.continuedBlockId !== undefined || across.blocks.some((block, index) => block !== blocks[index])) {
    events.onPageBreaks(across);
  }
}
