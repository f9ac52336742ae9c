// A small book for page-run tests: a prose page whose last paragraph runs over to a page with a
// chart and its caption, a references page, a scanned page, a closing prose page and a page that
// holds only a chart and its caption.
import { Flow, PROSE, referencesPage } from '../../pdf/testing/pageFixtures';
import { buildPaintedPdf, filledRect, imageAt, strokedLine, type PaintedPageSpec } from '../../pdf/testing/paintedPdfs';
import type { TextSpec } from '../../pdf/testing/pdfFixtures';

export const PROSE_PAGE = 0;
export const FIGURE = 1;
export const REFERENCES = 2;
export const SCANNED = 3;
export const LAST_PROSE = 4;
export const FIGURE_ONLY = 5;

/** Stored order: "C++" and "Cell" around ten terms that do not occur, so that only occurring ones are chosen first. */
export const TERMS: ReadonlyArray<readonly [string, string]> = [
  ['C++', 'C++語言'],
  ...Array.from({ length: 10 }, (_, n) => [`Absent term ${n}`, `缺席術語${n}`] as const),
  ['Cell', '細胞'],
];

async function prosePage(): Promise<PaintedPageSpec> {
  const flow = new Flow(90);
  flow.line('Chapter 3').gap(10);
  await flow.paragraph(PROSE[0]);
  await flow.paragraph(
    'Cellular models of the heart are now written in C++ by most groups, and they let a student watch each chamber fill and empty in turn while the valves open and close.',
  );
  await flow.paragraph(PROSE[1]);
  flow.y = 710;
  flow.lines([
    'Every beat of the heart pushes about seventy millilitres of blood into the aorta, and the',
    'clinician who listens closely can judge much about the state of the valves and the treat-',
  ]);
  return { texts: flow.texts };
}

const chartPaint = () => [
  filledRect(100, 200, 300, 200, 0.95),
  strokedLine(120, 210, 120, 380),
  strokedLine(110, 380, 390, 380),
  ...[0, 1, 2, 3, 4].map((i) => filledRect(130 + i * 55, 380 - (i + 2) * 22, 35, (i + 2) * 22)),
];

const chartLabels: TextSpec[] = [
  { text: '40', x: 104, y: 240, size: 7 },
  { text: '20', x: 104, y: 320, size: 7 },
  { text: 'Jan Feb Mar Apr May', x: 160, y: 395, size: 7 },
];

function figurePage(): PaintedPageSpec {
  const texts: TextSpec[] = [
    { text: 'ment that the patient needs from the rhythm alone, long before any test has been ordered', x: 60, y: 70 },
    { text: 'or any image has been taken of the chest.', x: 60, y: 82 },
    { text: PROSE[2].slice(0, 90), x: 60, y: 120 },
    { text: PROSE[2].slice(90), x: 60, y: 132 },
    ...chartLabels,
    { text: 'Figure 1. Monthly admissions by ward', x: 100, y: 420, size: 9 },
    { text: PROSE[3].slice(0, 90), x: 60, y: 470 },
    { text: PROSE[3].slice(90), x: 60, y: 482 },
  ];
  return { paint: chartPaint(), texts };
}

export async function analysisPdfPages(): Promise<Uint8Array> {
  const closing = new Flow(90);
  await closing.paragraph(PROSE[3]);
  await closing.paragraph(PROSE[0]);
  return buildPaintedPdf([
    await prosePage(),
    figurePage(),
    { texts: (await referencesPage()).texts },
    { images: { Scan: { width: 30, height: 40 } }, paint: [imageAt('Scan', 0, 0, 595, 842)] },
    { texts: closing.texts },
    { paint: chartPaint(), texts: [...chartLabels, { text: 'Figure 2. Admissions by season', x: 100, y: 420, size: 9 }] },
  ]);
}

/** A recognition answer for the scanned page whose lines read as a page of prose. */
export function recognisedScanAnswer(): string {
  return JSON.stringify({
    pageIndex: SCANNED,
    lines: [0.1, 0.14, 0.18].map((y, n) => ({
      text: `Recognised line ${n} of a scanned chapter that tells the reader, at some length and with care, how the heart moves blood through the whole body.`,
      rect: { x: 0.1, y, width: 0.8, height: 0.03 },
    })),
  });
}

/** The sentence that runs on from the foot of the first page of `figureAtTopPdf` to below the chart at the top of the second. */
export const RUN_ON_BELOW_FIGURE = 'clinician who listens closely can judge much about the state of the valves and the treat-';

/**
 * Two pages: the first ends mid-sentence at its foot; the second opens with a chart whose labels
 * are set small, and the sentence runs on below it.
 */
export async function figureAtTopPdf(): Promise<Uint8Array> {
  const flow = new Flow(90);
  flow.line('Chapter 4').gap(10);
  await flow.paragraph(PROSE[0]);
  flow.y = 722;
  flow.lines(['Every beat of the heart pushes about seventy millilitres of blood into the aorta, and the']);
  const chart = [
    filledRect(100, 60, 300, 200, 0.95),
    strokedLine(120, 70, 120, 240),
    strokedLine(110, 240, 390, 240),
    ...[0, 1, 2, 3, 4].map((i) => filledRect(130 + i * 55, 240 - (i + 2) * 22, 35, (i + 2) * 22)),
  ];
  const labels: TextSpec[] = [
    { text: '40', x: 104, y: 100, size: 7 },
    { text: '20', x: 104, y: 180, size: 7 },
    { text: 'Jan Feb Mar Apr May', x: 160, y: 255, size: 7 },
  ];
  const texts: TextSpec[] = [
    ...labels,
    { text: RUN_ON_BELOW_FIGURE, x: 60, y: 300 },
    { text: 'ment that the patient needs from the rhythm alone, long before any test has been ordered', x: 60, y: 312 },
    { text: 'or any image has been taken of the chest.', x: 60, y: 324 },
    { text: PROSE[2].slice(0, 90), x: 60, y: 350 },
    { text: PROSE[2].slice(90), x: 60, y: 362 },
  ];
  return buildPaintedPdf([{ texts: flow.texts }, { paint: chart, texts }]);
}
