import { GlobalWorkerOptions } from 'pdfjs-dist/legacy/build/pdf.mjs';
import pdfWorkerUrl from 'pdfjs-dist/legacy/build/pdf.worker.min.mjs?url';

function currentPage(): string {
  return globalThis.location.href;
}

/**
 * Addresses of pdf.js's data files, served as plain files under /pdfjs/ of the front end's
 * origin. Each takes an optional base address (default: the current page) and ends in "/".
 */
export const pdfAssetUrls = {
  /** The decoder directory (JPEG 2000, JBIG2, colour management). */
  wasmUrl(base: string = currentPage()): string {
    return new URL('./', new URL('/pdfjs/wasm/openjpeg.wasm', base)).href;
  },
  cMapUrl(base: string = currentPage()): string {
    return new URL('pdfjs/cmaps/', new URL('/', base)).href;
  },
  standardFontDataUrl(base: string = currentPage()): string {
    return new URL('pdfjs/standard_fonts/', new URL('/', base)).href;
  },
};

/** Points pdf.js at its worker as the build emitted it under /assets/; call before each opening. */
export function configurePdfWorker(): void {
  GlobalWorkerOptions.workerSrc = pdfWorkerUrl;
}
