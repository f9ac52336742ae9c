import { createAgentClient } from '../../api';
import {
  contentBlockSchema,
  currentReaderStore,
  deriveBlockId,
  pageOcrRecordSchema,
  type ContentBlock,
  type OcrLine,
  type ReaderStore,
  type SourceLanguage,
} from '../../store';
import { pageHasPaintedImage, type PaintedPage } from '../figures/paintedBoxes';
import { classifyLine } from '../lines/lineKinds';
import { median } from '../lines/median';
import { renderPageJpegBase64, type ImagePage } from '../render/pageImages';
import { MIN_RECT_EXTENT } from '../lines/rects';

/** A document whose pages can be walked and rendered (pdf.js's document proxy satisfies it). */
export interface OcrDocument {
  getPage(pageNumber: number): Promise<PaintedPage & ImagePage>;
}

export interface OcrOptions {
  sourceLanguage?: SourceLanguage;
  signal?: AbortSignal;
}

export const ocrCacheLimit = 64;
/** Longest edges of the recognition image, tried in turn until one is small enough. */
export const ocrImageEdges = [1600, 1200, 1000] as const;
export const maxOcrImageBytes = 1_500_000;
const ocrJpegQuality = 0.72;
const ocrConfidence = 0.9;

/** A recognition under way or finished, shared by every caller that asks for the page meanwhile. */
interface SharedRecognition {
  blocks: Promise<ContentBlock[]>;
  /** Aborts the request; used only when every caller that waits on it has cancelled. */
  controller: AbortController;
  /** Callers still waiting for the request to finish. */
  waiting: number;
  /** Takes the entry out of the cache, so that the next call starts afresh. */
  forget(): void;
}

/**
 * The recognitions of each open document, keyed by its id and page index. Held per document
 * object, so that two open documents never share an entry and a closed one takes its entries away.
 */
let caches = new WeakMap<OcrDocument, Map<string, SharedRecognition>>();

function cacheOf(document: OcrDocument): Map<string, SharedRecognition> {
  let cache = caches.get(document);
  if (!cache) {
    cache = new Map();
    caches.set(document, cache);
  }
  return cache;
}

/** Empties the in-memory recognition cache of every document (stored recognitions stay). */
export function clearPageOcrCache(): void {
  caches = new WeakMap();
}

/** The line blocks of recognised lines: blank lines dropped, kinds from the line classifier and the service. */
export function ocrLinesToContentBlocks(documentId: string, pageIndex: number, lines: readonly OcrLine[]): ContentBlock[] {
  const kept = lines.filter((line) => line.text.trim() !== '');
  const heights = kept.map((line) => line.rect.height).filter((height) => height > 0);
  const medianHeight = heights.length > 0 ? median(heights) : undefined;
  return kept.map((line, readingOrder) => {
    const text = line.text.trim();
    const guessed = classifyLine(text, line.rect.y, line.rect.height, 1, medianHeight);
    const { x, y, width, height } = line.rect;
    return contentBlockSchema.parse({
      blockId: deriveBlockId(documentId, pageIndex, readingOrder, text),
      documentId,
      pageIndex,
      kind: guessed === 'paragraph' && line.kind ? line.kind : guessed,
      source: 'cloud-ocr',
      text,
      rect: {
        x,
        y,
        width: Math.max(MIN_RECT_EXTENT, Math.min(1 - x, width)),
        height: Math.max(MIN_RECT_EXTENT, Math.min(1 - y, height)),
      },
      readingOrder,
      confidence: ocrConfidence,
    });
  });
}

/**
 * The blocks of the stored recognition of a page, or nothing when none (of this version) is
 * stored; read from the given store, else from the current account's.
 */
export async function cachedOcrBlocks(
  documentId: string,
  pageIndex: number,
  store?: Pick<ReaderStore, 'getPageOcr'>,
): Promise<ContentBlock[] | undefined> {
  let stored: unknown;
  try {
    stored = await (store ?? (await currentReaderStore()))?.getPageOcr(documentId, pageIndex);
  } catch {
    return undefined;
  }
  if (stored === undefined) return undefined;
  const record = pageOcrRecordSchema.safeParse(stored);
  return record.success ? ocrLinesToContentBlocks(documentId, pageIndex, record.data.lines) : undefined;
}

/** The JPEG of the page at the first rung of the ladder that is small enough to send, or nothing. */
async function recognitionImage(page: ImagePage): Promise<string | undefined> {
  const natural = page.getViewport({ scale: 1 });
  const longest = Math.max(natural.width, natural.height);
  let previousScale: number | undefined;
  for (const edge of ocrImageEdges) {
    // A page smaller than the rung is not enlarged: the same image again would be as large.
    const scale = Math.min(1, edge / longest);
    if (scale === previousScale) continue;
    previousScale = scale;
    const image = await renderPageJpegBase64(page, { maxEdgePixels: edge, quality: ocrJpegQuality });
    if (image === undefined) return undefined;
    if (Math.floor((image.length * 3) / 4) <= maxOcrImageBytes) return image;
  }
  return undefined;
}

function storeRecognition(documentId: string, pageIndex: number, lines: OcrLine[]): void {
  currentReaderStore()
    .then((store) =>
      store?.putPageOcr({ documentId, pageIndex, lines, ocrVersion: 1, updatedAt: new Date().toISOString() }),
    )
    .catch(() => undefined);
}

/**
 * Recognises one page. A page that paints no image, or whose image cannot be made small enough,
 * has nothing to recognise and gives no blocks; a failed recognition (failure status, invalid
 * answer, network, time-out) is a failure, never an empty page.
 */
async function recognise(
  document: OcrDocument,
  documentId: string,
  pageIndex: number,
  sourceLanguage: SourceLanguage | undefined,
  signal: AbortSignal,
): Promise<ContentBlock[]> {
  try {
    signal.throwIfAborted();
    const page = await document.getPage(pageIndex + 1);
    if (!(await pageHasPaintedImage(page))) return [];
    const image = await recognitionImage(page);
    if (image === undefined) return [];
    signal.throwIfAborted();
    const client = await createAgentClient();
    const lines = await client.recognizePageText(
      {
        documentId,
        pageIndex,
        image: `data:image/jpeg;base64,${image}`,
        ...(sourceLanguage && sourceLanguage !== 'auto' ? { sourceLanguage } : {}),
      },
      { signal },
    );
    storeRecognition(documentId, pageIndex, lines);
    return ocrLinesToContentBlocks(documentId, pageIndex, lines);
  } catch (error) {
    if (!signal.aborted) console.warn('[Reader OCR] 無法讀取這一頁的原文', error);
    throw error;
  }
}

/** Waits for a shared recognition; a caller that cancels stops waiting, and the last one to go cancels it. */
function awaitShared(shared: SharedRecognition, signal: AbortSignal | undefined): Promise<ContentBlock[]> {
  if (!signal) return shared.blocks;
  signal.throwIfAborted();
  shared.waiting += 1;
  return new Promise<ContentBlock[]>((resolve, reject) => {
    const leave = () => {
      shared.waiting -= 1;
      if (shared.waiting === 0) {
        shared.forget();
        shared.controller.abort(signal.reason);
      }
      reject(signal.reason);
    };
    signal.addEventListener('abort', leave, { once: true });
    shared.blocks.then(
      (blocks) => {
        signal.removeEventListener('abort', leave);
        resolve(blocks);
      },
      (error: unknown) => {
        signal.removeEventListener('abort', leave);
        reject(error);
      },
    );
  });
}

/**
 * The line blocks of a page from recognition: the stored recognition when there is one, else a
 * recognition under way or finished in this session, else a new request to the service. Callers
 * share one request; it is cancelled only when every caller waiting on it has cancelled (a caller
 * without a signal never does). A recognition that failed or gave nothing is forgotten, so that a
 * later call tries again.
 */
export async function ocrPageBlocks(
  document: OcrDocument,
  documentId: string,
  pageIndex: number,
  { sourceLanguage, signal }: OcrOptions = {},
): Promise<ContentBlock[]> {
  const stored = await cachedOcrBlocks(documentId, pageIndex);
  if (stored !== undefined) return stored;
  signal?.throwIfAborted();
  const cache = cacheOf(document);
  const key = `${documentId}:${pageIndex}`;
  let shared = cache.get(key);
  if (!shared) {
    if (cache.size >= ocrCacheLimit) cache.clear();
    const controller = new AbortController();
    const blocks = recognise(document, documentId, pageIndex, sourceLanguage, controller.signal);
    const entry: SharedRecognition = {
      blocks,
      controller,
      waiting: 0,
      forget: () => {
        if (cache.get(key) === entry) cache.delete(key);
      },
    };
    shared = entry;
    cache.set(key, entry);
    blocks.then((found) => {
      if (found.length === 0) entry.forget();
    }, entry.forget);
  }
  // A caller without a signal never cancels, so it keeps the request alive for good.
  if (!signal) shared.waiting = Number.POSITIVE_INFINITY;
  return awaitShared(shared, signal);
}
