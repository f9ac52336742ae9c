import { StrictMode, Suspense, useState } from 'react';
import { createRoot } from 'react-dom/client';
import type { PDFDocumentProxy } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { PdfPage } from '../../../web/reader';
import type { SourceAnchor } from '../../../web/store';
import { drawDirectly } from './drawDirectly';
import { report } from './events';
import { openTestPdf } from './openPdf';

interface Shown {
  document: Pick<PDFDocumentProxy, 'getPage'>;
  pageIndex: number;
}

declare global {
  interface Window {
    openPdfPage(source: { url?: string; base64?: string }, pageIndex: number, options?: { failPages?: number[]; slowPages?: number[] }): Promise<void>;
    showPage(pageIndex: number, zoom?: number): void;
    /** pdf.js alone, as the view draws the page: text content, canvas drawing, text layer; in ms. */
    drawDirectly(pageIndex: number, zoom: number): Promise<number>;
    setZoom(zoom: number): void;
    /** Every drawing started, with its time. */
    draws: { page: number; time: number }[];
    zoomChanges: number[];
    actions: { action: string; anchor: SourceAnchor }[];
    /** The page indexes the page asked the document for, in order. */
    pagesAsked: number[];
    pdfDocument: PDFDocumentProxy;
  }
}

window.draws = [];
window.pagesAsked = [];
let directDocument: Promise<PDFDocumentProxy> | undefined;
let openedSource: { url?: string; base64?: string } = {};
// pdf.js alone works on its own copy of the document, so that neither side draws from pages,
// fonts or operator lists the other one has already loaded.
window.drawDirectly = async (pageIndex, zoom) => {
  directDocument ??= openTestPdf(openedSource).then((pdf) => pdf.document);
  return drawDirectly(await directDocument, pageIndex, zoom);
};
window.zoomChanges = [];
window.actions = [];

/** The document with each page's drawings recorded, the listed pages failing or slow to load. */
function recorded(document: PDFDocumentProxy, failPages: number[], slowPages: number[]): Shown['document'] {
  return {
    async getPage(number: number) {
      window.pagesAsked.push(number - 1);
      if (failPages.includes(number - 1)) throw new Error('page refused');
      if (slowPages.includes(number - 1)) await new Promise((resolve) => setTimeout(resolve, 800));
      const page = await document.getPage(number);
      const marked = page as typeof page & { recorded?: boolean };
      if (!marked.recorded) {
        marked.recorded = true;
        const render = page.render.bind(page);
        page.render = (parameters) => {
          window.draws.push({ page: number - 1, time: performance.now() });
          return render(parameters);
        };
      }
      return page;
    },
  };
}

function Harness() {
  const [shown, setShown] = useState<Shown>();
  const [zoom, setZoom] = useState(1);
  window.setZoom = setZoom;
  window.openPdfPage = async (source, pageIndex, options = {}) => {
    openedSource = source;
    directDocument = undefined;
    const pdf = await openTestPdf(source);
    window.pdfDocument = pdf.document;
    setShown({ document: recorded(pdf.document, options.failPages ?? [], options.slowPages ?? []), pageIndex });
  };
  window.showPage = (pageIndex, pageZoom = 1) => {
    setZoom(pageZoom);
    setShown((current) => current && { ...current, pageIndex });
  };
  if (!shown) return null;
  return (
    <Suspense fallback={null}>
      <PdfPage
        document={shown.document}
        documentId="0b6d2c1e-5b1f-4a3c-9d2e-1f0a2b3c4d5e"
        documentHash={'a'.repeat(64)}
        pageIndex={shown.pageIndex}
        zoom={zoom}
        onZoomChange={(next) => {
          window.zoomChanges.push(next);
          setZoom(next);
        }}
        onAction={(action, anchor) => window.actions.push({ action, anchor })}
      />
    </Suspense>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Harness />
  </StrictMode>,
);
report('ready');
