// The texts of a page's paragraphs by block id: the sources that passages rest on.
import { pageParagraphs, type AnalysedDocument, usePageLoad } from '../../pdf';

const none: ReadonlyMap<string, string> = new Map();

async function loadParagraphTexts(document: AnalysedDocument, documentId: string, pageIndex: number): Promise<ReadonlyMap<string, string>> {
  const page = await document.getPage(pageIndex + 1);
  const paragraphs = await pageParagraphs(page, documentId, pageIndex);
  return new Map(paragraphs.map((paragraph) => [paragraph.blockId, paragraph.text]));
}

/** Empty until loaded, and when the page cannot be read (the evidence excerpts stand in then). */
export function usePageParagraphTexts(document: AnalysedDocument | null | undefined, documentId: string, pageIndex: number): ReadonlyMap<string, string> {
  return usePageLoad(document, documentId, pageIndex, loadParagraphTexts, none);
}
