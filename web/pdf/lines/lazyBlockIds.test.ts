import { describe, expect, test } from 'vitest';
import { deriveBlockId, deriveDocumentId, type ContentBlock } from '../../store';
import { blockWithLazyId, withBlockId, withKind } from './lazyBlockIds';

const documentId = deriveDocumentId('lazy block ids');
const fields: Omit<ContentBlock, 'blockId'> = {
  documentId,
  pageIndex: 3,
  kind: 'heading',
  source: 'pdf-text-layer',
  text: '2.1 Reading a page',
  rect: { x: 0.1, y: 0.2, width: 0.5, height: 0.02 },
  readingOrder: 4,
  confidence: 1,
};
const ownId = deriveBlockId(documentId, 3, 4, '2.1 Reading a page');
const otherId = deriveBlockId(documentId, 3, 0, 'another text');

describe('copies of a block whose id is hashed when read', () => {
  test.each([
    ['read as another kind', (block: ContentBlock) => withKind(block, 'paragraph'), { ...fields, kind: 'paragraph' }, ownId],
    ['under another id', (block: ContentBlock) => withBlockId(block, otherId), fields, otherId],
  ])('%s, before or after the id is read, hold the fields a spread gives, in its order', (_, copy, expected, id) => {
    const unread = blockWithLazyId(fields);
    const read = blockWithLazyId(fields);
    expect(read.blockId).toBe(ownId);
    for (const block of [unread, read]) {
      const copied = copy(block);
      expect(copied).not.toBe(block);
      expect(Object.keys(copied)).toEqual(['blockId', ...Object.keys(fields)]);
      expect(JSON.stringify(copied)).toBe(JSON.stringify({ blockId: id, ...expected }));
    }
    expect(unread.blockId).toBe(ownId);
    expect(unread.kind).toBe('heading');
  });
});
