import { performance } from 'node:perf_hooks';
import { deriveDocumentId, type ContentBlock } from '../web/store';
import {
  extractPageContentBlocks,
  groupBlocksIntoParagraphs,
  pageTextLines,
  triagePageBlocks,
  type TextPage,
} from '../web/pdf';
import type { LocalPdf } from '../web/pdf/open/openLocalPdf';
import { openPdfBytes } from '../web/pdf/testing/nodePdf';
import {
  chapterPages,
  Flow,
  PROSE,
  referencesPage,
  shellCommandPage,
  tablePage,
  twoColumnPage,
} from '../web/pdf/testing/pageFixtures';
import { buildPdf, type PageSpec } from '../web/pdf/testing/pdfFixtures';

/** A page of running text under a running head, with a folio: most pages of a book. */
async function bodyPage(index: number): Promise<PageSpec> {
  const flow = new Flow(70);
  for (let i = 0; i < 12; i += 1) await flow.paragraph(PROSE[(index + i) % PROSE.length], { indent: i === 0 ? 0 : 15 });
  flow.texts.push({ text: 'FOUNDATIONS OF CARDIOLOGY', x: 220, y: 36, size: 8 }, { text: String(index + 1), x: 290, y: 812, size: 8 });
  return { texts: flow.texts };
}

export async function book(pageCount: number): Promise<PageSpec[]> {
  const pages: PageSpec[] = [];
  while (pages.length < pageCount) {
    const slot = pages.length % 20;
    if (slot === 0) pages.push(...(await chapterPages()));
    else if (slot === 7) pages.push(await tablePage());
    else if (slot === 11) pages.push(await twoColumnPage());
    else if (slot === 15) pages.push(await shellCommandPage());
    else if (slot === 19) pages.push(await referencesPage());
    else pages.push(await bodyPage(pages.length));
  }
  return pages.slice(0, pageCount);
}

interface Timings {
  pdfjs: number;
  lines: number;
  blocks: number;
  paragraphs: number;
  triage: number;
}

const PASSES = 3;

function cachedPage(page: TextPage, content: Awaited<ReturnType<TextPage['getTextContent']>>): TextPage {
  return { getViewport: (options) => page.getViewport(options), getTextContent: async () => content };
}

/** One pass over the book: pdf.js's extraction and each step of the analysis, page by page. */
async function timePass(pdf: LocalPdf, documentId: string, pageCount: number): Promise<Timings & { lineCount: number }> {
  const totals = { pdfjs: 0, lines: 0, blocks: 0, paragraphs: 0, triage: 0, lineCount: 0 };
  const pageBlocks: ContentBlock[][] = [];
  for (let index = 0; index < pageCount; index += 1) {
    const page = await pdf.document.getPage(index + 1);
    let started = performance.now();
    const content = await page.getTextContent();
    totals.pdfjs += performance.now() - started;
    // A fresh page object per step, so that no step finds the text another one read.
    started = performance.now();
    totals.lineCount += (await pageTextLines(cachedPage(page, content))).length;
    totals.lines += performance.now() - started;

    started = performance.now();
    pageBlocks.push(await extractPageContentBlocks(cachedPage(page, content), documentId, index));
    totals.blocks += performance.now() - started;
  }
  for (let index = 0; index < pageCount; index += 1) {
    let started = performance.now();
    const neighbours = [...pageBlocks[index], ...(pageBlocks[index + 1] ?? [])];
    const paragraphs = groupBlocksIntoParagraphs(neighbours, index);
    totals.paragraphs += performance.now() - started;
    started = performance.now();
    triagePageBlocks(paragraphs);
    totals.triage += performance.now() - started;
  }
  return totals;
}

export async function runPdfAnalysisBench(pageCount: number): Promise<void> {
  const bytes = await buildPdf({ pages: await book(pageCount) });
  const pdf = await openPdfBytes(bytes);
  const documentId = deriveDocumentId('bench book');
  const passes: Array<Timings & { lineCount: number }> = [];
  try {
    for (let pass = 0; pass < PASSES; pass += 1) passes.push(await timePass(pdf, documentId, pageCount));
  } finally {
    await pdf.close();
  }
  const fastest = (key: keyof Timings) => Math.min(...passes.map((pass) => pass[key]));
  const perPage = (ms: number) => `${((ms / pageCount) * 1000).toFixed(0).padStart(7)} µs`;
  // Blocks include their lines; the analysis is blocks + paragraphs + triage.
  const analysis = Math.min(...passes.map((pass) => pass.blocks + pass.paragraphs + pass.triage));
  console.log(`${pageCount} pages, ${passes[0].lineCount} lines, ${(bytes.length / 1024).toFixed(0)} KiB, fastest of ${PASSES} passes`);
  console.log(`pdf.js text extraction   ${perPage(fastest('pdfjs'))} per page`);
  console.log(`  lines                  ${perPage(fastest('lines'))} per page`);
  console.log(`  blocks (with lines)    ${perPage(fastest('blocks'))} per page`);
  console.log(`  paragraphs             ${perPage(fastest('paragraphs'))} per page`);
  console.log(`  triage                 ${perPage(fastest('triage'))} per page`);
  console.log(`analysis                 ${perPage(analysis)} per page`);
  console.log(`analysis / extraction    ${(analysis / fastest('pdfjs')).toFixed(2)} (goal: at most 0.25)`);
}
