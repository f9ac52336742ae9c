import { performance } from 'node:perf_hooks';
import { deriveDocumentId } from '../web/store';
import { extractPageFigures } from '../web/pdf/figures/extractPageFigures';
import type { OperatorList, PaintedPage } from '../web/pdf/figures/paintedBoxes';
import { pageParagraphs } from '../web/pdf/figures/pageFigureImages';
import type { LocalPdf } from '../web/pdf/open/openLocalPdf';
import { openPdfBytes } from '../web/pdf/testing/nodePdf';
import { buildPaintedPdf, filledRect, type PaintedPageSpec } from '../web/pdf/testing/paintedPdfs';
import { buildPdf } from '../web/pdf/testing/pdfFixtures';
import { book } from './pdfAnalysisBench';

interface PageTiming {
  pageIndex: number;
  operatorList: number;
  detection: number;
  figures: number;
}

/** Times each page: pdf.js building its operator list, then detection over that list. */
async function timePages(pdf: LocalPdf, documentId: string): Promise<PageTiming[]> {
  const timings: PageTiming[] = [];
  for (let pageIndex = 0; pageIndex < pdf.document.numPages; pageIndex += 1) {
    const page = await pdf.document.getPage(pageIndex + 1);
    const paragraphs = await pageParagraphs(page, documentId, pageIndex);
    let started = performance.now();
    const list = await page.getOperatorList();
    const operatorList = performance.now() - started;
    const cached: PaintedPage = {
      getViewport: (options) => page.getViewport(options),
      getOperatorList: async (): Promise<OperatorList> => list,
    };
    started = performance.now();
    const figures = await extractPageFigures(cached, pageIndex, paragraphs);
    timings.push({ pageIndex, operatorList, detection: performance.now() - started, figures: figures.length });
  }
  return timings;
}

/** Pages that paint a lot: a scatter of small marks, a dense grid of separate cells, a bar chart. */
function stressPages(): Record<string, PaintedPageSpec> {
  // Marks of 6.4 × 4 points: just large enough to count. At a pitch of 8 they touch (one
  // figure); at 19 × 21 points they stay apart, the most clusters an A4 page can hold.
  const marks = (count: number, columns: number, pitchX: number, pitchY: number) => () =>
    Array.from(
      { length: count },
      (_, i) => `${12 + (i % columns) * pitchX} ${12 + Math.floor(i / columns) * pitchY} 6.4 4 re f`,
    ).join('\n');
  return {
    'scatter, 5,000 touching marks': { paint: [marks(5000, 70, 8, 8)] },
    'grid, 1,140 separate marks': { paint: [marks(1140, 30, 19, 21)] },
    'bar chart, 40 bars on a panel': {
      paint: [filledRect(60, 100, 470, 300, 0.95), ...Array.from({ length: 40 }, (_, i) => filledRect(70 + i * 11.5, 380 - i * 6, 8, i * 6 + 10))],
      texts: [{ text: 'Figure 1. Admissions by week', x: 60, y: 420, size: 9 }],
    },
  };
}

const ms = (value: number) => `${value.toFixed(2).padStart(8)} ms`;

export async function runFigureDetectionBench(pageCount: number): Promise<void> {
  const documentId = deriveDocumentId('figure bench book');
  const bookPdf = await openPdfBytes(await buildPdf({ pages: await book(pageCount) }));
  let timings: PageTiming[];
  try {
    timings = await timePages(bookPdf, documentId);
  } finally {
    await bookPdf.close();
  }
  const total = (key: 'operatorList' | 'detection') => timings.reduce((sum, t) => sum + t[key], 0);
  const worst = timings.reduce((a, b) => (b.detection + b.operatorList > a.detection + a.operatorList ? b : a));
  const slowestDetection = timings.reduce((a, b) => (b.detection > a.detection ? b : a));
  console.log(`${pageCount} pages, ${timings.reduce((sum, t) => sum + t.figures, 0)} figures found`);
  console.log(`operator list (pdf.js)   ${ms(total('operatorList') / pageCount)} per page`);
  console.log(`detection                ${ms(total('detection') / pageCount)} per page`);
  console.log(
    `worst page               ${ms(worst.operatorList + worst.detection)} (page ${worst.pageIndex + 1}: ` +
      `${worst.operatorList.toFixed(2)} ms operator list, ${worst.detection.toFixed(2)} ms detection)`,
  );
  console.log(`slowest detection        ${ms(slowestDetection.detection)} (page ${slowestDetection.pageIndex + 1})`);

  const stress = stressPages();
  const stressPdf = await openPdfBytes(await buildPaintedPdf(Object.values(stress)));
  try {
    const stressTimings = await timePages(stressPdf, documentId);
    Object.keys(stress).forEach((name, index) => {
      const t = stressTimings[index];
      console.log(`stress: ${name.padEnd(30)} ${ms(t.operatorList)} operator list, ${ms(t.detection)} detection, ${t.figures} figure(s)`);
    });
  } finally {
    await stressPdf.close();
  }
}
