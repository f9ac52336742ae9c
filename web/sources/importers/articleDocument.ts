import { hashText } from '../../store/hashes';
import { validateReadableDocument } from '../store/documentValidation';
import { readableDocumentId, readableId, type ReadableBlock, type ReadableDocument } from '../store/readableDocument';
import { splitParagraphs } from './paragraphs';
import { checkSourceText } from './sourceText';

export interface ArticleInput {
  text: string;
  title?: string;
  label?: string;
}

export const pastedArticleLabel = '貼上的文章';

/** An "article-text" document of pasted text: one section, one paragraph block per paragraph. */
export function createArticleDocument(input: ArticleInput | string): ReadableDocument {
  const { text, title, label } = typeof input === 'string' ? { text: input } : input;
  checkSourceText(text);
  const hash = hashText(text);
  const id = readableDocumentId('article-text', hash);
  const documentTitle = title?.trim() || pastedArticleLabel;
  const sectionId = readableId(`${id}:section:0`);
  const blocks: ReadableBlock[] = splitParagraphs(text).map((paragraph, number) => ({
    blockId: readableId(`${id}:block:${number}:${paragraph.start}:${paragraph.end}:${paragraph.text}`),
    kind: 'paragraph',
    text: paragraph.text,
    readingOrder: number,
    locator: { kind: 'text-range', sectionId, start: paragraph.start, end: paragraph.end },
  }));
  return validateReadableDocument({
    id,
    hash,
    format: 'article-text',
    title: documentTitle,
    sections: [{ sectionId, title: documentTitle, depth: 0, ordinal: 0, blocks }],
    sourceLocator: { kind: 'pasted', label: label?.trim() || pastedArticleLabel },
    sourceText: text,
  });
}
