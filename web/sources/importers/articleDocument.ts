import { readableId, type ReadableDocument } from '../store/readableDocument';
import { splitParagraphs } from './paragraphs';
import { checkSourceText } from './sourceText';
import { textSourceDocument } from './textSourceDocument';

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
  const documentTitle = title?.trim() || pastedArticleLabel;
  const sourceLocator = { kind: 'pasted' as const, label: label?.trim() || pastedArticleLabel };
  return textSourceDocument('article-text', text, documentTitle, sourceLocator, (id, sectionId) =>
    splitParagraphs(text).map((paragraph, number) => ({
      blockId: readableId(`${id}:block:${number}:${paragraph.start}:${paragraph.end}:${paragraph.text}`),
      kind: 'paragraph',
      text: paragraph.text,
      readingOrder: number,
      locator: { kind: 'text-range', sectionId, start: paragraph.start, end: paragraph.end },
    })),
  );
}
