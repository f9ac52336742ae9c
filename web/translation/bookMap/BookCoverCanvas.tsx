// The book's first page as a small cover, drawn through the page's render chain. Until the page
// is drawn whole, the cover shows the book's title on a plain card instead of a blank or half-drawn page.
import { useEffect, useRef, useState } from 'react';
import {
  type ImagePage,
  type PageRenderParameters,
  isRenderCancellation,
  serializedRender,
  type SerializedRender,
} from '../../pdf';

export interface CoverSource {
  getPage(pageNumber: number): Promise<ImagePage>;
}

export const coverScale = 0.48;
const maxPixelRatio = 2;

export interface BookCoverCanvasProps {
  document: CoverSource | null | undefined;
  title: string;
}

export function BookCoverCanvas({ document, title }: BookCoverCanvasProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [drawn, setDrawn] = useState(false);

  useEffect(() => {
    const canvas = canvasRef.current;
    setDrawn(false);
    if (!canvas || !document) return undefined;
    let left = false;
    let render: SerializedRender | undefined;
    void (async () => {
      try {
        const page = await document.getPage(1);
        if (left) return;
        const ratio = Math.min(Math.max(globalThis.devicePixelRatio || 1, 1), maxPixelRatio);
        const viewport = page.getViewport({ scale: coverScale });
        canvas.width = Math.max(1, Math.floor(viewport.width * ratio));
        canvas.height = Math.max(1, Math.floor(viewport.height * ratio));
        canvas.style.aspectRatio = `${viewport.width} / ${viewport.height}`;
        const context = canvas.getContext('2d', { alpha: false });
        if (!context) return;
        const parameters: PageRenderParameters = { canvas, canvasContext: context, viewport };
        if (ratio !== 1) parameters.transform = [ratio, 0, 0, ratio, 0, 0];
        render = serializedRender(page, parameters);
        await render.promise;
        if (!left) setDrawn(true);
      } catch (error) {
        if (!left && !isRenderCancellation(error)) console.warn('無法建立書籍封面', error);
      }
    })();
    return () => {
      left = true;
      render?.cancel();
    };
  }, [document]);

  return (
    <div className="book-cover-frame" data-drawn={drawn ? '' : undefined}>
      <canvas ref={canvasRef} className="book-cover" aria-label={`${title} 封面`} />
      {drawn ? null : (
        <span className="book-cover-placeholder" aria-hidden="true">
          {title}
        </span>
      )}
    </div>
  );
}
