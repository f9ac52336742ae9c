/**
 * What the workspace knows of PDF research sources before their module is loaded: the
 * candidate and passage-target shapes and the page bound of one load.
 */

export interface PdfResearchCandidate {
  documentId: string;
  contentHash: string;
  title: string;
  processedPageCount: number;
}

/** Where a PDF passage of a comparison sits, for the shell to open the book there. */
export interface PdfPassageTarget {
  contentHash: string;
  pageIndex: number;
  blockId: string;
  excerpt: string;
}

export const pdfPageLimit = 200;

export function pageLimitMessage(pageCount: number): string {
  return `本機原文對照最多載入 200 個已處理頁，目前有 ${pageCount} 頁。`;
}

/** The key of a passage target: the JSON text of [source id, block id]. */
export function passageTargetKey(sourceId: string, passageId: string): string {
  return JSON.stringify([sourceId, passageId]);
}

export function pdfSourceId(contentHash: string): string {
  return `pdf:${contentHash}`;
}
