// What an immersive page rests on beside the model's answer: the texts of the page's paragraphs
// (the sources its passages cite), and its listings, which are never translated and are shown as
// they are, in their place among the passages.
import { assemblePage, extractPageContentBlocks, groupParagraphLines, type AnalysedDocument } from '../../pdf';
import type { ContentBlock } from '../../store';

export interface PageListing {
  blockId: string;
  pageIndex: number;
  /** Its lines, indentation kept. */
  text: string;
  /** Its place among the page's paragraphs, as the page run reads them. */
  position: number;
}

export interface PageSources {
  /** The texts of the page's paragraphs by block id. */
  texts: ReadonlyMap<string, string>;
  /** The place of each paragraph among the page's paragraphs, by block id. */
  positions: ReadonlyMap<string, number>;
  listings: readonly PageListing[];
}

export const noPageSources: PageSources = { texts: new Map(), positions: new Map(), listings: [] };

const isListing = (block: ContentBlock) => block.kind === 'table';

function positionsOf(paragraphs: readonly ContentBlock[]): Map<string, number> {
  return new Map(paragraphs.map((paragraph, position) => [paragraph.blockId, position]));
}

/**
 * The page's sources. A page with a listing is read with the pages either side, as the page run
 * reads it: a listing that runs on over a page break is the listing of the page it starts on,
 * whole, and the page it runs on to does not show its end again.
 */
export async function loadPageSources(document: AnalysedDocument, documentId: string, pageIndex: number): Promise<PageSources> {
  const lines = await extractPageContentBlocks(await document.getPage(pageIndex + 1), documentId, pageIndex);
  const view = groupParagraphLines(lines);
  const alone = view.paragraphs;
  const texts = new Map(alone.map((paragraph) => [paragraph.blockId, paragraph.text]));
  if (!alone.some(isListing)) return { texts, positions: positionsOf(alone), listings: [] };
  // A neighbour that cannot be read (none beyond the book's ends) leaves its side as it is.
  const neighbour = async (index: number): Promise<ContentBlock[]> => {
    if (index < 0) return [];
    try {
      return await extractPageContentBlocks(await document.getPage(index + 1), documentId, index);
    } catch {
      return [];
    }
  };
  const [earlier, previous, next] = await Promise.all([neighbour(pageIndex - 2), neighbour(pageIndex - 1), neighbour(pageIndex + 1)]);
  const read = assemblePage({ pageIndex, earlier, previous, lines, next, alone: view }).allParagraphs;
  const listings = read.flatMap((block, position) =>
    isListing(block) ? [{ blockId: block.blockId, pageIndex, text: block.text, position }] : [],
  );
  return { texts, positions: positionsOf(read), listings };
}

/**
 * Where each listing stands among the passages: the index of the first passage that rests on a
 * paragraph after it, or the number of passages (after the last) when none does. Passages whose
 * sources are not among the page's paragraphs do not count.
 */
export function listingSlots(
  passages: ReadonlyArray<{ sources: ReadonlyArray<{ blockId?: string }> }>,
  positions: ReadonlyMap<string, number>,
  listings: ReadonlyArray<Pick<PageListing, 'position'>>,
): number[] {
  const anchors = passages.map((passage) => {
    let first: number | undefined;
    for (const { blockId } of passage.sources) {
      const position = blockId === undefined ? undefined : positions.get(blockId);
      if (position !== undefined && (first === undefined || position < first)) first = position;
    }
    return first;
  });
  return listings.map(({ position }) => {
    const slot = anchors.findIndex((anchor) => anchor !== undefined && anchor > position);
    return slot < 0 ? passages.length : slot;
  });
}
