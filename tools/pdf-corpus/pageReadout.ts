// One page of a PDF read as the page run reads it (the paragraphs the chapter flow is built from:
// neighbours' lines joined in, figure text left out, then the page's triage), printed beside the
// text pdf.js itself gives for the page, so that reading order and paragraphs can be judged by eye.
import { readFileSync } from 'node:fs';
import { loadStoredSettings } from '../../web/app';
import { pageHasPaintedImage } from '../../web/pdf/figures/paintedBoxes';
import { pageFurniture } from '../../web/pdf/lines/pageFurniture';
import { triagePageBlocks } from '../../web/pdf/lines/pageTriage';
import { openPdfBytes } from '../../web/pdf/testing/nodePdf';
import { deriveDocumentId, type ContentBlock } from '../../web/store';
import { analysePage, type PageAnalysis, type PageRunDocument } from '../../web/translation/pageRun/expandPage';
import { loadScopeBlocks } from '../../web/translation/pageRun/pageBlocks';
import { sideBySide, wrapText } from './sideBySide';

export interface ReadParagraph {
  kind: string;
  /** Held back from translation on a translated page (citations, labels, listings, table bodies). */
  withheld: boolean;
  text: string;
}

export interface RunPageReading {
  /** "translate", or "source-only" and its reason. */
  triage: string;
  paragraphs: ReadParagraph[];
  /** The end of the page before's last body paragraph, as its run reads it: where a paragraph
   * running on over the page break is joined. */
  pageBeforeEnds?: string;
  /** The page's lines inside its figures, which the run leaves out. */
  figureLines: string[];
  /** The page's other lines none of whose words is read on this page or at the end of the page
   * before: running heads and folios, or lines dropped. */
  unreadLines: string[];
  /** pdf.js's text of the page: its items in order, a line break where pdf.js ends a line. */
  rawText: string;
}

/** The words of a text, lower-cased. */
function wordsOf(text: string): string[] {
  return text.toLowerCase().match(/[\p{L}\p{N}]+/gu) ?? [];
}

/** The shortest line looked for in the page before's reading: shorter ones ("}", a folio) may stand anywhere. */
const MIN_CARRIED_LINE = 8;

/** How many times a text stands in another. */
function occurrences(text: string, within: string): number {
  return within.split(text).length - 1;
}

/**
 * The page before's paragraph that runs on over the break: the last of its prose paragraphs and
 * listings that holds a line of the page's text (its running heads and folios left out) which the
 * page's own paragraphs do not read (a listing runs on as prose does), else the last of its prose
 * paragraphs (a footnote or caption may follow it). A line is the page's own as often as its text
 * stands in the page's paragraphs: a text set twice (an abstract repeating the body's sentences)
 * would otherwise name a paragraph of the page before that holds none of the page, and a line set
 * again further down ("\end{document}" closing each example) is still looked for where the page
 * sets it more often than it reads it.
 */
function pageBeforeParagraph(
  { paragraphs }: PageAnalysis,
  lines: readonly ContentBlock[],
  own: readonly ContentBlock[],
): ContentBlock | undefined {
  const ownText = own.map((paragraph) => paragraph.text).join('\n');
  const setTimes = new Map<string, number>();
  for (const line of lines) {
    const text = line.text.trim();
    if (text.length >= MIN_CARRIED_LINE) setTimes.set(text, (setTimes.get(text) ?? 0) + 1);
  }
  const texts = [...setTimes].filter(([text, count]) => count > occurrences(text, ownText)).map(([text]) => text);
  const body = paragraphs.filter((paragraph) => paragraph.kind === 'paragraph' || paragraph.kind === 'table');
  return (
    body.findLast((paragraph) => texts.some((text) => paragraph.text.includes(text))) ??
    paragraphs.findLast((paragraph) => paragraph.kind === 'paragraph') ??
    paragraphs.at(-1)
  );
}

/**
 * The page's lines without its running heads and folios, told as the run tells them from the pages
 * of its window: a head that repeats the author's name would otherwise name the title page's author line.
 */
async function bodyLines(document: PageRunDocument, documentId: string, pageIndex: number, lines: readonly ContentBlock[]): Promise<ContentBlock[]> {
  const pages = await loadScopeBlocks(document, documentId, Math.max(0, pageIndex - 2), Math.min(document.numPages - 1, pageIndex + 1), -1);
  const furniture = new Set([...pageFurniture(pages.flat())].map((line) => line.blockId));
  return lines.filter((line) => !furniture.has(line.blockId));
}

/** pdf.js's text of a page, as its text content hands it over. */
async function rawPageText(document: PageRunDocument, pageIndex: number): Promise<string> {
  const page = await document.getPage(pageIndex + 1);
  const content = await page.getTextContent();
  return (content.items as ReadonlyArray<{ str?: string; hasEOL?: boolean }>)
    .map((item) => (item.str ?? '') + (item.hasEOL ? '\n' : ''))
    .join('');
}

/** Reads a page of an open PDF as a run over the whole book reads it. */
export async function readRunPage(document: PageRunDocument, documentId: string, pageIndex: number): Promise<RunPageReading> {
  const rawText = await rawPageText(document, pageIndex);
  // Read first as nobody's focus: a page without text layer is then not sent for recognition.
  const [lines] = await loadScopeBlocks(document, documentId, pageIndex, pageIndex, -1);
  if (lines.length === 0) {
    // The run asks for a recognition only of a page that paints an image: a blank page has nothing to read.
    const scanned = await pageHasPaintedImage(await document.getPage(pageIndex + 1));
    const triage = scanned ? 'no text layer (the run asks for recognition)' : 'no text layer and no image (nothing to read)';
    return { triage, paragraphs: [], figureLines: [], unreadLines: [], rawText };
  }
  const settings = loadStoredSettings();
  const run = { document, documentId, pageIndex, label: '', store: null };
  const analysis = await analysePage(run, settings);
  const triage = triagePageBlocks(analysis.paragraphs, { hasFigure: analysis.hasFigure });
  const withheld = new Set(triage.withheldBlockIds);
  const pageBefore =
    pageIndex > 0
      ? pageBeforeParagraph(
          await analysePage({ ...run, pageIndex: pageIndex - 1 }, settings),
          await bodyLines(document, documentId, pageIndex, lines),
          analysis.paragraphs,
        )
      : undefined;
  // Read text is searched, not split into words: the half of a word broken at a line end is read
  // inside the word the paragraph joined again.
  const read = [pageBefore, ...analysis.paragraphs].map((paragraph) => paragraph?.text.toLowerCase() ?? '').join('\n');
  const figureLines = lines.filter((line) => analysis.figureLineIds.has(line.blockId));
  return {
    triage: triage.decision === 'translate' ? 'translate' : `source-only (${triage.reason})`,
    paragraphs: analysis.paragraphs.map((paragraph) => ({
      kind: paragraph.kind,
      withheld: triage.decision === 'translate' && withheld.has(paragraph.blockId),
      text: paragraph.text,
    })),
    ...(pageBefore ? { pageBeforeEnds: pageBefore.text } : {}),
    figureLines: figureLines.map((line) => line.text),
    unreadLines: lines
      .filter((line) => {
        const words = wordsOf(line.text);
        return !analysis.figureLineIds.has(line.blockId) && words.length > 0 && !words.some((word) => read.includes(word));
      })
      .map((line) => line.text),
    rawText,
  };
}

/** Characters shown of the end of the page before's last paragraph. */
const endShown = 160;

function paragraphLines(reading: RunPageReading, width: number): string[] {
  const lines = [...wrapText(`run's reading: ${reading.triage}, ${reading.paragraphs.length} paragraphs`, width), ''];
  if (reading.pageBeforeEnds !== undefined) {
    lines.push('the page before ends', ...wrapText(`…${reading.pageBeforeEnds.slice(-endShown)}`, width, '  '), '');
  }
  reading.paragraphs.forEach((paragraph, index) => {
    lines.push(`¶${index + 1} ${paragraph.kind}${paragraph.withheld ? ' · withheld' : ''}`);
    lines.push(...wrapText(paragraph.text, width, '  '), '');
  });
  if (reading.figureLines.length > 0) {
    lines.push(`in figures, left out (${reading.figureLines.length} lines)`);
    for (const line of reading.figureLines) lines.push(...wrapText(line, width, '  · '));
  }
  if (reading.unreadLines.length > 0) {
    lines.push(`read nowhere: running heads, folios or dropped (${reading.unreadLines.length} lines)`);
    for (const line of reading.unreadLines) lines.push(...wrapText(line, width, '  · '));
  }
  return lines;
}

/** The page's reading beside pdf.js's text, in two columns of `width` characters, or one after the other. */
export function formatRunPage(reading: RunPageReading, { width, stacked }: { width: number; stacked: boolean }): string {
  const left = paragraphLines(reading, width);
  const right = ['pdf.js text', '', ...wrapText(reading.rawText, width)];
  return (stacked ? [...left, '', ...right] : sideBySide(left, right, width)).join('\n');
}

/** Reads a page of a PDF file (page index from 0); fails with a clear message for a page outside the file. */
export async function readPdfFilePage(path: string, pageIndex: number): Promise<RunPageReading> {
  const pdf = await openPdfBytes(new Uint8Array(readFileSync(path)));
  try {
    const { numPages } = pdf.document;
    if (!Number.isInteger(pageIndex) || pageIndex < 0 || pageIndex >= numPages) {
      throw new RangeError(`${path} has pages 1 to ${numPages}, not ${pageIndex + 1}`);
    }
    return await readRunPage(pdf.document, deriveDocumentId(`pdf corpus ${path}`), pageIndex);
  } finally {
    await pdf.close();
  }
}
