import { readFileSync } from 'node:fs';
import { getDocument, type PDFDocumentProxy } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import {
  extractDocumentOutline,
  extractPageContentBlocks,
  extractPageFigures,
  pageParagraphs,
} from '../../pdf';
import { deriveDocumentId, hashBlob } from '../../store';
import { chapterLevelSections } from '../../translation';
import {
  fetchSampleBook,
  SAMPLE_BOOK_CONTENT_HASH,
  SAMPLE_BOOK_DISPLAY_TITLE,
  SAMPLE_BOOK_FILE_NAME,
  SAMPLE_BOOK_PATH,
  SAMPLE_BOOK_PREVIEW_PATH,
  SampleBookRequestError,
} from './sampleBook';

const publicFile = (servedPath: string) => readFileSync(new URL(`../../public${servedPath}`, import.meta.url));
const sampleBytes = publicFile(SAMPLE_BOOK_PATH);

describe('the committed sample book', () => {
  let pdf: PDFDocumentProxy;

  beforeAll(async () => {
    pdf = await getDocument({ data: new Uint8Array(sampleBytes) }).promise;
  });
  afterAll(async () => {
    await pdf?.loadingTask.destroy();
  });

  it('has the content hash the app recognises it by', async () => {
    expect(await hashBlob(new Blob([sampleBytes]))).toBe(SAMPLE_BOOK_CONTENT_HASH);
  });

  it('opens in pdf.js with about 30 pages and the display title', async () => {
    expect(pdf.numPages).toBeGreaterThanOrEqual(28);
    expect(pdf.numPages).toBeLessThanOrEqual(32);
    const { info } = (await pdf.getMetadata()) as { info: { Title?: string } };
    expect(info.Title).toBe(SAMPLE_BOOK_DISPLAY_TITLE);
  });

  it('has an outline of chapter-level sections, the first starting on page 0', async () => {
    const roots = (await pdf.getOutline()) ?? [];
    expect(roots.length).toBeGreaterThanOrEqual(3);
    const rootPages = await Promise.all(
      roots.map(async (root) => {
        const dest = typeof root.dest === 'string' ? await pdf.getDestination(root.dest) : root.dest;
        return pdf.getPageIndex(dest![0] as { num: number; gen: number });
      }),
    );
    expect(roots[0].title).toBe('1 Introduction to Psychology');
    expect(rootPages[0]).toBe(0);
    expect(rootPages).toEqual([...rootPages].sort((a, b) => a - b));
    // No single section holds (nearly) the whole book, so the top level is the useful layer.
    const lengths = rootPages.map((start, i) => (rootPages[i + 1] ?? pdf.numPages) - start);
    expect(Math.max(...lengths) / pdf.numPages).toBeLessThan(0.8);
  });

  it('is read by the PDF analysis as one chapter from page 0 to its end, its numbered sections and end-of-chapter material under it', async () => {
    const sections = await extractDocumentOutline(pdf, deriveDocumentId(SAMPLE_BOOK_CONTENT_HASH));
    const chapters = chapterLevelSections(sections);
    expect(chapters.map((section) => [section.title, section.pageStart, section.pageEnd])).toEqual([
      ['1 Introduction to Psychology', 0, pdf.numPages - 1],
    ]);
    expect(sections.filter((section) => section.depth === 1).map((section) => section.title)).toEqual([
      '1.1 What Is Psychology?',
      '1.2 History of Psychology',
      '1.3 Contemporary Psychology',
      '1.4 Careers in Psychology',
      'Key Terms',
      'Summary',
      'Review Questions',
      'Critical Thinking Questions',
      'Personal Application Questions',
    ]);
    expect(sections.find((section) => section.title === '1.1 What Is Psychology?')).toMatchObject({ pageStart: 1, pageEnd: 2 });
    expect(sections.find((section) => section.title === 'Why Study Psychology?')).toMatchObject({ depth: 2, pageStart: 2 });
  });

  it.each([
    [1, '1.1 What Is Psychology?'],
    [2, 'Why Study Psychology?'],
  ])('page %i begins with "%s"', async (pageIndex, opening) => {
    const page = await pdf.getPage(pageIndex + 1);
    const { items } = await page.getTextContent();
    const text = items.map((item) => ('str' in item ? item.str : '')).join('');
    expect(text.startsWith(opening)).toBe(true);
  });

  // The chapter's 18 images, each printed above its numbered caption.
  const captionedFigures: Array<[number, string]> = [
    [0, 'Figure 1.1'],
    [4, 'Figure 1.2'],
    [5, 'Figure 1.3'],
    [5, 'Figure 1.4'],
    [7, 'Figure 1.5'],
    [8, 'Figure 1.6'],
    [9, 'Figure 1.7'],
    [9, 'Figure 1.8'],
    [10, 'Figure 1.9'],
    [14, 'Figure 1.10'],
    [15, 'Figure 1.11'],
    [17, 'Figure 1.12'],
    [18, 'Figure 1.13'],
    [19, 'Figure 1.14'],
    [20, 'Figure 1.15'],
    [21, 'Figure 1.16'],
    [22, 'Figure 1.17'],
    [23, 'Figure 1.18'],
  ];

  it.each([
    ['paragraphs, as the reading views pass them', pageParagraphs],
    ['lines, as the page run passes them', extractPageContentBlocks],
  ])('has every figure found with its caption on the %s', async (_blocks, blocksOf) => {
    const documentId = deriveDocumentId(SAMPLE_BOOK_CONTENT_HASH);
    const found: Array<[number, string]> = [];
    for (let pageIndex = 0; pageIndex < pdf.numPages; pageIndex += 1) {
      const page = await pdf.getPage(pageIndex + 1);
      const figures = await extractPageFigures(page, pageIndex, await blocksOf(page, documentId, pageIndex));
      for (const figure of figures) {
        const label = figure.captionText?.match(/^Figure 1\.\d+/u)?.[0];
        if (label) found.push([pageIndex, label]);
      }
    }
    expect(found).toEqual(captionedFigures);
  });

  it('ships its preview image and its attribution note', () => {
    const preview = publicFile(SAMPLE_BOOK_PREVIEW_PATH);
    expect(preview.subarray(0, 4).toString('latin1')).toBe('RIFF');
    expect(preview.subarray(8, 12).toString('latin1')).toBe('WEBP');
    const attribution = publicFile('/samples/ATTRIBUTION.md').toString('utf8');
    expect(attribution).toContain('Rose M. Spielman, William J. Jenkins and Marilyn D. Lovett');
    expect(attribution).toContain('CC BY 4.0');
  });
});

describe('fetchSampleBook', () => {
  const pageUrl = 'quillmere://app/index.html?preview=sample';
  const entryPage = '<!doctype html><html><head><title>Quillmere</title></head><body><div id="root"></div></body></html>';

  it('fetches the sample from the page origin as a PDF file', async () => {
    const fetcher = vi.fn(async () => new Response(sampleBytes, { headers: { 'content-type': 'application/pdf' } }));
    const file = await fetchSampleBook({ pageUrl, fetcher });
    expect(fetcher).toHaveBeenCalledWith('quillmere://app/samples/openstax-psychology-ch1.pdf', expect.anything());
    expect(file.name).toBe(SAMPLE_BOOK_FILE_NAME);
    expect(file.type).toBe('application/pdf');
    expect(await hashBlob(file)).toBe(SAMPLE_BOOK_CONTENT_HASH);
  });

  it.each([
    ['a missing file', () => new Response('not found', { status: 404 }), 'sample book request failed: 404', 'sample-book-request-failed'],
    ['a server failure', () => new Response(null, { status: 503 }), 'sample book request failed: 503', 'sample-book-request-failed'],
    [
      'the entry page served for an unknown path',
      () => new Response(entryPage, { status: 200, headers: { 'content-type': 'text/html' } }),
      'sample book request failed: not a PDF',
      'sample-book-not-pdf',
    ],
  ])('fails on %s', async (_case, answer, message, code) => {
    const failure = fetchSampleBook({ pageUrl, fetcher: async () => answer() });
    await expect(failure).rejects.toThrow(SampleBookRequestError);
    await expect(failure).rejects.toMatchObject({ message, code });
  });
});
