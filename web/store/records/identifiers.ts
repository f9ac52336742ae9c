import { hashFieldsToUuid, hashTextDigestToUuid, hashTextToUuid } from './hashes';

/**
 * Ids derived from content, so that the same book, block or study unit gets
 * the same id on every device and after every re-import.
 */

const documentIdPrefix = 'reader:document:';

/** The id of a book, from its content hash (any text is accepted). */
export function deriveDocumentId(contentHash: string): string {
  return hashTextToUuid(`${documentIdPrefix}${contentHash}`);
}

/** `deriveDocumentId(hashText(text))`: the id of a book or of a part of one, from a text naming it. */
export function deriveDocumentIdOfText(text: string): string {
  return hashTextDigestToUuid(documentIdPrefix, text);
}

/** The id of a content block, from its book, page, reading order and exact text. */
export function deriveBlockId(documentId: string, pageIndex: number, readingOrder: number, text: string): string {
  return hashFieldsToUuid('reader:block:', documentId, pageIndex, readingOrder, text);
}

/** The id of a learning unit, from its book and its ordered block ids. */
export function deriveLearningUnitId(documentId: string, blockIds: readonly string[]): string {
  return hashTextToUuid(`reader:unit:${documentId}:${blockIds.join(',')}`);
}

/** A random version-4 UUID from the cryptographic random source. */
export function randomId(): string {
  return crypto.randomUUID();
}
