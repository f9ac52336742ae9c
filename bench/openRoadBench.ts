import { performance } from 'node:perf_hooks';
import { deriveDocumentId, type ContentBlock } from '../web/store';
import type { PDFWorker } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { extractPageContentBlocks } from '../web/pdf/lines/contentBlocks';
import { pageTextContent, readPagesInOrder } from '../web/pdf/lines/pageTextContent';
import { findNeighbourFigureLines, findPageFigureLines } from '../web/pdf/figures/pageFigureLines';
import { median } from '../web/pdf/lines/median';
import { assemblePage } from '../web/pdf/lines/pageAssembly';
import { groupBlocksIntoParagraphs, groupParagraphLines } from '../web/pdf/lines/paragraphs';
import { triagePageBlocks } from '../web/pdf/lines/pageTriage';
import { extractPrintedTocSections } from '../web/pdf/structure/contentsPageSections';
import { extractDocumentOutline } from '../web/pdf/structure/outlineSections';
import { openPdfBytes } from '../web/pdf/testing/nodePdf';
import { startPdfWorkerThread } from '../web/pdf/testing/pdfWorkerThread';
import { buildPaintedPdf, type PageGeometry } from '../web/pdf/testing/paintedPdfs';
import { buildPdf } from '../web/pdf/testing/pdfFixtures';
import { book } from './pdfAnalysisBench';

const ANALYSED_PAGES = 20;
/** The pages the opening pre-translation runs first: the page run reads these as it translates them. */
const OPENING_PAGES = 2;
/** Timed turns per file; a loaded machine needs many to show the floor. */
const RUNS = 15;

/** A one-page drawing: a mesh of short strokes (three operations each) under twelve labels. */
async function drawing(operations: number): Promise<Uint8Array> {
  const strokes = (page: PageGeometry) => {
    const parts: string[] = [];
    for (let i = 0; i < operations / 3; i += 1) {
      const x = 40 + ((i * 7) % (page.width - 80));
      const y = 60 + ((i * 13) % (page.height - 120));
      parts.push(`${x} ${y} m ${x + 4} ${y + 3} l S`);
    }
    return parts.join('\n');
  };
  const labels = Array.from({ length: 12 }, (_, i) => ({
    text: `DETAIL ${i + 1} NORTH WALL`,
    x: 60 + (i % 3) * 170,
    y: 100 + Math.floor(i / 3) * 180,
    size: 9,
  }));
  return buildPaintedPdf([{ texts: labels, paint: [strokes] }]);
}

/**
 * pdf.js alone: open the file and extract the text of the pages the road analyses, in page
 * order, each page's text asked for while the one before it is taken, as the road asks for it.
 */
async function pdfjsOpenAndExtract(bytes: Uint8Array, worker: PDFWorker): Promise<void> {
  const pdf = await openPdfBytes(bytes, { worker });
  try {
    const count = Math.min(ANALYSED_PAGES, pdf.document.numPages);
    await readPagesInOrder(pdf.document, 0, count - 1, (page) => pageTextContent(page));
  } finally {
    await pdf.close();
  }
}

/**
 * The road of opening a book: open, the outline, then (as the program does once the outline is
 * read) the printed contents read while the first 20 pages are walked (the book map). The walk
 * asks for the next page's text before it analyses a page, and analyses each page as soon as the
 * page after it has its line blocks: the page's paragraphs (over it and the next page) and its
 * triage. The opening pages the page run prepares first are also read as the page run reads them,
 * beside the walk as the opening preparation runs beside the book map: the page alone, its
 * figures and its neighbours' figures, its paragraphs over it and both neighbours outside them,
 * and their triage.
 */
async function openRoad(bytes: Uint8Array, worker: PDFWorker): Promise<void> {
  const pdf = await openPdfBytes(bytes, { worker });
  try {
    const documentId = deriveDocumentId('open road');
    const outline = await extractDocumentOutline(pdf.document, documentId).catch(() => []);
    const count = Math.min(ANALYSED_PAGES, pdf.document.numPages);
    const lines: ContentBlock[][] = [];
    const analysed: Array<Promise<void>> = [];
    const getPage = (index: number) => pdf.document.getPage(index + 1);
    /** The page run's reading of an opening page, figures and its neighbours' figures left out. */
    const readAsPageRun = async (index: number) => {
      const [earlier, previous, page, next] = [lines[index - 2] ?? [], lines[index - 1] ?? [], lines[index], lines[index + 1] ?? []];
      const alone = groupParagraphLines(page);
      const figures = await findPageFigureLines(() => getPage(index), index, page, alone.paragraphs);
      const neighbourFigureLines = await findNeighbourFigureLines([
        { page: () => getPage(index - 1), pageIndex: index - 1, lines: previous },
        { page: () => getPage(index + 1), pageIndex: index + 1, lines: next },
      ]);
      const figureLineIds = new Set([...figures.figureLineIds, ...neighbourFigureLines]);
      triagePageBlocks(assemblePage({ pageIndex: index, earlier, previous, lines: page, next, figureLineIds, alone }).paragraphs);
    };
    const analyse = async (index: number) => {
      triagePageBlocks(groupBlocksIntoParagraphs([...lines[index], ...(lines[index + 1] ?? [])], index));
      if (index < OPENING_PAGES) await readAsPageRun(index);
    };
    const startAnalysis = (index: number) => {
      const analysing = analyse(index);
      // Its failure is reported once the walk is over.
      analysing.catch(() => undefined);
      analysed.push(analysing);
    };
    await Promise.all([
      outline.length > 0 ? [] : extractPrintedTocSections(pdf.document, documentId).catch(() => []),
      readPagesInOrder(pdf.document, 0, count - 1, async (page, index) => {
        lines[index] = await extractPageContentBlocks(page, documentId, index);
        if (index > 0) startAnalysis(index - 1);
      }),
    ]);
    startAnalysis(count - 1);
    await Promise.all(analysed);
  } finally {
    await pdf.close();
  }
}

async function timed(run: () => Promise<void>): Promise<number> {
  const started = performance.now();
  await run();
  return performance.now() - started;
}

interface Turns {
  pdfjs: number[];
  road: number[];
}

/**
 * Both runs in turns, after an untimed warm-up turn that compiles both, so that a busy machine
 * weighs on both alike.
 */
async function timeInTurns(pdfjs: () => Promise<void>, road: () => Promise<void>): Promise<Turns> {
  await pdfjs();
  await road();
  const turns: Turns = { pdfjs: [], road: [] };
  for (let i = 0; i < RUNS; i += 1) {
    turns.pdfjs.push(await timed(pdfjs));
    turns.road.push(await timed(road));
  }
  return turns;
}

/** Times one file's road beside pdf.js alone and prints the fastest of each and the median by turn. */
async function timeFile(name: string, bytes: Uint8Array, worker: PDFWorker): Promise<void> {
  const turns = await timeInTurns(
    () => pdfjsOpenAndExtract(bytes, worker),
    () => openRoad(bytes, worker),
  );
  const pdfjs = Math.min(...turns.pdfjs);
  const road = Math.min(...turns.road);
  const turnRatio = median(turns.road.map((time, i) => time / turns.pdfjs[i]));
  console.log(
    `  ${name.padEnd(38)} pdf.js ${pdfjs.toFixed(0).padStart(6)} ms  road ${road.toFixed(0).padStart(6)} ms  ratio ${(road / pdfjs).toFixed(2)}, median by turn ${turnRatio.toFixed(2)} (goal: at most 1.30)`,
  );
}

/**
 * Prints the whole open road beside pdf.js's own open and extraction, for a book and a drawing:
 * the fastest of each, and the median of the ratios turn by turn (steadier on a loaded machine).
 * pdf.js parses in its worker on a thread of its own, as in the web view, so that the road's
 * analysis on this thread goes on while the worker extracts the next page.
 */
export async function runOpenRoadBench(): Promise<void> {
  const files: Array<[string, Uint8Array]> = [
    ['book (first 20 pages)', await buildPdf({ pages: await book(60) })],
    ['drawing (1 page, 380,000 operations)', await drawing(380_000)],
  ];
  console.log(`\nopen road (open, structure, analysis of the first 20 pages, the page run's reading of the opening pages), fastest of ${RUNS}`);
  const thread = startPdfWorkerThread();
  try {
    for (const [name, bytes] of files) await timeFile(name, bytes, thread.worker);
  } finally {
    await thread.close();
  }
}
