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
    openPdfPage(source: { url?: string; base64?: string }, pageIndex: number, options?: { failPages?: number[] }): Promise<void>;
    showPage(pageIndex: number, zoom?: number): void;
    /** pdf.js alone, as the view draws the page: text content, canvas drawing, text layer; in ms. */
    drawDirectly(pageIndex: number, zoom: number): Promise<number>;
    setZoom(zoom: number): void;
    /** Every drawing started, with its time. */
    draws: { page: number; time: number }[];
    zoomChanges: number[];
    actions: { action: string; anchor: SourceAnchor }[];
    pdfDocument: PDFDocumentProxy;
  }
}

window.draws = [];
window.drawDirectly = (pageIndex, zoom) => drawDirectly(window.pdfDocument, pageIndex, zoom);
window.zoomChanges = [];
window.actions = [];

/** The document with each page's drawings recorded, and the listed pages failing to load. */
function recorded(document: PDFDocumentProxy, failPages: number[]): Shown['document'] {
  return {
    async getPage(number: number) {
      if (failPages.includes(number - 1)) throw new Error('page refused');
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
    const pdf = await openTestPdf(source);
    window.pdfDocument = pdf.document;
    setShown({ document: recorded(pdf.document, options.failPages ?? []), pageIndex });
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
