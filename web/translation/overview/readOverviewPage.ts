// One page as the overview reads it: the text layer's blocks without the text inside figures,
// grouped into paragraphs and triaged; a page kept in the source language gives only its captions
// and footnotes. No recognition of scanned pages: the overview never charges for it.
import type { ContentBlock } from '../../store';
import type { AnalysedDocument } from '../../pdf';
import { throwIfOverviewCancelled } from './overviewErrors';
import { captionFootnoteBlocks } from '../pageRun/sourceOnly';

export async function readOverviewPage(
  document: AnalysedDocument,
  documentId: string,
  pageIndex: number,
  signal?: AbortSignal,
): Promise<ContentBlock[]> {
  const { extractPageContentBlocks, extractPageFigures, groupBlocksIntoParagraphs, triagePageBlocks } = await import('../../pdf');
  const page = await document.getPage(pageIndex + 1);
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
  const paragraphs = groupBlocksIntoParagraphs(blocks.filter((block) => !inFigures.has(block.blockId)));
  const triage = triagePageBlocks(paragraphs, { hasFigure });
  return triage.decision === 'source-only' ? captionFootnoteBlocks(paragraphs) : triage.blocks;
}
