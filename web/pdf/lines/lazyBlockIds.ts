// Block ids hashed when first read. Most readers of a page's blocks never ask for their ids (a
// page's paragraphs read its lines, the page run gives a window's paragraphs the ids of the page
// read alone), and the hash was a good part of reading a page. Once made, the id stands in the
// block as a field like any other; a copy of the block (a spread, a clone, JSON) reads it as it
// copies, and a copy made here that keeps what the id is hashed from keeps it unread.
import { deriveBlockId, type ContentBlock } from '../../store';

/** One getter serves every block, so that the blocks share their shape. */
const hashedOnFirstRead: PropertyDescriptor = {
  get(this: ContentBlock): string {
    const blockId = deriveBlockId(this.documentId, this.pageIndex, this.readingOrder, this.text);
    Object.defineProperty(this, 'blockId', { value: blockId, enumerable: true, writable: true, configurable: true });
    return blockId;
  },
  enumerable: true,
  configurable: true,
};

/** A block whose id is hashed from its document, page, reading order and text when first read. */
export function blockWithLazyId(fields: Omit<ContentBlock, 'blockId'>): ContentBlock {
  const block = {} as ContentBlock;
  Object.defineProperty(block, 'blockId', hashedOnFirstRead);
  // Field by field, in the records' order: a generic copy onto a block with a getter is slow.
  block.documentId = fields.documentId;
  block.pageIndex = fields.pageIndex;
  block.kind = fields.kind;
  block.source = fields.source;
  block.text = fields.text;
  block.rect = fields.rect;
  block.readingOrder = fields.readingOrder;
  block.confidence = fields.confidence;
  return block;
}

function idUnread(block: ContentBlock): boolean {
  return Object.getOwnPropertyDescriptor(block, 'blockId')?.get === hashedOnFirstRead.get;
}

/** A copy of the block with its other fields, the id in front, as `{ ...block, blockId }` gives. */
function copyWithout(block: ContentBlock, first: PropertyDescriptor): ContentBlock {
  const copy = {} as Record<string, unknown>;
  Object.defineProperty(copy, 'blockId', first);
  for (const key of Object.keys(block)) if (key !== 'blockId') copy[key] = block[key as keyof ContentBlock];
  return copy as unknown as ContentBlock;
}

/** The block read as another kind: a copy, its id (which the kind does not enter) left unread. */
export function withKind(block: ContentBlock, kind: ContentBlock['kind']): ContentBlock {
  if (!idUnread(block)) return { ...block, kind };
  const copy = copyWithout(block, hashedOnFirstRead);
  copy.kind = kind;
  return copy;
}

/** A copy of the block under the given id, its own id never hashed. */
export function withBlockId(block: ContentBlock, blockId: string): ContentBlock {
  if (!idUnread(block)) return { ...block, blockId };
  return copyWithout(block, { value: blockId, enumerable: true, writable: true, configurable: true });
}
