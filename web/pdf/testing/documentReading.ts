// Reads a whole PDF through the program's own road: for each page, the paragraphs that the page run
// builds the chapter flow from, in reading order, read as the page run's `analysePage` and triage
// read them: the line blocks of the page, its two neighbours and the page before the page before,
// the lines inside the figures of the page and its neighbours (`findPageFigureLines`, each page's
// found as its own reading finds them), the page's paragraphs from the assembly that the page run
// and the reflowed page share (`assemblePage`), then the triage. A translated page reads as all its
// paragraphs outside figures, the ones sent to translation and the ones held back and shown in the
// source language alike; a source-only page reads as the paragraphs of all its text, figures
// included, as the page run hands them on. The whole document is one reading window (a chapter's
// run stops at its chapter's pages), and a figure detection that fails fails the reading, where
// the page run would read the page without figures and warn.
import { deriveDocumentId, type ContentBlock } from '../../store';
import { extractScopeContentBlocks } from '../lines/contentBlocks';
import { findPageFigureLines, type PageFigureLines } from '../figures/pageFigureLines';
import type { PaintedPage } from '../figures/paintedBoxes';
import { assemblePage } from '../lines/pageAssembly';
import { groupParagraphLines } from '../lines/paragraphs';
import type { TextPage } from '../lines/pageTextLines';
import { triagePageBlocks } from '../lines/pageTriage';
import { openPdfBytes } from './nodePdf';

export interface ReadDocument {
  numPages: number;
  getPage(pageNumber: number): Promise<TextPage & PaintedPage>;
}

/** How the page run hands a paragraph on. */
export type ParagraphRole = 'translated' | 'held back' | 'source-only';

export interface ReadParagraph {
  pageIndex: number;
  text: string;
  kind: ContentBlock['kind'];
  role: ParagraphRole;
}

export interface PageRoad {
  pageIndex: number;
  /** The triage's decision, with its reason for a source-only page. */
  triage: string;
  paragraphs: ReadParagraph[];
}

/** A page's lines and the lines inside its figures, as its own reading finds them. */
interface PageAt {
  lines: ContentBlock[];
  figures: PageFigureLines;
}

/** Reads page `pageIndex` of the document as the page run does, with the other pages at hand. */
async function readPage(document: ReadDocument, pageIndex: number, pageAt: (pageIndex: number) => Promise<PageAt>): Promise<PageRoad> {
  const first = Math.max(0, pageIndex - 2);
  const last = Math.min(document.numPages - 1, pageIndex + 1);
  const pages: PageAt[] = [];
  for (let index = first; index <= last; index += 1) pages.push(await pageAt(index));
  const pageBlocks = pages[pageIndex - first].lines;
  const alone = groupParagraphLines(pageBlocks);
  const { hasFigure } = pages[pageIndex - first].figures;
  // The text inside the figures of the page and of its neighbours is left out, as the run leaves it.
  const figureLineIds = new Set(
    pages.slice(Math.max(0, pageIndex - 1 - first)).flatMap((page) => [...page.figures.figureLineIds]),
  );
  const { paragraphs, allParagraphs } = assemblePage({
    pageIndex,
    earlier: pageIndex - 1 > first ? pages[0].lines : [],
    previous: pageIndex > first ? pages[pageIndex - 1 - first].lines : [],
    lines: pageBlocks,
    next: pageIndex < last ? pages[pages.length - 1].lines : [],
    figureLineIds,
    alone,
  });
  const triage = triagePageBlocks(paragraphs, { hasFigure });
  if (triage.decision === 'source-only') {
    return {
      pageIndex,
      triage: `source-only ${triage.reason}`,
      paragraphs: allParagraphs.map((block) => ({ pageIndex, text: block.text, kind: block.kind, role: 'source-only' })),
    };
  }
  const withheld = new Set(triage.withheldBlockIds);
  return {
    pageIndex,
    triage: 'translate',
    paragraphs: paragraphs.map((block) => ({
      pageIndex,
      text: block.text,
      kind: block.kind,
      role: withheld.has(block.blockId) ? 'held back' : 'translated',
    })),
  };
}

/** Reads every page of an opened document in page order. */
export async function readDocumentPages(document: ReadDocument, label = 'document reading'): Promise<PageRoad[]> {
  const documentId = deriveDocumentId(label);
  const cache = new Map<number, Promise<PageAt>>();
  const read = async (pageIndex: number): Promise<PageAt> => {
    const lines = await extractScopeContentBlocks(document, documentId, pageIndex, pageIndex);
    const page = () => document.getPage(pageIndex + 1);
    return { lines, figures: await findPageFigureLines(page, pageIndex, lines, groupParagraphLines(lines).paragraphs) };
  };
  const pageAt = (pageIndex: number) => {
    let page = cache.get(pageIndex);
    if (!page) {
      page = read(pageIndex);
      cache.set(pageIndex, page);
    }
    return page;
  };
  const pages: PageRoad[] = [];
  for (let pageIndex = 0; pageIndex < document.numPages; pageIndex += 1) pages.push(await readPage(document, pageIndex, pageAt));
  return pages;
}

/** Reads PDF bytes whole: every page's paragraphs, in reading order. */
export async function readPdfDocument(bytes: Uint8Array, label?: string): Promise<PageRoad[]> {
  const pdf = await openPdfBytes(bytes);
  try {
    return await readDocumentPages(pdf.document, label);
  } finally {
    await pdf.close();
  }
}
