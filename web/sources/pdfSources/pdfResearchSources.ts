import {
  assemblePage,
  cachedOcrBlocks,
  configurePdfWorker,
  extractPageFigures,
  extractScopeContentBlocks,
  groupParagraphLines,
  openLocalPdf,
  pdfAssetUrls,
  triagePageBlocks,
  type LocalPdf,
} from '../../pdf';
import { hashBlob, type ContentBlock, type DocumentRecord, type ReaderStore, type SourcePdfRecord, type TranslatedSection } from '../../store';
import { captionFootnoteBlocks } from '../../translation';
import { comparisonLimits, groupedNumber, type ResearchPassage, type ResearchSource } from '../research/sourceComparison';
import {
  pageLimitMessage,
  passageTargetKey,
  pdfPageLimit,
  pdfSourceId,
  type PdfPassageTarget,
  type PdfResearchCandidate,
} from './pdfResearchTypes';
import { ReaderPassages, translatedSectionsByPage } from './readerPassages';

export type PdfResearchSourcesCode =
  | 'selection-too-small'
  | 'selection-too-large'
  | 'document-not-found'
  | 'page-limit'
  | 'invalid-page'
  | 'content-hash-mismatch'
  | 'duplicate-passage'
  | 'passage-limit'
  | 'character-limit';

export class PdfResearchSourcesError extends Error {
  override readonly name = 'PdfResearchSourcesError';
  readonly code: PdfResearchSourcesCode;

  constructor(code: PdfResearchSourcesCode, message: string) {
    super(message);
    this.code = code;
  }
}

export type ResearchStore = Pick<ReaderStore, 'listDocuments' | 'listTranslatedChapters' | 'getSourcePdf' | 'getPageOcr'>;

export interface PdfResearchLoadOptions {
  signal?: AbortSignal;
  documentIds: readonly string[];
  /** Opens a stored PDF; by default through the front end's pdf.js worker and data files. */
  openPdf?: (file: File) => Promise<LocalPdf>;
}

export interface PdfResearchLoad {
  sources: ResearchSource[];
  targets: Map<string, PdfPassageTarget>;
}

/** A load the reader cancelled. */
export function researchCancelled(): DOMException {
  return new DOMException('原文對照已取消。', 'AbortError');
}

function checkSignal(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw researchCancelled();
}

/** One asynchronous step: the signal is checked before and after, and wins over the step's own failure. */
async function step<T>(signal: AbortSignal | undefined, run: () => Promise<T>): Promise<T> {
  checkSignal(signal);
  let value: T;
  try {
    value = await run();
  } catch (error) {
    checkSignal(signal);
    throw error;
  }
  checkSignal(signal);
  return value;
}

function refuse(code: PdfResearchSourcesCode, message: string): never {
  throw new PdfResearchSourcesError(code, message);
}

interface ProcessedBook {
  book: DocumentRecord;
  pdf: SourcePdfRecord;
  pages: number[];
  /** The translated sections the reader reads on each processed page. */
  translations: Map<number, TranslatedSection[]>;
}

function checkPageIndex(book: DocumentRecord, pageIndex: number): void {
  if (!Number.isInteger(pageIndex) || pageIndex < 0) refuse('invalid-page', '原文對照遇到無效的已處理頁碼。');
  if (pageIndex >= book.pageCount) refuse('invalid-page', `來源「${book.title}」的已處理頁碼超出原始 PDF 範圍。`);
}

/** The books with processed pages and a stored PDF, in the order given. */
async function processedBooks(store: ResearchStore, books: readonly DocumentRecord[], signal?: AbortSignal): Promise<ProcessedBook[]> {
  const kept: ProcessedBook[] = [];
  for (const book of books) {
    const chapters = await step(signal, () => store.listTranslatedChapters(book.documentId));
    const translations = translatedSectionsByPage(chapters);
    if (translations.size === 0) continue;
    const pdf = await step(signal, () => store.getSourcePdf(book.contentHash));
    if (!pdf) continue;
    const pages = [...translations.keys()].sort((a, b) => a - b);
    for (const pageIndex of pages) checkPageIndex(book, pageIndex);
    kept.push({ book, pdf, pages, translations });
  }
  return kept;
}

/** Every stored book that has processed pages and a stored PDF, in the library's order. */
export async function listPdfResearchCandidates(store: ResearchStore, signal?: AbortSignal): Promise<PdfResearchCandidate[]> {
  const books = await step(signal, () => store.listDocuments());
  return (await processedBooks(store, books, signal)).map(({ book, pages }) => ({
    documentId: book.documentId,
    contentHash: book.contentHash,
    title: book.title,
    processedPageCount: pages.length,
  }));
}

function chosenBooks(books: readonly DocumentRecord[], documentIds: readonly string[]): DocumentRecord[] {
  if (documentIds.length < 1) refuse('selection-too-small', '請至少選取一份已處理的 PDF 原文。');
  if (documentIds.length > 3) refuse('selection-too-large', '一次最多選取 3 份 PDF 原文。');
  if (new Set(documentIds).size !== documentIds.length) refuse('document-not-found', 'PDF 原文不能重複選取。');
  const byId = new Map(books.map((book) => [book.documentId, book]));
  return documentIds.map((id) => byId.get(id) ?? refuse('document-not-found', '選取的 PDF 原文目前找不到，請重新選取。'));
}

function defaultOpen(file: File): Promise<LocalPdf> {
  configurePdfWorker();
  return openLocalPdf({
    file,
    wasmUrl: pdfAssetUrls.wasmUrl(),
    cMapUrl: pdfAssetUrls.cMapUrl(),
    standardFontDataUrl: pdfAssetUrls.standardFontDataUrl(),
  });
}

function pdfFile(record: SourcePdfRecord): File {
  if (record.data instanceof File) return record.data;
  return new File([record.data], record.fileName || 'source.pdf', { type: record.data.type || 'application/pdf' });
}

const isPassageKind = (block: ContentBlock) => block.kind !== 'table' && block.kind !== 'figure' && block.text.trim() !== '';

/**
 * The line blocks of one page as the page run reads them: the text layer, else the page's stored
 * recognition (never a service call), without the blocks inside a figure.
 */
async function readPageBlocks(pdf: LocalPdf, store: ResearchStore, documentId: string, pageIndex: number, signal?: AbortSignal) {
  const textLayer = await step(signal, () => extractScopeContentBlocks(pdf.document, documentId, pageIndex, pageIndex));
  const blocks = textLayer.length > 0 ? textLayer : ((await step(signal, () => cachedOcrBlocks(documentId, pageIndex, store))) ?? []);
  if (blocks.length === 0) return { blocks, textLayer, figureLineIds: new Set<string>(), hasFigure: false };
  const page = await step(signal, () => pdf.document.getPage(pageIndex + 1));
  const figures = await step(signal, () => extractPageFigures(page, pageIndex, blocks));
  return { blocks, textLayer, figureLineIds: new Set(figures.flatMap((figure) => figure.containedBlockIds)), hasFigure: figures.length > 0 };
}

interface PageBlocks {
  pageIndex: number;
  /** The page's line blocks: its text layer, else its stored recognition. */
  blocks: readonly ContentBlock[];
  textLayer: readonly ContentBlock[];
  figureLineIds: ReadonlySet<string>;
  hasFigure: boolean;
}

/**
 * The passages of a page: its paragraphs as the page run chooses them, named by the paragraphs
 * the reading views build from the page's text layer and carrying their text, so that the book
 * opened at the page can mark each passage.
 */
function passageBlocks({ pageIndex, blocks, textLayer, figureLineIds, hasFigure }: PageBlocks): ContentBlock[] {
  const view = groupParagraphLines(textLayer);
  const { paragraphs } = assemblePage({ pageIndex, previous: [], lines: blocks.filter(isPassageKind), next: [], figureLineIds, alone: view });
  const passages = paragraphs.filter(isPassageKind);
  const triage = triagePageBlocks(passages, { hasFigure });
  const chosen = (triage.decision === 'translate' ? triage.blocks : captionFootnoteBlocks(passages)).filter(isPassageKind);
  const viewText = new Map(view.paragraphs.map((paragraph) => [paragraph.blockId, paragraph.text]));
  return chosen.map((block) => {
    const text = viewText.get(block.blockId);
    return text === undefined || text === block.text ? block : { ...block, text };
  });
}

interface LoadTally {
  passages: number;
  characters: number;
}

async function loadBook(
  { book, pdf: stored, pages, translations }: ProcessedBook,
  store: ResearchStore,
  tally: LoadTally,
  targets: Map<string, PdfPassageTarget>,
  options: PdfResearchLoadOptions,
): Promise<ResearchSource | undefined> {
  const { signal } = options;
  const title = book.title;
  if (stored.contentHash !== book.contentHash) {
    refuse('content-hash-mismatch', `來源「${title}」的原始檔雜湊與書籍資料不一致，已停止原文對照。`);
  }
  const fileHash = await step(signal, () => hashBlob(stored.data, { signal }));
  if (fileHash !== book.contentHash) refuse('content-hash-mismatch', `來源「${title}」的原始檔已變更，無法安全建立原文引用。`);
  const pdf = await step(signal, async () => {
    const opened = await (options.openPdf ?? defaultOpen)(pdfFile(stored));
    if (signal?.aborted) await opened.close();
    return opened;
  });
  const sourceId = pdfSourceId(book.contentHash);
  // Each passage reads as the reader reads it, in Chinese, over its source; the book opens at a
  // passage by its source text.
  const read = new ReaderPassages();
  const before = { ...tally };
  try {
    const pageCount = pdf.document.numPages;
    if (!Number.isInteger(pageCount) || pages.some((pageIndex) => pageIndex >= pageCount)) {
      refuse('invalid-page', `來源「${title}」的已處理頁碼超出已開啟 PDF 範圍。`);
    }
    for (const pageIndex of pages) {
      checkPageIndex(book, pageIndex);
      const page = await readPageBlocks(pdf, store, book.documentId, pageIndex, signal);
      if (page.blocks.some((block) => block.documentId !== book.documentId || block.pageIndex !== pageIndex)) {
        refuse('invalid-page', `來源「${title}」的 PDF 段落定位與已處理頁不一致。`);
      }
      if (!read.addPage(pageIndex, passageBlocks({ pageIndex, ...page }), translations.get(pageIndex) ?? [])) {
        refuse('duplicate-passage', `來源「${title}」出現重複的原文段落識別。`);
      }
      tally.passages = before.passages + read.size;
      tally.characters = before.characters + read.characters;
      if (tally.passages > comparisonLimits.passages) refuse('passage-limit', '本機原文對照最多載入 10000 個段落，請縮小來源範圍。');
      if (tally.characters > comparisonLimits.characters) {
        refuse('character-limit', `本機原文對照最多載入 ${groupedNumber(comparisonLimits.characters)} 個字元，請縮小來源範圍。`);
      }
    }
  } finally {
    await pdf.close();
  }
  const passages: ResearchPassage[] = read.passages().map((passage) => {
    targets.set(passageTargetKey(sourceId, passage.blockId), {
      contentHash: book.contentHash,
      pageIndex: passage.pageIndex,
      blockId: passage.blockId,
      excerpt: passage.excerpt,
    });
    const label = `第 ${passage.pageIndex + 1} 頁 · 已處理頁原文`;
    const earlier = passage.earlierText === undefined ? {} : { earlierText: passage.earlierText };
    return { id: passage.blockId, text: passage.text, label, ...earlier };
  });
  checkSignal(signal);
  return passages.length > 0 ? { id: sourceId, title: `${title} (已處理頁)`, passages } : undefined;
}

/**
 * The processed pages of the chosen books as comparison sources: their passages read again from
 * the stored PDFs (hashed first) exactly as the page run reads them, each carrying the Chinese the
 * reader reads of it from the stored translated chapters.
 */
export async function loadPdfResearchSources(store: ResearchStore, options: PdfResearchLoadOptions): Promise<PdfResearchLoad> {
  const { signal } = options;
  const books = await step(signal, () => store.listDocuments());
  const chosen = chosenBooks(books, options.documentIds);
  const kept = await processedBooks(store, chosen, signal);
  if (kept.length !== chosen.length) refuse('document-not-found', '選取的 PDF 缺少已處理頁或保存的原始檔。');
  const pageCount = kept.reduce((sum, entry) => sum + entry.pages.length, 0);
  if (pageCount > pdfPageLimit) refuse('page-limit', pageLimitMessage(pageCount));
  const tally: LoadTally = { passages: 0, characters: 0 };
  const targets = new Map<string, PdfPassageTarget>();
  const sources: ResearchSource[] = [];
  for (const entry of kept) {
    const source = await loadBook(entry, store, tally, targets, options);
    if (source) sources.push(source);
  }
  return { sources, targets };
}
