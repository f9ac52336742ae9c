// pdf.js on its own, drawing a page as the source page view does (same viewport, pixel ratio and
// text layer), for the benchmark's baseline.
import { TextLayer, type PDFDocumentProxy } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { renderOutputScale } from '../../../web/reader';
import { releaseCanvas } from '../../../web/reader/pageView/drawPage';

/** Milliseconds from asking for the page to a drawn canvas with its text layer. */
export async function drawDirectly(pdf: PDFDocumentProxy, pageIndex: number, zoom: number): Promise<number> {
  const started = performance.now();
  const host = document.querySelector('.pdf-host')!;
  const renderWidth = Math.min(920, Math.max(280, host.clientWidth));
  const page = await pdf.getPage(pageIndex + 1);
  const textContent = await page.getTextContent();
  const viewport = page.getViewport({ scale: (renderWidth * zoom) / page.getViewport({ scale: 1 }).width });
  const ratio = renderOutputScale(viewport.width, viewport.height, window.devicePixelRatio);
  const canvas = document.createElement('canvas');
  canvas.width = Math.floor(viewport.width * ratio);
  canvas.height = Math.floor(viewport.height * ratio);
  const context = canvas.getContext('2d', { alpha: false })!;
  await page.render({ canvas, canvasContext: context, viewport, transform: ratio !== 1 ? [ratio, 0, 0, ratio, 0, 0] : undefined }).promise;
  const holder = document.createElement('div');
  holder.className = 'textLayer';
  holder.style.setProperty('--total-scale-factor', String(viewport.scale));
  await new TextLayer({ textContentSource: textContent, container: holder, viewport }).render();
  const elapsed = performance.now() - started;
  releaseCanvas(canvas);
  return elapsed;
}
