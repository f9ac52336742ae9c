import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import type { PDFWorker } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { openLocalPdf, type LocalPdf } from '../open/openLocalPdf';

const pdfjsRoot = dirname(createRequire(import.meta.url).resolve('pdfjs-dist/package.json'));

/** pdf.js's data directories inside the installed package, as Node reads them. */
export const nodePdfAssets = {
  wasmUrl: join(pdfjsRoot, 'wasm') + '/',
  cMapUrl: join(pdfjsRoot, 'cmaps') + '/',
  standardFontDataUrl: join(pdfjsRoot, 'standard_fonts') + '/',
};

/**
 * Opens PDF bytes in Node through the same road as the front end. pdf.js works on the caller's
 * thread unless a worker is given (see `startPdfWorkerThread`).
 */
export function openPdfBytes(bytes: Uint8Array, options: { rangeChunkSize?: number; worker?: PDFWorker } = {}): Promise<LocalPdf> {
  return openLocalPdf({ file: new Blob([bytes as Uint8Array<ArrayBuffer>]), ...nodePdfAssets, ...options });
}
