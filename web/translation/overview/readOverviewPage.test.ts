import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pageParagraphs, setCanvasFactory, type LocalPdf } from '../../pdf';
import { nodeCanvasFactory } from '../../pdf/testing/nodeCanvas';
import { openPdfBytes } from '../../pdf/testing/nodePdf';
import { PROSE, Flow, referencesPage } from '../../pdf/testing/pageFixtures';
import { buildPdf } from '../../pdf/testing/pdfFixtures';
import type { ContentBlock } from '../../store';
import { documentId } from '../../store/testing/testFixtures';
import { analysisPdfPages, FIGURE } from '../testing/pageRunFixtures';
import { readOverviewPage } from './readOverviewPage';

let pdf: LocalPdf;

beforeAll(async () => {
  const flow = new Flow(70);
  for (const paragraph of PROSE.slice(0, 3)) await flow.paragraph(paragraph);
  // The reference list's entries are held back; the note at the page's foot is what is read.
  const note = { text: '1 Entries are listed in the order of their first citation.', x: 60, y: 790, size: 7 };
  const references = { texts: [...(await referencesPage()).texts, note] };
  pdf = await openPdfBytes(await buildPdf({ pages: [{ texts: flow.texts }, references, { texts: [] }] }));
});

afterAll(() => pdf.close());

describe('readOverviewPage', () => {
  it.each<[string, number, (blocks: ContentBlock[]) => void]>([
    ['a page of prose gives its paragraphs', 0, (blocks) => expect(blocks.map((block) => block.text).join(' ')).toContain(PROSE[0].slice(0, 30))],
    [
      'a page kept in the source language gives only its captions and footnotes',
      1,
      (blocks) => expect(blocks.length > 0 && blocks.every((block) => block.kind === 'caption' || block.kind === 'footnote')).toBe(true),
    ],
    ['a blank page gives nothing', 2, (blocks) => expect(blocks).toEqual([])],
  ])('%s', async (_, pageIndex, check) => {
    const blocks = await readOverviewPage(pdf.document, documentId, pageIndex);
    expect(blocks.every((block) => block.pageIndex === pageIndex && block.documentId === documentId)).toBe(true);
    check(blocks);
  });

  it('releases the page it read: pdf.js keeps no operator list of it', async () => {
    await readOverviewPage(pdf.document, documentId, 0);
    // The page proxy's per-intent state holds the operator list a figure detection loaded.
    const page = (await pdf.document.getPage(1)) as unknown as { _intentStates: Map<string, unknown> };
    expect(page._intentStates.size).toBe(0);
  });

  it('the paragraphs of a page with a figure carry the ids of the blocks the reading views show', async () => {
    setCanvasFactory(nodeCanvasFactory);
    const book = await openPdfBytes(await analysisPdfPages());
    try {
      const blocks = await readOverviewPage(book.document, documentId, FIGURE);
      const shown = new Set((await pageParagraphs(await book.document.getPage(FIGURE + 1), documentId, FIGURE)).map((block) => block.blockId));
      expect(blocks.length).toBeGreaterThan(0);
      expect(blocks.filter((block) => !shown.has(block.blockId)).map((block) => block.text)).toEqual([]);
    } finally {
      setCanvasFactory();
      await book.close();
    }
  });
});
