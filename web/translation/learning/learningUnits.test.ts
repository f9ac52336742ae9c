import { describe, expect, it } from 'vitest';
import { FIXTURE_DOCUMENT_ID as documentId, lineBlock } from '../../pdf/testing/blockFixtures';
import { deriveDocumentId, deriveLearningUnitId, type ContentBlock } from '../../store';
import { markUnitsInProgress, mergeStoredUnits, splitIntoLearningUnits, withStoredStatus } from './learningUnits';

/** Headings each followed by the given number of paragraphs, spread over pages of 6 blocks. */
function chapter(paragraphCounts: number[]): ContentBlock[] {
  const blocks: ContentBlock[] = [];
  paragraphCounts.forEach((count, section) => {
    const texts = [`Heading ${section + 1}`, ...Array.from({ length: count }, (_, i) => `Paragraph ${section + 1}.${i + 1}`)];
    for (const [i, text] of texts.entries()) {
      const position = blocks.length;
      blocks.push(
        lineBlock(text, { pageIndex: Math.floor(position / 6), readingOrder: position % 6, kind: i === 0 ? 'heading' : 'paragraph' }),
      );
    }
  });
  return blocks;
}

const paragraphCounts = (units: ReturnType<typeof splitIntoLearningUnits>, blocks: ContentBlock[]) =>
  units.map((unit) => unit.blockIds.filter((id) => blocks.find((b) => b.blockId === id)!.kind === 'paragraph').length);

describe('splitIntoLearningUnits', () => {
  it('cuts at headings and at 8 paragraphs, then merges small units into the one before', () => {
    const blocks = chapter([2, 9, 1, 4]);
    const units = splitIntoLearningUnits(documentId, [...blocks].reverse());
    expect(paragraphCounts(units, blocks)).toEqual([2, 8, 2, 4]);
    expect(units.map((unit) => unit.ordinal)).toEqual([0, 1, 2, 3]);
    expect(units[0]).toMatchObject({
      learningUnitId: deriveLearningUnitId(documentId, units[0].blockIds),
      documentId,
      status: 'not-started',
    });
    expect(units[0].blockIds[0]).toBe(blocks[0].blockId);
  });

  it('refuses blocks of another book', () => {
    const foreign = { ...lineBlock('Stray'), documentId: deriveDocumentId('another book') };
    expect(() => splitIntoLearningUnits(documentId, [foreign])).toThrow(new RangeError('block belongs to another document'));
  });

  it('gives no units for no blocks', () => {
    expect(splitIntoLearningUnits(documentId, [])).toEqual([]);
  });
});

describe('unit statuses', () => {
  const blocks = chapter([4, 4]);
  const units = splitIntoLearningUnits(documentId, blocks);
  const pages = new Map(blocks.map((block) => [block.blockId, block.pageIndex]));

  it('takes stored statuses and marks units on expanded pages in progress', () => {
    const stored = withStoredStatus(units, [{ ...units[1], status: 'completed' }]);
    expect(stored.map((unit) => unit.status)).toEqual(['not-started', 'completed']);
    const { units: marked, changed } = markUnitsInProgress(stored, pages, [0]);
    expect(changed).toBe(true);
    expect(marked.map((unit) => unit.status)).toEqual(['in-progress', 'completed']);
    expect(markUnitsInProgress(marked, pages, [0, 1]).changed).toBe(false);
  });

  it('keeps stored units of other windows before the current ones', () => {
    const other = { ...units[0], learningUnitId: deriveLearningUnitId(documentId, ['elsewhere']) };
    expect(mergeStoredUnits([other, units[0]], units).map((u) => u.learningUnitId)).toEqual([
      other.learningUnitId,
      ...units.map((u) => u.learningUnitId),
    ]);
  });
});
