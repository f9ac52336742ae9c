import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { deriveDocumentId } from '../../store';
import { openPdfBytes } from '../testing/nodePdf';
import { PROSE, Flow } from '../testing/pageFixtures';
import {
  buildPaintedPdf,
  filledRect,
  formAt,
  imageAt,
  inlineImageAt,
  strokedLine,
  type PageGeometry,
  type PaintedPageSpec,
} from '../testing/paintedPdfs';
import { A4, type TextSpec } from '../testing/pdfFixtures';
import type { LocalPdf } from '../open/openLocalPdf';
import { extractPageContentBlocks } from '../lines/contentBlocks';
import { extractPageFigures, needsFigureDetection } from './extractPageFigures';
import { pageHasPaintedImage } from './paintedBoxes';
import { pageParagraphs } from './pageFigureImages';
import { expectConsoleMessage } from '../../testing/expectedConsole';

const documentId = deriveDocumentId('figure pages');
const W = A4.width;
const H = A4.height;

/** A bar chart on a panel from (100, 200) to (400, 400), its axis labels inside and its caption below. */
function chartPage(): PaintedPageSpec {
  const bars = [0, 1, 2, 3, 4].map((i) => filledRect(130 + i * 55, 380 - (i + 2) * 22, 35, (i + 2) * 22));
  const texts: TextSpec[] = [
    { text: PROSE[0].slice(0, 90), x: 60, y: 120 },
    { text: PROSE[1].slice(0, 90), x: 60, y: 134 },
    { text: '40', x: 104, y: 240, size: 7 },
    { text: '20', x: 104, y: 320, size: 7 },
    { text: 'Jan Feb Mar Apr May', x: 160, y: 395, size: 7 },
    { text: 'Figure 1. Monthly admissions by ward', x: 100, y: 420, size: 9 },
    { text: PROSE[2].slice(0, 90), x: 60, y: 470 },
    { text: PROSE[3].slice(0, 90), x: 60, y: 484 },
  ];
  return {
    paint: [filledRect(100, 200, 300, 200, 0.95), strokedLine(120, 210, 120, 380), strokedLine(110, 380, 390, 380), ...bars],
    texts,
  };
}

/**
 * The chart page as a browser prints it: everything drawn inside a clip to the content area,
 * a path that is never painted.
 */
function clippedChartPage(): PaintedPageSpec {
  const chart = chartPage();
  const clip = (page: PageGeometry) => `q 36 36 ${page.width - 72} ${page.height - 72} re W n`;
  return { ...chart, paint: [clip, ...(chart.paint ?? []), () => 'Q'] };
}

/** Two panels of 180 × 170 points side by side, `gap` (a fraction of the page width) apart. */
function panelsPage(gap: number): PaintedPageSpec {
  return { paint: [filledRect(100, 200, 180, 170), filledRect(280 + gap * W, 200, 180, 170)] };
}

/** Five paragraphs of prose with a shaded box behind the middle three, optionally captioned. */
async function shadedProsePage(caption?: string): Promise<PaintedPageSpec> {
  const flow = new Flow(100);
  for (const text of [...PROSE, PROSE[0]]) await flow.paragraph(text);
  const texts = [...flow.texts];
  if (caption) texts.push({ text: caption, x: 60, y: 420, size: 9 });
  return { paint: [filledRect(55, 150, 485, 255, 0.9)], texts };
}

/**
 * Prose, then six lines of code in Courier on a grey box, one of them a word wrapped from the line
 * above (so the box does not pass for a panel of text), then prose; `picture` paints an image in
 * the box too.
 */
function codeBoxPage(picture: boolean): PaintedPageSpec {
  const code = [
    '\\NeedsTeXFormat{LaTeX2e}',
    '\\ProvidesPackage{chs-physics-report}[2017/11/23 CHS Physics Lab',
    '   Report]',
    '\\RequirePackage{amsmath}',
    '\\RequirePackage{fancyhdr}',
    '\\RequirePackage{geometry}',
  ];
  const texts: TextSpec[] = [
    { text: 'First, we start the package and load the packages it uses.', x: 60, y: 174 },
    ...code.map((text, i) => ({ text, x: 80, y: 212 + i * 13, size: 9, monospace: true })),
    { text: 'The code that follows is in the public domain.', x: 60, y: 310 },
  ];
  return {
    images: picture ? { Logo: { width: 8, height: 6 } } : undefined,
    paint: [filledRect(70, 200, 400, 84, 0.9), ...(picture ? [imageAt('Logo', 400, 210, 60, 40)] : [])],
    texts,
  };
}

let pdf: LocalPdf;
let pages: Record<string, number>;

beforeAll(async () => {
  const specs: Record<string, PaintedPageSpec> = {
    chart: chartPage(),
    clippedChart: clippedChartPage(),
    panelsNear: panelsPage(0.015),
    panelsApart: panelsPage(0.025),
    ruleAndNarrow: { paint: [filledRect(100, 100, 0.5 * W, 0.003 * H), filledRect(100, 300, 0.11 * W, 300)] },
    scan: { images: { Scan: { width: 60, height: 80 } }, paint: [imageAt('Scan', 0, 0, W, H)] },
    form: {
      forms: { Chart: { bbox: [0, 0, 200, 200], matrix: [2, 0, 0, 2, 10, 0], content: '0.5 g 0 0 100 50 re f' } },
      paint: [formAt('Chart', 100, 400)],
    },
    inlineImages: {
      paint: Array.from({ length: 10 }, (_, i) => inlineImageAt(100 + (i % 5) * 45, 300 + Math.floor(i / 5) * 45, 40, 40)),
    },
    repeatedImage: {
      images: { Photo: { width: 8, height: 6 } },
      paint: [0, 1, 2].map((i) => imageAt('Photo', 60 + i * 170, 300, 150, 120)),
    },
    shadedProse: await shadedProsePage(),
    codeBox: codeBoxPage(false),
    codeBoxWithPicture: codeBoxPage(true),
    shadedProseCaptioned: await shadedProsePage('Figure 2. The argument of this chapter in brief'),
    scatter: {
      paint: [
        () =>
          Array.from({ length: 3000 }, (_, i) => `${100 + (i % 60) * 8} ${H - 380 - Math.floor(i / 60) * 8 - 4} 6.5 4 re f`).join('\n'),
      ],
    },
    brokenImage: {
      images: { Broken: { width: 50, height: 40, raw: { filter: 'DCTDecode', bytes: new Uint8Array([0xff, 0xd8, 1, 2, 3, 4]) } } },
      paint: [imageAt('Broken', 100, 200, 300, 200)],
    },
  };
  pages = Object.fromEntries(Object.keys(specs).map((name, index) => [name, index]));
  pdf = await openPdfBytes(await buildPaintedPdf(Object.values(specs)));
});

afterAll(() => pdf.close());

async function figuresOf(name: string) {
  const pageIndex = pages[name];
  const page = await pdf.document.getPage(pageIndex + 1);
  const paragraphs = await pageParagraphs(page, documentId, pageIndex);
  return { figures: await extractPageFigures(page, pageIndex, paragraphs), paragraphs };
}

const fractions = (x: number, y: number, width: number, height: number) => ({
  x: x / W,
  y: y / H,
  width: width / W,
  height: height / H,
});

function expectRect(actual: { x: number; y: number; width: number; height: number }, expected: typeof actual) {
  for (const key of ['x', 'y', 'width', 'height'] as const) expect(actual[key]).toBeCloseTo(expected[key], 3);
}

describe('extractPageFigures on generated pages', () => {
  test('a vector chart takes its caption below, holds its axis labels and sits before the prose under it', async () => {
    const { figures, paragraphs } = await figuresOf('chart');
    expect(figures).toHaveLength(1);
    const [figure] = figures;
    expect(figure.figureId).toBe(`figure-${pages.chart}-0`);
    expectRect(figure.rect, fractions(100, 200, 300, 200));
    expect(figure.captionText).toBe('Figure 1. Monthly admissions by ward');
    const text = (id: string | null) => paragraphs.find((block) => block.blockId === id)?.text;
    expect(figure.containedBlockIds.map(text).sort()).toEqual(['20', '40', 'Jan Feb Mar Apr May']);
    expect(text(figure.beforeBlockId)).toMatch(/^Most of what follows/);
  });

  test('a clip to the content area is not a painted region: the chart inside it is found with its caption', async () => {
    const { figures } = await figuresOf('clippedChart');
    expect(figures.map((figure) => figure.captionText)).toEqual(['Figure 1. Monthly admissions by ward']);
    expectRect(figures[0].rect, fractions(100, 200, 300, 200));
  });

  test.each([
    ['panelsNear', 1],
    ['panelsApart', 2],
  ])('%s: panels make %i figure(s)', async (name, count) => {
    expect((await figuresOf(name)).figures).toHaveLength(count);
  });

  test.each([
    ['a thin rule and a region 0.11 wide', 'ruleAndNarrow'],
    ['a full-page scan', 'scan'],
    ['an uncaptioned region over prose', 'shadedProse'],
  ])('%s is not a figure', async (_, name) => {
    expect((await figuresOf(name)).figures).toEqual([]);
  });

  // The page run looks for figures among the page's lines, where each line of the code is a block.
  test.each([
    ['a grey box behind code is no figure, so its lines are read', 'codeBox', 0],
    ['a grey box behind code that also paints an image stays a figure', 'codeBoxWithPicture', 1],
  ])('%s', async (_, name, count) => {
    const page = await pdf.document.getPage(pages[name] + 1);
    const lines = await extractPageContentBlocks(page, documentId, pages[name]);
    expect(lines.filter((line) => line.kind === 'table')).toHaveLength(6);
    expect(await extractPageFigures(page, pages[name], lines)).toHaveLength(count);
  });

  test('a caption protects a region full of prose, and the captioned region holds its prose', async () => {
    const { figures } = await figuresOf('shadedProseCaptioned');
    expect(figures).toHaveLength(1);
    expect(figures[0].captionText).toMatch(/^Figure 2\./);
    expect(figures[0].containedBlockIds.length).toBeGreaterThanOrEqual(3);
  });

  test('a full-page scan counts as a painted image', async () => {
    expect(await pageHasPaintedImage(await pdf.document.getPage(pages.scan + 1))).toBe(true);
    expect(await pageHasPaintedImage(await pdf.document.getPage(pages.chart + 1))).toBe(false);
  });

  test('a figure inside a form object is placed by the form matrix and the current matrix', async () => {
    const { figures } = await figuresOf('form');
    expect(figures).toHaveLength(1);
    expectRect(figures[0].rect, fractions(110, 300, 200, 100));
  });

  test('ten inline images are one figure; three repeats of one image are three', async () => {
    const inline = (await figuresOf('inlineImages')).figures;
    expect(inline).toHaveLength(1);
    expectRect(inline[0].rect, fractions(100, 300, 220, 85));
    const repeated = (await figuresOf('repeatedImage')).figures;
    expect(repeated.map((figure) => figure.rect.x * W)).toEqual([
      expect.closeTo(60, 3),
      expect.closeTo(230, 3),
      expect.closeTo(400, 3),
    ]);
    expect(await pageHasPaintedImage(await pdf.document.getPage(pages.inlineImages + 1))).toBe(true);
  });

  test('thousands of path operators cluster into one figure', async () => {
    const { figures } = await figuresOf('scatter');
    expect(figures).toHaveLength(1);
    expectRect(figures[0].rect, fractions(100, 380, 59 * 8 + 6.5, 49 * 8 + 4));
  });

  test('a corrupt image does not fail detection', async () => {
    // pdf.js warns that it cannot decode the image.
    expectConsoleMessage('warn', /^Warning: /);
    const { figures } = await figuresOf('brokenImage');
    expect(figures.map((figure) => figure.rect)).toEqual([expect.objectContaining({ x: expect.closeTo(100 / W, 3) })]);
  });
});

describe('needsFigureDetection', () => {
  test.each([
    ['a paragraph of prose', ['DETAIL 1', 'The north wall carries the roof over the whole length of the hall.'], true],
    ['labels and cells only', ['DETAIL 1 NORTH WALL', '12.5', 'Section A-A'], false],
    ['no text', [], false],
  ])('%s: %s', (_name, texts, expected) => {
    expect(needsFigureDetection(texts.map((text) => ({ text })))).toBe(expected);
  });
});
