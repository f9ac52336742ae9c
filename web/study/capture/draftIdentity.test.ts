import { describe, expect, it } from 'vitest';
import type { StudyDraft } from '../../store';
import { anchor, blockIdOf, books, passage as source, quote } from '../testing/learningFixtures';
import { captureBlockId, draftKey, storedDraftKey } from './draftIdentity';

const [book] = books;

describe('draft identity', () => {
  it.each([
    ['the block id when it has the uuid form', source(), blockIdOf(1, 3)],
    ['upper-case letters', source({ blockId: blockIdOf(1, 3).toUpperCase() }), blockIdOf(1, 3).toUpperCase()],
    ['the anchor quote\'s one block id', source({ blockId: 'p3-b1' }), blockIdOf(0, 3)],
    ['none with two quote ids', source({ blockId: 'p3-b1', sourceAnchor: { ...anchor(book, 3), quote: { exact: 'x', sourceBlockIds: [blockIdOf(0, 1), blockIdOf(0, 2)] } } }), undefined],
    ['none with an invalid quote id', source({ blockId: undefined, sourceAnchor: { ...anchor(book, 3), quote: { exact: 'x', sourceBlockIds: ['b1'] } } }), undefined],
  ])('capture block id: %s', (_, given, expected) => {
    expect(captureBlockId(given)).toBe(expected);
  });

  it('matches an anchor made again for the same passage, whatever its field order', () => {
    const again = anchor(book, 3, { anchorId: blockIdOf(5, 5), createdAt: '2027-01-01T00:00:00Z', rects: [{ x: 0, y: 0, width: 1, height: 1 }] });
    const shuffled = Object.fromEntries(Object.entries(again).reverse()) as typeof again;
    const quoteShuffled = { kind: quote.kind, text: quote.text } as typeof quote;
    expect(draftKey('note', book.documentId, source({ sourceAnchor: shuffled, selectedQuote: quoteShuffled }))).toBe(
      draftKey('note', book.documentId, source()),
    );
    expect(draftKey('card', book.documentId, source())).not.toBe(draftKey('note', book.documentId, source()));
  });

  it('finds the draft of a non-uuid block id through the anchor\'s one block id', () => {
    const stored: StudyDraft = {
      draftId: blockIdOf(9, 9),
      documentId: book.documentId,
      kind: 'note',
      pageIndex: 3,
      sourceExcerpt: '腎元過濾血液。',
      blockId: blockIdOf(0, 3),
      sourceAnchor: anchor(book, 3),
      selectedQuote: quote,
      body: 'x',
      front: '',
      back: '',
      createdAt: '2026-01-01T00:00:00Z',
      updatedAt: '2026-01-01T00:00:00Z',
    };
    expect(storedDraftKey(stored)).toBe(draftKey('note', book.documentId, source({ blockId: 'p3-b1' })));
  });
});
