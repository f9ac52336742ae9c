import { performance } from 'node:perf_hooks';
import { median } from '../web/pdf/lines/median';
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

const STEPS = ['pdfjs', 'lines', 'blocks', 'paragraphs', 'triage'] as const;
type Step = (typeof STEPS)[number];

/** Time spent in a step: CPU time on this thread and wall time, in milliseconds. */
interface Spent {
  cpu: number;
  wall: number;
}

type Timings = Record<Step, Spent>;

/**
 * Passes over the book. The analysis runs on this thread and so does pdf.js here, with no worker:
 * this thread's CPU time counts the work each does, where wall time also counts whatever a busy
 * machine's scheduler takes from the thread, so the goal is judged on CPU time. The kernel counts
 * a thread's CPU time in steps of its clock tick (a few milliseconds), so each step is timed over
 * the whole book at once rather than page by page. The goal is judged on the median over the passes
 * of each pass's own ratio, its two figures taken a moment apart, after an untimed pass that warms
 * up the code.
 */
const PASSES = 7;

/** Runs `work` and adds the CPU time it took on this thread, and its wall time, to `spent`. */
async function timeStep<T>(spent: Spent, work: () => Promise<T>): Promise<T> {
  const wall = performance.now();
  const cpu = process.threadCpuUsage();
  const result = await work();
  const used = process.threadCpuUsage(cpu);
  spent.cpu += (used.user + used.system) / 1000;
  spent.wall += performance.now() - wall;
  return result;
}

function cachedPage(page: TextPage, content: Awaited<ReturnType<TextPage['getTextContent']>>): TextPage {
  return { getViewport: (options) => page.getViewport(options), getTextContent: async () => content };
}

/** One pass over the book: pdf.js's extraction of every page, then each step of the analysis over every page. */
async function timePass(pdf: LocalPdf, documentId: string, pageCount: number): Promise<Timings & { lineCount: number }> {
  const totals = Object.fromEntries(STEPS.map((step) => [step, { cpu: 0, wall: 0 }])) as Timings;
  const pages: TextPage[] = [];
  for (let index = 0; index < pageCount; index += 1) pages.push(await pdf.document.getPage(index + 1));
  const contents = await timeStep(totals.pdfjs, async () => {
    const read: Array<Awaited<ReturnType<TextPage['getTextContent']>>> = [];
    for (const page of pages) read.push(await page.getTextContent());
    return read;
  });
  // A fresh page object per step, so that no step finds the text another one read.
  const lineCount = await timeStep(totals.lines, async () => {
    let count = 0;
    for (const [index, page] of pages.entries()) count += (await pageTextLines(cachedPage(page, contents[index]))).length;
    return count;
  });
  const pageBlocks = await timeStep(totals.blocks, async () => {
    const blocks: ContentBlock[][] = [];
    for (const [index, page] of pages.entries()) blocks.push(await extractPageContentBlocks(cachedPage(page, contents[index]), documentId, index));
    return blocks;
  });
  const paragraphs = await timeStep(totals.paragraphs, async () =>
    pageBlocks.map((blocks, index) => groupBlocksIntoParagraphs([...blocks, ...(pageBlocks[index + 1] ?? [])], index)),
  );
  await timeStep(totals.triage, async () => paragraphs.forEach((page) => triagePageBlocks(page)));
  return { ...totals, lineCount };
}

export async function runPdfAnalysisBench(pageCount: number): Promise<void> {
  const bytes = await buildPdf({ pages: await book(pageCount) });
  const pdf = await openPdfBytes(bytes);
  const documentId = deriveDocumentId('bench book');
  const passes: Array<Timings & { lineCount: number }> = [];
  try {
    await timePass(pdf, documentId, pageCount);
    for (let pass = 0; pass < PASSES; pass += 1) passes.push(await timePass(pdf, documentId, pageCount));
  } finally {
    await pdf.close();
  }
  type Clock = keyof Spent;
  // Blocks include their lines; the analysis is blocks + paragraphs + triage.
  const analysis = (pass: Timings, clock: Clock) => pass.blocks[clock] + pass.paragraphs[clock] + pass.triage[clock];
  const perPage = (ms: number) => `${((ms / pageCount) * 1000).toFixed(0).padStart(7)} µs`;
  const row = (label: string, time: (pass: Timings, clock: Clock) => number) =>
    console.log(`${label.padEnd(24)} ${perPage(median(passes.map((pass) => time(pass, 'cpu'))))} ${perPage(median(passes.map((pass) => time(pass, 'wall'))))}   per page`);
  const ratio = (clock: Clock) => median(passes.map((pass) => analysis(pass, clock) / pass.pdfjs[clock])).toFixed(2);
  console.log(`${pageCount} pages, ${passes[0].lineCount} lines, ${(bytes.length / 1024).toFixed(0)} KiB, median of ${PASSES} passes`);
  console.log(`${''.padEnd(24)} ${'CPU time'.padStart(10)} ${'wall time'.padStart(10)}`);
  for (const [label, step] of [
    ['pdf.js text extraction', 'pdfjs'],
    ['  lines', 'lines'],
    ['  blocks (with lines)', 'blocks'],
    ['  paragraphs', 'paragraphs'],
    ['  triage', 'triage'],
  ] as const) {
    row(label, (pass, clock) => pass[step][clock]);
  }
  row('analysis', analysis);
  console.log(`analysis / extraction    ${ratio('cpu')} on CPU time (goal: at most 0.25); ${ratio('wall')} on wall time`);
}
