// Loads what the reflowed page shows: the page's paragraph blocks first, then its figures, first
// without pictures and then with them. The PDF analysis is loaded on first use.
import type { ContentBlock } from '../../store';
import type { AnalysedDocument, PageFigure } from '../../pdf';

export interface ReflowPageContent {
  blocks: ContentBlock[];
  /** The page's height divided by its width. */
  pageRatio: number;
}

export interface ReflowLoadEvents {
  onBlocks(content: ReflowPageContent): void;
  onFigures(figures: PageFigure[]): void;
}

/** Resolves when the figures are settled; rejects only when the blocks could not be read. */
export async function loadReflowPage(
  document: AnalysedDocument,
  documentId: string,
  pageIndex: number,
  events: ReflowLoadEvents,
): Promise<void> {
  const { pageParagraphs, loadPageFigureImages, extractPageFigures } = await import('../../pdf');
  const page = await document.getPage(pageIndex + 1);
  const viewport = page.getViewport({ scale: 1 });
  const blocks = await pageParagraphs(page, documentId, pageIndex);
  events.onBlocks({ blocks, pageRatio: viewport.width > 0 ? viewport.height / viewport.width : 1 });
  try {
    const figures = await extractPageFigures(page, pageIndex, blocks);
    if (figures.length === 0) return;
    events.onFigures(figures);
    const pictured = await loadPageFigureImages(document, documentId, pageIndex);
    const withImages = new Map(pictured.map((figure) => [figure.figureId, figure]));
    events.onFigures(figures.flatMap((figure) => withImages.get(figure.figureId) ?? []));
  } catch (error) {
    console.warn('無法擷取這一頁的圖表', error);
    events.onFigures([]);
  }
}
