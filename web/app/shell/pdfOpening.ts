// What opening a book and reading its passages need of the PDF library and the page analysis. The
// shell loads this module on first use, so the home screen loads neither.
import {
  assemblePages,
  configurePdfWorker,
  extractDocumentOutline,
  extractScopeContentBlocks,
  openLocalPdf,
  pdfOpenErrorMessage,
  renderPdfCover,
  resolvePdfTitle,
} from '../../pdf';
import { deriveDocumentId, hashBlob, type ContentBlock } from '../../store';
import type { PdfOpening } from './bookOpener';
import type { ReadyDocument } from './shellState';

/** Points pdf.js at its worker and gives the opener what it uses. */
export function pdfOpening(): PdfOpening {
  configurePdfWorker();
  return {
    openLocalPdf: (file) => openLocalPdf({ file }),
    hashBlob: (file) => hashBlob(file),
    deriveDocumentId,
    resolvePdfTitle: (handle, name) => resolvePdfTitle(handle.document, name),
    extractDocumentOutline: (handle, id) => extractDocumentOutline(handle.document, id),
    renderPdfCover: (handle) => renderPdfCover(handle.document),
    openErrorMessage: pdfOpenErrorMessage,
  };
}

/**
 * The paragraphs of the open book's pages `first` through `last`, each page's as the page run and
 * the reading views read it, under the ids the views give their blocks.
 */
export async function readParagraphs(document: ReadyDocument, first: number, last: number): Promise<ContentBlock[]> {
  const lines = await extractScopeContentBlocks(document.handle.document, document.documentId, first, last);
  return assemblePages(lines, first, last);
}
