import { readFileSync } from 'node:fs';
import { IDBFactory } from 'fake-indexeddb';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { extractScopeContentBlocks, groupBlocksIntoParagraphs, openLocalPdf, type LocalPdf } from '../../pdf';
import { buildPdf, type PageSpec, type TextSpec } from '../../pdf/testing/pdfFixtures';
import { chapterPages, Flow, PROSE } from '../../pdf/testing/pageFixtures';
import { nodePdfAssets } from '../../pdf/testing/nodePdf';
import { deriveDocumentId, hashBlob, ReaderStore, type TranslatedSection } from '../../store';
import { sampleBookTranslations } from '../../app/sampleBook';
import { translatedSectionsOfPage } from '../../translation';
import { compareSources } from '../research/sourceComparison';
import { listPdfResearchCandidates, loadPdfResearchSources } from './pdfResearchSources';
import { passageTargetKey } from './pdfResearchTypes';

let store: ReaderStore;
let opened: LocalPdf[];
let closed: number;

const openPdf = async (file: File) => {
  const pdf = await openLocalPdf({ file, ...nodePdfAssets });
  opened.push(pdf);
  const close = pdf.close;
  return {
    ...pdf,
    close: async () => {
      closed += 1;
      await close();
    },
  };
};

interface BookSpec {
  title: string;
  pages: PageSpec[];
  /** Page indexes named by stored translated chapters; null: a chapter without page indexes. */
  processed: Array<number | null>;
  storePdf?: boolean;
  /** The file itself and its page count, in place of one built from `pages`. */
  file?: { bytes: Uint8Array; pageCount: number };
  /** The stored chapter's sections, in place of ones made from `processed`. */
  sections?: TranslatedSection[];
}

async function addBook({ title, pages, processed, storePdf = true, file, sections }: BookSpec) {
  const bytes = file?.bytes ?? (await buildPdf({ pages }));
  const data = new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'application/pdf' });
  const contentHash = await hashBlob(data);
  const documentId = deriveDocumentId(contentHash);
  const now = '2026-03-01T10:00:00Z';
  await store.putDocument({ documentId, contentHash, title, pageCount: file?.pageCount ?? pages.length, lastPageIndex: 0, updatedAt: now });
  if (storePdf) await store.putSourcePdf({ contentHash, fileName: `${title}.pdf`, data });
  if (processed.length > 0 || sections) {
    await store.putTranslatedChapter({
      chapterId: `chapter-${title}`,
      documentId,
      title,
      pageStart: 0,
      pageEnd: (file?.pageCount ?? pages.length) - 1,
      modelId: 'model',
      provider: 'stand-in',
      sections:
        sections ??
        processed.map((pageIndex, index) => ({
          sectionId: `s${index}`,
          originalText: 'original',
          translatedText: '譯文',
          ...(pageIndex === null ? {} : { pageIndex }),
        })),
      verificationStatus: 'verified',
      createdAt: now,
      updatedAt: now,
    });
  }
  return { documentId, contentHash, bytes };
}

async function proseBook(title: string, pageCount = 1) {
  const pages: PageSpec[] = [];
  for (let index = 0; index < pageCount; index += 1) {
    const flow = new Flow(80);
    await flow.paragraph(`${title} page ${index + 1}. ${PROSE[index % PROSE.length]}`);
    await flow.paragraph(PROSE[(index + 1) % PROSE.length]);
    pages.push({ texts: flow.texts });
  }
  return pages;
}

beforeEach(async () => {
  store = await ReaderStore.open(new IDBFactory(), 'reader-store');
  opened = [];
  closed = 0;
});

describe('listPdfResearchCandidates', () => {
  it('offers only books with processed pages and a stored PDF, in the library order', async () => {
    const kept = await addBook({ title: 'Kept', pages: await proseBook('Kept', 3), processed: [2, 0, 2] });
    await addBook({ title: 'No PDF', pages: await proseBook('No PDF'), processed: [0], storePdf: false });
    await addBook({ title: 'No pages', pages: await proseBook('No pages'), processed: [null] });
    await addBook({ title: 'Untranslated', pages: await proseBook('Untranslated'), processed: [] });
    expect(await listPdfResearchCandidates(store)).toEqual([
      { documentId: kept.documentId, contentHash: kept.contentHash, title: 'Kept', processedPageCount: 2 },
    ]);
  });

  it('refuses a processed page beyond the book', async () => {
    await addBook({ title: 'Short', pages: await proseBook('Short'), processed: [3] });
    await expect(listPdfResearchCandidates(store)).rejects.toMatchObject({ code: 'invalid-page', message: '來源「Short」的已處理頁碼超出原始 PDF 範圍。' });
  });
});

describe('loadPdfResearchSources', () => {
  it('reads the processed pages again: passages in page order, labelled, with their targets', async () => {
    const book = await addBook({ title: 'Heart', pages: [...(await chapterPages()), { texts: [] }], processed: [1, 0, 2] });
    const { sources, targets } = await loadPdfResearchSources(store, { documentIds: [book.documentId], openPdf });
    expect(sources).toHaveLength(1);
    const [source] = sources;
    expect(source).toMatchObject({ id: `pdf:${book.contentHash}`, title: 'Heart (已處理頁)' });
    expect(new Set(source.passages.map((passage) => passage.label))).toEqual(new Set(['第 1 頁 · 已處理頁原文', '第 2 頁 · 已處理頁原文']));
    expect(source.passages.some((passage) => passage.text.includes('four chambers that work together'))).toBe(true);
    const first = source.passages[0];
    expect(targets.get(passageTargetKey(source.id, first.id))).toEqual({ contentHash: book.contentHash, pageIndex: 0, blockId: first.id, excerpt: first.text });
    expect(targets.size).toBe(source.passages.length);
    expect(closed).toBe(1);
  });

  it('names every passage by a paragraph the reading views build from its page', async () => {
    const book = await addBook({ title: 'Heart', pages: await chapterPages(), processed: [0, 1] });
    const { sources, targets } = await loadPdfResearchSources(store, { documentIds: [book.documentId], openPdf });
    const pdf = await openLocalPdf({ file: new Blob([book.bytes as Uint8Array<ArrayBuffer>]), ...nodePdfAssets });
    try {
      for (const passage of sources[0].passages) {
        const { pageIndex } = targets.get(passageTargetKey(sources[0].id, passage.id))!;
        const viewBlocks = groupBlocksIntoParagraphs(await extractScopeContentBlocks(pdf.document, book.documentId, pageIndex, pageIndex));
        expect(viewBlocks.map((block) => [block.blockId, block.text])).toContainEqual([passage.id, passage.text]);
      }
    } finally {
      await pdf.close();
    }
  });

  describe('what the reader reads', () => {
    /** The sample book as a reader leaves it after the first chapter's built-in pages. */
    const sampleBook = () =>
      addBook({
        title: 'Psychology',
        pages: [],
        processed: [],
        file: { bytes: readFileSync(new URL('../../public/samples/openstax-psychology-ch1.pdf', import.meta.url)), pageCount: 31 },
        sections: [...sampleBookTranslations].flatMap(([pageIndex, response]) => translatedSectionsOfPage(pageIndex, response)),
      });
    const other = { id: 'other', title: 'Other', passages: [{ id: 'o1', text: 'Nothing to see.', label: '第 1 段' }] };

    it.each([
      ['記憶', '克萊夫‧韋爾林（Clive Wearing）', 'Clive Wearing is an accomplished musician'],
      ['clive wearing', '克萊夫‧韋爾林（Clive Wearing）', 'Clive Wearing is an accomplished musician'],
      ['科學方法', '科學方法', 'scientific method'],
    ])('finds "%s" in the Chinese of the sample\'s built-in pages, each passage over its source', async (query, chinese, english) => {
      const book = await sampleBook();
      const { sources, targets } = await loadPdfResearchSources(store, { documentIds: [book.documentId], openPdf });
      const [result] = compareSources([...sources, other], [sources[0].id, 'other'], query).sourceResults;
      expect(result.matches.length).toBeGreaterThan(0);
      const [match] = result.matches;
      expect(match.text).toContain(chinese);
      expect(match.text).toContain(english);
      // The book opens at the passage by its source text, as before.
      expect(targets.get(passageTargetKey(sources[0].id, match.passageId))?.excerpt).toContain(english);
    });

    it('keeps a translated section that names none of its page\'s passages as a passage of its own', async () => {
      const pages = await proseBook('Kept');
      const stray = deriveDocumentId('a paragraph the page run joined from the page before');
      const book = await addBook({
        title: 'Kept',
        pages,
        processed: [],
        sections: [{ sectionId: '0-0', originalText: 'A sentence that ran on from the page before.', translatedText: '從前一頁接續的句子。', evidenceBlockIds: [stray], pageIndex: 0 }],
      });
      const { sources, targets } = await loadPdfResearchSources(store, { documentIds: [book.documentId], openPdf });
      const passage = sources[0].passages.find((entry) => entry.id === stray);
      expect(passage).toEqual({ id: stray, text: '從前一頁接續的句子。\nA sentence that ran on from the page before.', label: '第 1 頁 · 已處理頁原文' });
      expect(targets.get(passageTargetKey(sources[0].id, stray))).toEqual({
        contentHash: book.contentHash,
        pageIndex: 0,
        blockId: stray,
        excerpt: 'A sentence that ran on from the page before.',
      });
      expect(sources[0].passages.filter((entry) => entry.id !== stray).every((entry) => !entry.text.includes('從前一頁'))).toBe(true);
    });
  });

  it('takes only captions and footnotes of a page shown in its source form, and nothing of a page without text', async () => {
    const texts: TextSpec[] = [{ text: 'Figure 2 Survival of the patients by group and year', x: 60, y: 90, size: 9 }];
    for (let row = 0; row < 8; row += 1) {
      for (let column = 0; column < 4; column += 1) texts.push({ text: String((row * 4 + column) * 3.5), x: 60 + column * 120, y: 130 + row * 20 });
    }
    texts.push({ text: '1 Values are medians over five years of follow-up.', x: 60, y: 790, size: 7 });
    const book = await addBook({ title: 'Table', pages: [{ texts }, { texts: [] }], processed: [0, 1] });
    const { sources } = await loadPdfResearchSources(store, { documentIds: [book.documentId], openPdf });
    expect(sources[0].passages.map((passage) => [passage.text, passage.label])).toEqual([
      ['Figure 2 Survival of the patients by group and year', '第 1 頁 · 已處理頁原文'],
      ['1 Values are medians over five years of follow-up.', '第 1 頁 · 已處理頁原文'],
    ]);
  });

  it('reads a scanned page from its stored recognition, without calling the service', async () => {
    const book = await addBook({ title: 'Scan', pages: [{ texts: [], boxes: [{ x: 40, y: 40, width: 500, height: 700 }] }], processed: [0] });
    const lines = PROSE.slice(0, 2).map((text, index) => ({ text, rect: { x: 0.1, y: 0.1 + index * 0.05, width: 0.8, height: 0.02 }, kind: 'paragraph' as const }));
    await store.putPageOcr({ documentId: book.documentId, pageIndex: 0, lines, ocrVersion: 1, updatedAt: '2026-03-01T10:00:00Z' });
    const fetcher = vi.spyOn(globalThis, 'fetch');
    const { sources } = await loadPdfResearchSources(store, { documentIds: [book.documentId], openPdf });
    expect(sources[0].passages.map((passage) => passage.text).join(' ')).toContain('four chambers');
    expect(fetcher).not.toHaveBeenCalled();
    fetcher.mockRestore();
  });

  it('loads two books in the order chosen and leaves out one whose pages give no passage', async () => {
    const a = await addBook({ title: 'Alpha', pages: await proseBook('Alpha'), processed: [0] });
    const b = await addBook({ title: 'Beta', pages: await proseBook('Beta'), processed: [0] });
    const blank = await addBook({ title: 'Blank', pages: [{ texts: [] }], processed: [0] });
    const { sources } = await loadPdfResearchSources(store, { documentIds: [b.documentId, blank.documentId, a.documentId], openPdf });
    expect(sources.map((source) => source.title)).toEqual(['Beta (已處理頁)', 'Alpha (已處理頁)']);
    expect(compareSources(sources, sources.map((source) => source.id), 'alpha page').sourceResults.map((result) => result.matches.length)).toEqual([0, 1]);
    expect(closed).toBe(3);
  });

  it.each([
    [[], 'selection-too-small', '請至少選取一份已處理的 PDF 原文。'],
    [['a', 'b', 'c', 'd'], 'selection-too-large', '一次最多選取 3 份 PDF 原文。'],
    [['a', 'a'], 'document-not-found', 'PDF 原文不能重複選取。'],
    [['missing'], 'document-not-found', '選取的 PDF 原文目前找不到，請重新選取。'],
  ])('refuses the choice %j', async (documentIds, code, message) => {
    await expect(loadPdfResearchSources(store, { documentIds, openPdf })).rejects.toMatchObject({ name: 'PdfResearchSourcesError', code, message });
  });

  it('refuses a book without a stored PDF, and more than 200 pages', async () => {
    const bare = await addBook({ title: 'Bare', pages: await proseBook('Bare'), processed: [0], storePdf: false });
    await expect(loadPdfResearchSources(store, { documentIds: [bare.documentId], openPdf })).rejects.toMatchObject({
      code: 'document-not-found',
      message: '選取的 PDF 缺少已處理頁或保存的原始檔。',
    });
    const big = await addBook({ title: 'Big', pages: Array.from({ length: 201 }, () => ({ texts: [] })), processed: Array.from({ length: 201 }, (_, index) => index) });
    await expect(loadPdfResearchSources(store, { documentIds: [big.documentId], openPdf })).rejects.toMatchObject({
      code: 'page-limit',
      message: '本機原文對照最多載入 200 個已處理頁，目前有 201 頁。',
    });
    expect(opened).toHaveLength(0);
  });

  it('stops at a PDF whose bytes no longer match the book', async () => {
    const book = await addBook({ title: 'Changed', pages: await proseBook('Changed'), processed: [0] });
    const changed = new Blob([book.bytes as Uint8Array<ArrayBuffer>, new Uint8Array([0x0a])], { type: 'application/pdf' });
    await store.putSourcePdf({ contentHash: book.contentHash, fileName: 'Changed.pdf', data: changed });
    await expect(loadPdfResearchSources(store, { documentIds: [book.documentId], openPdf })).rejects.toMatchObject({
      code: 'content-hash-mismatch',
      message: '來源「Changed」的原始檔已變更，無法安全建立原文引用。',
    });
    expect(opened).toHaveLength(0);
  });

  it('closes the open PDF when cancelled and ends with the cancellation', async () => {
    const book = await addBook({ title: 'Long', pages: await proseBook('Long', 4), processed: [0, 1, 2, 3] });
    const controller = new AbortController();
    const cancelling = async (file: File) => {
      const pdf = await openPdf(file);
      const getPage = pdf.document.getPage.bind(pdf.document);
      vi.spyOn(pdf.document, 'getPage').mockImplementation(async (number: number) => {
        if (number === 2) controller.abort();
        return getPage(number);
      });
      return pdf;
    };
    await expect(loadPdfResearchSources(store, { documentIds: [book.documentId], openPdf: cancelling, signal: controller.signal })).rejects.toMatchObject({
      name: 'AbortError',
      message: '原文對照已取消。',
    });
    expect(closed).toBe(1);
  });

  it('closes a PDF that finished opening after the cancellation', async () => {
    const book = await addBook({ title: 'Late', pages: await proseBook('Late'), processed: [0] });
    const controller = new AbortController();
    const late = async (file: File) => {
      const pdf = await openPdf(file);
      controller.abort();
      return pdf;
    };
    await expect(loadPdfResearchSources(store, { documentIds: [book.documentId], openPdf: late, signal: controller.signal })).rejects.toMatchObject({ name: 'AbortError' });
    expect(closed).toBe(1);
  });
});
