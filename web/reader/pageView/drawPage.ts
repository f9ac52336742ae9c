// Draws one page into a fresh opaque canvas with the PDF library's selectable text layer over it,
// its text read while the canvas draws; the caller swaps both in once they are complete, so the
// previous drawing stays until then.
import { TextLayer, type PageViewport, type PDFPageProxy } from 'pdfjs-dist/legacy/build/pdf.mjs';
import type { TextContent } from 'pdfjs-dist/types/src/display/api';
import { serializedRender, type SerializedRender } from '../../pdf';

export class CanvasUnavailableError extends Error {
  override readonly name = 'CanvasUnavailableError';
  readonly code = 'canvas-unavailable';
  constructor() {
    super('無法建立 PDF 畫布');
  }
}

export interface PageDrawing {
  canvas: HTMLCanvasElement;
  textLayer: HTMLDivElement;
  /** One element per text item, for the selection. */
  textElements: HTMLElement[];
  /** Call once the text layer is in the document: stretches each span to its item's exact width. */
  fitTextWidths(): void;
}

interface TextItemLike {
  str?: string;
  width?: number;
  transform?: number[];
}

/**
 * The text layer sizes each span from a canvas measurement at the screen's pixel ratio, which
 * differs from the laid-out text by a few tenths of a percent; a long line then ends pixels away
 * from its glyphs. Measuring the laid-out spans (one layout, all reads before any write) and
 * stretching each to its item's width keeps every span over its glyphs.
 */
function stretchSpans(holder: HTMLElement, spans: readonly HTMLElement[], items: readonly TextItemLike[], scale: number): void {
  const minFontSize = parseFloat(holder.style.getPropertyValue('--min-font-size')) || 1;
  const widths = spans.map((span) => span.offsetWidth);
  spans.forEach((span, n) => {
    const item = items[n];
    const transform = item?.transform;
    if (!item?.str?.trim() || !(item.width! > 0) || !transform || transform[1] !== 0 || transform[2] !== 0 || !(widths[n] > 0)) return;
    span.style.setProperty('--scale-x', String((item.width! * scale * minFontSize) / widths[n]));
  });
}

/** Gives a canvas's backing store back at once rather than at the next garbage collection. */
export function releaseCanvas(canvas: HTMLCanvasElement): void {
  canvas.width = 0;
  canvas.height = 0;
}

export interface PendingDrawing {
  readonly promise: Promise<PageDrawing>;
  cancel(): void;
}

/**
 * The text layer's glyph boxes are sized from --total-scale-factor; setting it to the viewport's
 * scale on the layer itself lays the invisible text over the drawn glyphs at every zoom.
 */
function textLayerHolder(viewport: PageViewport): HTMLDivElement {
  const holder = document.createElement('div');
  holder.className = 'textLayer';
  holder.style.setProperty('--total-scale-factor', String(viewport.scale));
  holder.style.setProperty('--scale-round-x', '1px');
  holder.style.setProperty('--scale-round-y', '1px');
  holder.style.width = `${viewport.width}px`;
  holder.style.height = `${viewport.height}px`;
  return holder;
}

export function drawPage(
  page: PDFPageProxy,
  textContent: Promise<TextContent>,
  viewport: PageViewport,
  pixelRatio: number,
  label: string,
): PendingDrawing {
  let render: SerializedRender | undefined;
  let layer: TextLayer | undefined;
  let cancelled = false;
  const canvas = document.createElement('canvas');
  const run = async (): Promise<PageDrawing> => {
    const context = canvas.getContext('2d', { alpha: false });
    if (!context) throw new CanvasUnavailableError();
    canvas.width = Math.floor(viewport.width * pixelRatio);
    canvas.height = Math.floor(viewport.height * pixelRatio);
    canvas.style.width = `${viewport.width}px`;
    canvas.style.height = `${viewport.height}px`;
    canvas.setAttribute('aria-label', label);
    const holder = textLayerHolder(viewport);
    render = serializedRender(page, {
      canvas,
      canvasContext: context,
      viewport,
      ...(pixelRatio !== 1 ? { transform: [pixelRatio, 0, 0, pixelRatio, 0, 0] } : {}),
    });
    const content = await Promise.all([render.promise, textContent]).then(
      ([, text]) => text,
      (error: unknown) => {
        render?.cancel();
        throw error;
      },
    );
    if (cancelled) throw new DOMException('superseded', 'AbortError');
    layer = new TextLayer({ textContentSource: content, container: holder, viewport });
    await layer.render();
    const spans = layer.textDivs;
    const items = (content.items as TextItemLike[]).filter((item) => item.str !== undefined);
    return {
      canvas,
      textLayer: holder,
      textElements: spans,
      fitTextWidths: () => stretchSpans(holder, spans, items, viewport.scale),
    };
  };
  return {
    promise: run(),
    cancel() {
      cancelled = true;
      render?.cancel();
      layer?.cancel();
      releaseCanvas(canvas);
    },
  };
}
