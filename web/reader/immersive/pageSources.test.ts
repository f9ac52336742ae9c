import { describe, expect, test } from 'vitest';
import { deriveDocumentId } from '../../store';
import { openPdfBytes } from '../../pdf/testing/nodePdf';
import { buildPdf, type PageSpec, type TextSpec } from '../../pdf/testing/pdfFixtures';
import { Flow, PROSE } from '../../pdf/testing/pageFixtures';
import { listingSlots, loadPageSources } from './pageSources';

const code = (lines: string[], top: number): TextSpec[] =>
  lines.map((text, row) => ({ text: text.trim(), x: 72 + (text.length - text.trimStart().length) * 6, y: top + row * 12, size: 10, monospace: true }));

/** Prose, then a listing that runs from the foot of page 1 on to the top of page 2, then prose. */
async function listingOverPageBreak(): Promise<PageSpec[]> {
  const first = new Flow(72);
  await first.paragraph(PROSE[0]);
  const second = new Flow(72 + 3 * 12 + 14);
  await second.paragraph(PROSE[1]);
  return [
    { texts: [...first.texts, ...code(['def total(values):', '    result = 0'], 760)] },
    { texts: [...code(['    for value in values:', '        result += value', '    return result'], 72), ...second.texts] },
  ];
}

describe('loadPageSources', () => {
  test('a listing over a page break is the first page’s, whole, after its prose; the next page does not show its end again', async () => {
    const pdf = await openPdfBytes(await buildPdf({ pages: await listingOverPageBreak() }));
    try {
      const documentId = deriveDocumentId('listing over a page break');
      const [first, second] = [await loadPageSources(pdf.document, documentId, 0), await loadPageSources(pdf.document, documentId, 1)];
      expect(first.listings.map((listing) => listing.text)).toEqual([
        'def total(values):\n    result = 0\n    for value in values:\n        result += value\n    return result',
      ]);
      expect(first.listings[0].position).toBe(1);
      expect(second.listings).toEqual([]);
      expect([...second.texts.values()].at(-1)).toBe(PROSE[1]);
    } finally {
      await pdf.close();
    }
  });
});

describe('listingSlots', () => {
  const passage = (...blockIds: string[]) => ({ sources: blockIds.map((blockId) => ({ blockId })) });
  const positions = new Map([
    ['a', 0],
    ['b', 1],
    ['c', 3],
    ['d', 4],
  ]);
  test.each([
    ['between the passages it stands between', [passage('a', 'b'), passage('c')], 2, [1]],
    ['before the first passage', [passage('c')], 0, [0]],
    ['after the last passage', [passage('a'), passage('b')], 2, [2]],
    ['past a passage resting on nothing of the page', [passage('a'), passage('x'), passage('d')], 2, [2]],
    ['by the earliest source of a passage resting on several', [passage('a'), passage('d', 'c')], 2, [1]],
    ['after everything on a page without passages', [], 2, [0]],
  ])('a listing goes %s', (_, passages, position, expected) => {
    expect(listingSlots(passages, positions, [{ position }])).toEqual(expected);
  });
});
