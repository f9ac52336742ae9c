import { readFileSync } from 'node:fs';
import { deriveDocumentId } from '../../store';
import { extractPageContentBlocks } from '../lines/contentBlocks';
import { extractPageFigures } from '../figures/extractPageFigures';
import type { PaintedPage } from '../figures/paintedBoxes';
import { groupBlocksIntoParagraphs } from '../lines/paragraphs';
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
 * Reads a page as the page run does: its lines, the paragraphs of its lines and its neighbour's
 * without the text inside its figures, and the triage of those paragraphs.
 */
export async function readPdfPage(document: ReadableDocument, pageIndex: number): Promise<PageReading> {
  const documentId = deriveDocumentId('page reading');
  const page = await document.getPage(pageIndex + 1);
  const lines = await extractPageContentBlocks(page, documentId, pageIndex);
  const next =
    pageIndex + 1 < document.numPages
      ? await extractPageContentBlocks(await document.getPage(pageIndex + 2), documentId, pageIndex + 1)
      : [];
  const figures = lines.length > 0 ? await extractPageFigures(page, pageIndex, lines) : [];
  const contained = new Set(figures.flatMap((figure) => figure.containedBlockIds));
  const paragraphs = groupBlocksIntoParagraphs(
    [...lines, ...next].filter((b) => !contained.has(b.blockId)),
    pageIndex,
  );
  const triage = triagePageBlocks(paragraphs, { hasFigure: figures.length > 0 });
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
