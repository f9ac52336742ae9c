import { describe, expect, it } from 'vitest';
import { deriveDocumentId } from '../../store';
import { openPdfBytes } from '../testing/nodePdf';
import { buildPdf } from '../testing/pdfFixtures';
import { twoPageEssay } from '../testing/assemblyFixtures';
import { extractScopeContentBlocks } from './contentBlocks';
import { groupBlocksIntoParagraphs } from './paragraphs';
import { pageBreakParagraphs } from './pageBreakParagraphs';

describe('paragraphs of a page over its page breaks', () => {
  it('reads the paragraph running on to the next page whole there, and marks its continuation on the next page', async () => {
    const pdf = await openPdfBytes(await buildPdf({ pages: await twoPageEssay() }));
    try {
      const documentId = deriveDocumentId('essay');
      const [first, second] = await Promise.all([0, 1].map((page) => extractScopeContentBlocks(pdf.document, documentId, page, page)));
      const pages = [pageBreakParagraphs([], first, second, 0), pageBreakParagraphs(first, second, [], 1)];
      const texts = pages.map((page) => page.blocks.map((block) => block.text));
      expect(texts[0]).toContain(
        'Then the oak tree on the boundary began to lean over my garden, and its roots lifted the path. Do I have the right to banish it from my property? Am I allowed to cut it down, or must I ask the owner first and wait for the answer to come?',
      );
      expect(texts[1][0]).toBe('lowed to cut it down, or must I ask the owner first and wait for the answer to come?');
      expect(pages.map((page) => page.continuedBlockId)).toEqual([undefined, pages[1].blocks[0].blockId]);
      // The ids are those of the page read alone: translations and notes find their blocks.
      expect(pages[0].blocks.map((block) => block.blockId)).toEqual(groupBlocksIntoParagraphs(first).map((block) => block.blockId));
    } finally {
      await pdf.close();
    }
  });
});
