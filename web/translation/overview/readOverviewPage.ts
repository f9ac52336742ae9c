// One page as the overview reads it: the text layer's blocks without the text inside figures,
// grouped into paragraphs under the ids the reading views use, and triaged; a page kept in the source language gives only its captions
// and footnotes. No recognition of scanned pages: the overview never charges for it. The page is
// released once read (its operator list and resources), so a book of thousands of pages does not
// keep every page's drawing in memory for the life of the document.
import type { ContentBlock } from '../../store';
import { assemblePage, extractPageContentBlocks, extractPageFigures, triagePageBlocks, type AnalysedPage } from '../../pdf';
import { throwIfOverviewCancelled } from './overviewErrors';
import { captionFootnoteBlocks } from '../pageRun/sourceOnly';

/** A page that can drop what reading it loaded (pdf.js's page proxy can). */
export type ReleasablePage = AnalysedPage & { cleanup?(): unknown };

export interface OverviewDocument {
  getPage(pageNumber: number): Promise<ReleasablePage>;
}

export async function readOverviewPage(
  document: OverviewDocument,
  documentId: string,
  pageIndex: number,
  signal?: AbortSignal,
): Promise<ContentBlock[]> {
  const page = await document.getPage(pageIndex + 1);
  try {
    const blocks = await extractPageContentBlocks(page, documentId, pageIndex);
    throwIfOverviewCancelled(signal);
    let inFigures = new Set<string>();
    let hasFigure = false;
    if (blocks.length > 0) {
      try {
        const figures = await extractPageFigures(page, pageIndex, blocks);
        hasFigure = figures.length > 0;
        inFigures = new Set(figures.flatMap((figure) => figure.containedBlockIds));
      } catch (error) {
        throwIfOverviewCancelled(signal);
        // Without figures the page's whole text layer is read; nothing is lost.
        console.warn('[overview] figure detection failed, reading the page without it', error);
      }
    }
    // Read as the page run reads it, so that the overview's sources name the blocks the reading views show.
    const { paragraphs } = assemblePage({ pageIndex, previous: [], lines: blocks, next: [], figureLineIds: inFigures });
    const triage = triagePageBlocks(paragraphs, { hasFigure });
    return triage.decision === 'source-only' ? captionFootnoteBlocks(paragraphs) : triage.blocks;
  } finally {
    // A page the reader is drawing at this moment is released by pdf.js once its drawing ends.
    page.cleanup?.();
  }
}
