import { readFileSync } from 'node:fs';
import { deriveDocumentId } from '../../store';
import { extractPageContentBlocks } from '../lines/contentBlocks';
import { findPageFigureLines } from '../figures/pageFigureLines';
import type { PaintedPage } from '../figures/paintedBoxes';
import { assemblePage } from '../lines/pageAssembly';
import { groupParagraphLines } from '../lines/paragraphs';
import type { TextPage } from '../lines/pageTextLines';
import { triagePageBlocks } from '../lines/pageTriage';
import { openPdfBytes } from './nodePdf';

/** What a reader sees of one page: its lines, its paragraphs and the page's triage. */
export interface PageReading {
  lines: string[];
  paragraphs: string[];
  triage: string;
}

interface ReadableDocument {
  numPages: number;
  getPage(pageNumber: number): Promise<TextPage & PaintedPage>;
}

/**
 * Reads a page as the page run does: its lines, the paragraphs the assembly makes of them with its
 * neighbours' lines and without the text inside its figures, and the triage of those paragraphs.
 */
export async function readPdfPage(document: ReadableDocument, pageIndex: number): Promise<PageReading> {
  const documentId = deriveDocumentId('page reading');
  const linesOf = async (index: number) =>
    index >= 0 && index < document.numPages ? extractPageContentBlocks(await document.getPage(index + 1), documentId, index) : [];
  const lines = await linesOf(pageIndex);
  const [earlier, previous, next] = [await linesOf(pageIndex - 2), await linesOf(pageIndex - 1), await linesOf(pageIndex + 1)];
  const alone = groupParagraphLines(lines);
  const { figureLineIds, hasFigure } = await findPageFigureLines(() => document.getPage(pageIndex + 1), pageIndex, lines, alone.paragraphs);
  const { paragraphs } = assemblePage({ pageIndex, earlier, previous, lines, next, figureLineIds, alone });
  const triage = triagePageBlocks(paragraphs, { hasFigure });
  return {
    lines: lines.map((line) => line.text),
    paragraphs: paragraphs.map((paragraph) => paragraph.text),
    triage: triage.decision === 'translate' ? 'translate' : `source-only ${triage.reason}`,
  };
}

/** Reads the given pages of PDF bytes. */
export async function readPdfPages(bytes: Uint8Array, pageIndexes: readonly number[]): Promise<PageReading[]> {
  const pdf = await openPdfBytes(bytes);
  try {
    const readings: PageReading[] = [];
    for (const pageIndex of pageIndexes) readings.push(await readPdfPage(pdf.document, pageIndex));
    return readings;
  } finally {
    await pdf.close();
  }
}

/** The sample book shipped with the program. */
export function sampleBookBytes(): Uint8Array {
  return new Uint8Array(readFileSync(new URL('../../public/samples/openstax-psychology-ch1.pdf', import.meta.url)));
}
