// Opening a book in Node: the PDF analysis over pdf.js's Node build, and the opener's neighbours as
// quiet defaults that a test or bench overrides.
import { extractDocumentOutline, openLocalPdf, pdfOpenErrorMessage, renderPdfCover, resolvePdfTitle } from '../../../pdf';
import { nodePdfAssets } from '../../../pdf/testing/nodePdf';
import { deriveDocumentId, DocumentWriteQueue, hashBlob, restoreReadingPosition, type ReaderStore } from '../../../store';
import type { BookOpenerDeps, PdfOpening } from '../bookOpener';
import { createShellStore } from '../shellState';

export const nodePdfOpening: PdfOpening = {
  openLocalPdf: (file) => openLocalPdf({ file, ...nodePdfAssets }),
  hashBlob: (file) => hashBlob(file),
  deriveDocumentId,
  resolvePdfTitle: (pdf, name) => resolvePdfTitle(pdf.document, name),
  extractDocumentOutline: (pdf, id) => extractDocumentOutline(pdf.document, id),
  renderPdfCover: (pdf) => renderPdfCover(pdf.document),
  openErrorMessage: pdfOpenErrorMessage,
};

/** The opener's neighbours over `store`, for a signed-out reader; `overrides` replaces any of them. */
export function nodeOpenerDeps(store: ReaderStore, overrides: Partial<BookOpenerDeps> = {}): BookOpenerDeps {
  return {
    shell: createShellStore(),
    userId: () => null,
    store: async () => store,
    loadPdf: async () => nodePdfOpening,
    restorePosition: restoreReadingPosition,
    writeQueue: new DocumentWriteQueue(),
    flushPosition: async () => undefined,
    resetAssistant: () => undefined,
    clearPageCaches: () => undefined,
    reloadShelf: () => undefined,
    openFilePicker: () => undefined,
    clearFileInput: () => undefined,
    fetchSample: () => Promise.reject(new Error('no sample here')),
    sampleHash: '',
    sampleOnShelf: () => false,
    recordMilestone: () => undefined,
    showPassage: async () => undefined,
    ...overrides,
  };
}
