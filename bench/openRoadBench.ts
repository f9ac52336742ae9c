import { performance } from 'node:perf_hooks';
import { machineLoad } from './machineLoad.mjs';
import { loadStoredSettings } from '../web/app/readerSettings';
import { deriveDocumentId } from '../web/store';
import type { PDFWorker } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { pageTextContent, readPagesInOrder } from '../web/pdf/lines/pageTextContent';
import { median } from '../web/pdf/lines/median';
import { triagePageBlocks } from '../web/pdf/lines/pageTriage';
import { extractPrintedTocSections } from '../web/pdf/structure/contentsPageSections';
import { extractDocumentOutline } from '../web/pdf/structure/outlineSections';
import { openPdfBytes } from '../web/pdf/testing/nodePdf';
import { startPdfWorkerThread } from '../web/pdf/testing/pdfWorkerThread';
import { buildPaintedPdf, type PageGeometry } from '../web/pdf/testing/paintedPdfs';
import { buildPdf } from '../web/pdf/testing/pdfFixtures';
import { buildBookMap } from '../web/translation/bookMap/bookMapBuilder';
import { analysePage } from '../web/translation/pageRun/expandPage';
import { clearPageBlockCache } from '../web/translation/pageRun/pageBlocks';
import { pageRunLabel } from '../web/translation/pageRun/pageRunner';
import { book } from './pdfAnalysisBench';

const ANALYSED_PAGES = 20;
/** The pages the opening pre-translation runs first: the page run reads these as it translates them. */
const OPENING_PAGES = 2;
/**
 * Untimed turns per file before the timed ones. The figure is the road as a reader's program runs
 * it once warmed up: on a loaded machine V8 goes on optimising the road's analysis (and pdf.js's
 * code on both sides) for some 40 turns, counted with --trace-opt, and a turn that compiles in the
 * background pays for it in the wall time of the turn.
 */
const WARM_UP_TURNS = 40;
/**
 * Timed turns per file. The goal is judged on the median of the turns' own ratios (road over
 * pdf.js alone, timed one right after the other): a busy machine slows both of a turn alike,
 * where the fastest of each, taken from different turns, depends on which turns it spared.
 */
const TURNS = 60;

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
 * The road of opening a book as the program runs it: open, the outline, then (as the program does
 * once the outline is read) the printed contents where there is no outline, the book map over the
 * first 20 pages (each page's line blocks, its paragraphs and its fold into the map, the next
 * page's text asked for meanwhile; its pauses, which wait and do no work, left out), and beside it
 * the opening preparation's reading of its first pages, one after another as the page run reads a
 * page: its blocks and its neighbours', its figures and theirs, its paragraphs, and its triage.
 */
async function openRoad(bytes: Uint8Array, worker: PDFWorker): Promise<void> {
  const pdf = await openPdfBytes(bytes, { worker });
  try {
    // The program empties the page run's blocks whenever a book is opened.
    clearPageBlockCache();
    const documentId = deriveDocumentId('open road');
    const outline = await extractDocumentOutline(pdf.document, documentId).catch(() => []);
    const count = Math.min(ANALYSED_PAGES, pdf.document.numPages);
    const { signal } = new AbortController();
    const settings = loadStoredSettings();
    const prepareOpeningPages = async () => {
      for (let pageIndex = 0; pageIndex < Math.min(OPENING_PAGES, count); pageIndex += 1) {
        const label = pageRunLabel('open road', pageIndex);
        const { paragraphs, hasFigure } = await analysePage({ document: pdf.document, documentId, pageIndex, label, signal }, settings);
        triagePageBlocks(paragraphs, { hasFigure });
      }
    };
    await Promise.all([
      outline.length > 0 ? [] : extractPrintedTocSections(pdf.document, documentId).catch(() => []),
      buildBookMap({
        document: pdf.document,
        documentId,
        pageCount: count,
        sections: outline,
        currentPage: 0,
        store: undefined,
        signal,
        onMap: () => undefined,
        sleep: () => Promise.resolve(),
      }),
      prepareOpeningPages(),
    ]);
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
 * Both runs in turns, after the untimed warm-up turns, so that a busy machine weighs on both
 * alike; every other turn runs the road first, so that neither always runs in the wake of the
 * other. Every timed turn counts.
 */
async function timeInTurns(pdfjs: () => Promise<void>, road: () => Promise<void>): Promise<Turns> {
  for (let i = 0; i < WARM_UP_TURNS; i += 1) {
    await pdfjs();
    await road();
  }
  const turns: Turns = { pdfjs: [], road: [] };
  for (let i = 0; i < TURNS; i += 1) {
    if (i % 2 === 0) {
      turns.pdfjs.push(await timed(pdfjs));
      turns.road.push(await timed(road));
    } else {
      turns.road.push(await timed(road));
      turns.pdfjs.push(await timed(pdfjs));
    }
  }
  return turns;
}

/** The value a `share` of the sorted values lie at or below (the nearest rank). */
function quantile(values: readonly number[], share: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.max(0, Math.ceil(share * sorted.length) - 1))];
}

/**
 * Times one file's road beside pdf.js alone: the median of the turns' ratios with the middle half
 * of them (their spread on this machine at this load), and the fastest of each beside it.
 */
async function timeFile(name: string, bytes: Uint8Array, worker: PDFWorker): Promise<void> {
  const turns = await timeInTurns(
    () => pdfjsOpenAndExtract(bytes, worker),
    () => openRoad(bytes, worker),
  );
  const pdfjs = Math.min(...turns.pdfjs);
  const road = Math.min(...turns.road);
  const ratios = turns.road.map((time, i) => time / turns.pdfjs[i]);
  const spread = `middle half ${quantile(ratios, 0.25).toFixed(2)}–${quantile(ratios, 0.75).toFixed(2)}`;
  console.log(
    `  ${name.padEnd(38)} median by turn ${median(ratios).toFixed(2)} (goal: at most 1.30), ${spread}; fastest: pdf.js ${pdfjs.toFixed(0).padStart(4)} ms, road ${road.toFixed(0).padStart(4)} ms, ratio ${(road / pdfjs).toFixed(2)}`,
  );
}

/**
 * Prints the whole open road beside pdf.js's own open and extraction, for a book and a drawing:
 * the median of the ratios turn by turn, which the goal is judged on, and the fastest of each.
 * pdf.js parses in its worker on a thread of its own, as in the web view, so that the road's
 * analysis on this thread goes on while the worker extracts the next page.
 */
export async function runOpenRoadBench(): Promise<void> {
  const files: Array<[string, Uint8Array]> = [
    ['book (first 20 pages)', await buildPdf({ pages: await book(60) })],
    ['drawing (1 page, 380,000 operations)', await drawing(380_000)],
  ];
  console.log(
    `\nopen road (open, structure, the book map over the first 20 pages, the page run's reading of the opening pages), ${TURNS} turns after ${WARM_UP_TURNS} untimed ones, ${machineLoad()}`,
  );
  const thread = startPdfWorkerThread();
  try {
    for (const [name, bytes] of files) await timeFile(name, bytes, thread.worker);
  } finally {
    await thread.close();
  }
}
