import { hashText } from '../../store';
import { validateReadableDocument } from '../store/documentValidation';
import {
  readableDocumentId,
  readableId,
  type ReadableBlock,
  type ReadableDocument,
  type ReadableSourceLocator,
} from '../store/readableDocument';

/**
 * The one-section document of a text source (article or subtitle): ids derived from the text,
 * blocks cut from it by `blocksOf`, validated as the store will validate it.
 */
export function textSourceDocument(
  format: 'article-text' | 'subtitle',
  text: string,
  title: string,
  sourceLocator: ReadableSourceLocator,
  blocksOf: (id: string, sectionId: string) => ReadableBlock[],
): ReadableDocument {
  const hash = hashText(text);
  const id = readableDocumentId(format, hash);
  const sectionId = readableId(`${id}:section:0`);
  return validateReadableDocument({
    id,
    hash,
    format,
    title,
    sections: [{ sectionId, title, depth: 0, ordinal: 0, blocks: blocksOf(id, sectionId) }],
    sourceLocator,
    sourceText: text,
  });
}
