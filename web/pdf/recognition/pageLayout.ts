import { createAgentClient } from '../../api';
import { currentReaderStore, pageLayoutRecordSchema, type PageLayout } from '../../store';
import { loadPageFigureImages, pageParagraphs, type AnalysedDocument } from '../figures/pageFigureImages';
import { renderPageJpegBase64 } from '../render/pageImages';

export const layoutCacheLimit = 120;

const cache = new Map<string, Promise<PageLayout>>();

function emptyLayout(pageIndex: number): PageLayout {
  return { pageIndex, figures: [] };
}

async function storedLayout(documentId: string, pageIndex: number): Promise<PageLayout | undefined> {
  try {
    const stored = await (await currentReaderStore())?.getPageLayout(documentId, pageIndex);
    const record = pageLayoutRecordSchema.safeParse(stored);
    return record.success ? { pageIndex: record.data.pageIndex, figures: record.data.figures } : undefined;
  } catch {
    return undefined;
  }
}

function storeLayout(documentId: string, layout: PageLayout): void {
  currentReaderStore()
    .then((store) =>
      store?.putPageLayout({ ...layout, documentId, layoutVersion: 1, updatedAt: new Date().toISOString() }),
    )
    .catch(() => undefined);
}

async function analyse(document: AnalysedDocument, documentId: string, pageIndex: number): Promise<PageLayout> {
  const stored = await storedLayout(documentId, pageIndex);
  if (stored) return stored;
  const figures = await loadPageFigureImages(document, documentId, pageIndex).catch(() => []);
  if (figures.length === 0) return emptyLayout(pageIndex);
  const page = await document.getPage(pageIndex + 1);
  const paragraphs = await pageParagraphs(page, documentId, pageIndex);
  if (paragraphs.length === 0) return emptyLayout(pageIndex);
  const imageBase64 = await renderPageJpegBase64(page);
  if (imageBase64 === undefined) return emptyLayout(pageIndex);
  const client = await createAgentClient();
  // A failed call throws instead of answering, so that it is never stored as "no figures here".
  const answer = await client.analyzePageLayout({
    pageIndex,
    imageBase64,
    blocks: paragraphs.map((block) => ({ id: block.blockId, kind: block.kind, text: block.text })),
  });
  // Kept under the page that was asked about, whatever page index the answer carries.
  const layout: PageLayout = { pageIndex, figures: answer.figures };
  storeLayout(documentId, layout);
  return layout;
}

/**
 * The page's figure layout: the stored answer, else one analysis per page shared through a cache
 * of 120 pages (emptied whole when full). Only a real answer of the service is stored; a page
 * without figure images sends nothing. A failed analysis gives the empty layout and is not kept,
 * so that the page is analysed again when it is next shown.
 */
export function loadPageLayout(document: AnalysedDocument, documentId: string, pageIndex: number): Promise<PageLayout> {
  const key = `${documentId}:${pageIndex}`;
  const cached = cache.get(key);
  if (cached) return cached;
  if (cache.size >= layoutCacheLimit) cache.clear();
  const analysis = analyse(document, documentId, pageIndex).catch((error: unknown) => {
    console.warn('[Reader layout] 無法取得頁面版面配置', error);
    if (cache.get(key) === analysis) cache.delete(key);
    return emptyLayout(pageIndex);
  });
  cache.set(key, analysis);
  return analysis;
}
