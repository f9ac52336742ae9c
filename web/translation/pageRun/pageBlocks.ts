// The line blocks of the pages a run reads, shared by every run through a small cache: each page
// is read as the run's page, as the neighbour of the two pages beside it, and by the page two after.
import type { ContentBlock, SourceLanguage } from '../../store';
import { clearPageLineBlocks, RecentlyUsed, type AnalysedDocument } from '../../pdf';
import { throwIfCancelled } from './pageRunErrors';

export const pageBlockCacheLimit = 48;

/** Book id ":" page index → the page's line blocks; least recently used first. */
const pageBlockCache = new RecentlyUsed<string, ContentBlock[]>(pageBlockCacheLimit);

type OcrModule = typeof import('../../pdf/recognition/pageOcr');
let ocrModule: OcrModule | undefined;

async function loadOcr(): Promise<OcrModule> {
  ocrModule ??= await import('../../pdf/recognition/pageOcr');
  return ocrModule;
}

/** Empties the page-block cache, the shared line blocks and the recognition cache; called whenever a book is opened. */
export function clearPageBlockCache(): void {
  pageBlockCache.clear();
  clearPageLineBlocks();
  ocrModule?.clearPageOcrCache();
}

async function readPage(
  document: AnalysedDocument,
  documentId: string,
  pageIndex: number,
  isFocus: boolean,
  sourceLanguage: SourceLanguage | undefined,
  signal: AbortSignal | undefined,
): Promise<ContentBlock[]> {
  const { extractScopeContentBlocks } = await import('../../pdf/lines/contentBlocks');
  const text = await extractScopeContentBlocks(document, documentId, pageIndex, pageIndex);
  if (text.length > 0) return text;
  const ocr = await loadOcr();
  if (isFocus) return ocr.ocrPageBlocks(document, documentId, pageIndex, { sourceLanguage, signal });
  return (await ocr.cachedOcrBlocks(documentId, pageIndex)) ?? [];
}

/**
 * The line blocks of pages first..last, in page order: the text layer, else for the focus page its
 * recognised text (asked for when needed), for the other pages a stored recognition only.
 * A page that gave no blocks is not cached: it may be a neighbour whose recognition was not tried
 * yet, or a page whose recognition failed for now, and both are read again next time.
 */
export async function loadScopeBlocks(
  document: AnalysedDocument,
  documentId: string,
  firstPageIndex: number,
  lastPageIndex: number,
  focusPageIndex: number,
  sourceLanguage?: SourceLanguage,
  signal?: AbortSignal,
): Promise<ContentBlock[][]> {
  const pages: ContentBlock[][] = [];
  for (let pageIndex = firstPageIndex; pageIndex <= lastPageIndex; pageIndex += 1) {
    throwIfCancelled(signal);
    const key = `${documentId}:${pageIndex}`;
    const cached = pageBlockCache.get(key);
    if (cached !== undefined) {
      pages.push(cached);
      continue;
    }
    const blocks = await readPage(document, documentId, pageIndex, pageIndex === focusPageIndex, sourceLanguage, signal);
    throwIfCancelled(signal);
    if (blocks.length > 0) pageBlockCache.set(key, blocks);
    pages.push(blocks);
  }
  return pages;
}

/**
 * The paragraphs of one page as the reading views build them (from that page alone), without
 * asking for a recognition: a page without text layer gives its stored recognition or nothing.
 */
export async function pageViewParagraphs(
  document: AnalysedDocument,
  documentId: string,
  pageIndex: number,
  signal?: AbortSignal,
): Promise<ContentBlock[]> {
  const [[blocks], { groupBlocksIntoParagraphs }] = await Promise.all([
    loadScopeBlocks(document, documentId, pageIndex, pageIndex, -1, undefined, signal),
    import('../../pdf/lines/paragraphs'),
  ]);
  return groupBlocksIntoParagraphs(blocks);
}
