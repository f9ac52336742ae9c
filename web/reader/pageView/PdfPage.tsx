// The printed page: a canvas drawing with the PDF library's invisible, selectable text layer over
// it; zooms by buttons, pinch, Control/Command with the wheel and double tap; turns a selection
// into a source anchor.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import type { PDFDocumentProxy } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { Warning } from '@phosphor-icons/react';
import { anchorMatchesPage, type SourceAnchor } from '../../store';
import { columnLines } from './columnLines';
import { drawPage, releaseCanvas, type PageDrawing } from './drawPage';
import { anchorForSelection } from './selectionAnchor';
import { selectionAdapter } from './selectionAdapter';
import { columnScrollRatio, detectTextColumn, fitColumnZoom } from './textColumn';
import { cachedTextContent } from './textContentCache';
import { selectionToolbarPosition } from './toolbarPosition';
import { clampZoom, renderOutputScale, zoomAboutPoint } from './zoom';
import { ZoomGestures, type Point } from './zoomGestures';
import './pdfPage.css';

export type SelectionAction = 'expand' | 'translate' | 'explain' | 'ask' | 'visualize' | 'verify' | 'note';

export interface PdfPageProps {
  document: Pick<PDFDocumentProxy, 'getPage'>;
  documentId: string;
  documentHash: string;
  pageIndex: number;
  zoom: number;
  onZoomChange(zoom: number): void;
  onAction(action: SelectionAction, anchor: SourceAnchor): void;
  onSaveSelection?(anchor: SourceAnchor): void;
  sourceAnchor?: SourceAnchor | null;
}

type Status = 'loading' | 'ready' | 'error';

interface Rendered {
  pageIndex: number;
  width: number;
  height: number;
  zoom: number;
}

interface Toolbar {
  anchor: SourceAnchor;
  left: number;
  top: number;
}

const MIN_RENDER_WIDTH = 280;
const MAX_RENDER_WIDTH = 920;
/** A turn shows its loading label only once it takes this long; a quick turn changes nothing on screen. */
const SLOW_TURN_MS = 300;

const ACTIONS: [SelectionAction, string][] = [
  ['expand', '展開'],
  ['translate', '翻譯'],
  ['explain', '解釋'],
  ['ask', '提問'],
  ['visualize', '概念圖'],
  ['verify', '查證'],
  ['note', 'AI筆記'],
];

function innerWidth(element: HTMLElement): number {
  const style = getComputedStyle(element);
  return element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
}

export function PdfPage(props: PdfPageProps) {
  const { document: pdf, documentId, documentHash, pageIndex, zoom, onAction, onSaveSelection, sourceAnchor } = props;
  const hostRef = useRef<HTMLDivElement>(null);
  const zoomBoxRef = useRef<HTMLDivElement>(null);
  const drawingRef = useRef<HTMLDivElement>(null);
  const [availableWidth, setAvailableWidth] = useState(0);
  const [status, setStatus] = useState<Status>('loading');
  const [slowTurn, setSlowTurn] = useState(false);
  const [rendered, setRendered] = useState<Rendered>();
  const [preview, setPreview] = useState<number>();
  const [toolbar, setToolbar] = useState<Toolbar>();

  // Read through refs: a parent's inline callback must not redraw the page on every render.
  const onZoomChangeRef = useRef(props.onZoomChange);
  onZoomChangeRef.current = props.onZoomChange;
  const effectiveZoom = preview ?? zoom;
  const effectiveRef = useRef(effectiveZoom);
  const previewRef = useRef(preview);
  const drawnRef = useRef<{ pageIndex: number; drawing: PageDrawing } | undefined>(undefined);
  const fittedRef = useRef(new Set<string>());
  const pendingColumnRef = useRef<number | undefined>(undefined);
  const keepPointRef = useRef<Point | undefined>(undefined);
  const scrollRef = useRef({ left: 0, top: 0 });
  const previousEffectiveRef = useRef(effectiveZoom);

  useEffect(() => {
    effectiveRef.current = effectiveZoom;
    previewRef.current = preview;
  });

  useLayoutEffect(() => {
    const host = hostRef.current!;
    const measure = () => setAvailableWidth(innerWidth(host));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(host);
    return () => observer.disconnect();
  }, []);

  useEffect(() => {
    fittedRef.current.clear();
  }, [pdf]);

  useEffect(
    () => () => {
      const drawn = drawnRef.current?.drawing.canvas;
      if (drawn) releaseCanvas(drawn);
    },
    [],
  );

  // A layout effect: the turn starts in the commit that asked for it, not after the next paint.
  useLayoutEffect(() => {
    if (!(availableWidth > 0)) return undefined;
    let current = true;
    let pending: ReturnType<typeof drawPage> | undefined;
    let slowTimer: ReturnType<typeof setTimeout> | undefined;
    if (drawnRef.current?.pageIndex !== pageIndex) {
      setStatus('loading');
      slowTimer = setTimeout(() => setSlowTurn(true), SLOW_TURN_MS);
    }
    setToolbar(undefined);
    void (async () => {
      const page = await pdf.getPage(pageIndex + 1);
      if (!current) return;
      const pageWidth = page.getViewport({ scale: 1 }).width;
      const renderWidth = Math.min(MAX_RENDER_WIDTH, Math.max(MIN_RENDER_WIDTH, availableWidth));
      const viewport = page.getViewport({ scale: (renderWidth * zoom) / pageWidth });
      const ratio = renderOutputScale(viewport.width, viewport.height, window.devicePixelRatio || 1);
      // The text is read while the canvas draws; a column fit that changes the zoom drops the drawing.
      const textContent = cachedTextContent(pdf, pageIndex, () => page.getTextContent());
      pending = drawPage(page, textContent, viewport, ratio, `PDF 第 ${pageIndex + 1} 頁`);
      pending.promise.catch(() => undefined);
      const fitKey = `${pageIndex}:${Math.round(availableWidth)}`;
      if (!fittedRef.current.has(fitKey)) {
        fittedRef.current.add(fitKey);
        const column = detectTextColumn(columnLines((await textContent).items));
        if (!current) return;
        const fit = fitColumnZoom({ availableWidth, pageWidth, column, renderWidth });
        if (fit > zoom && zoom <= 1) {
          pending.cancel();
          pendingColumnRef.current = columnScrollRatio(column, pageWidth);
          onZoomChangeRef.current(fit);
          return;
        }
      }
      const drawing = await pending.promise;
      if (!current) return;
      const previous = drawnRef.current?.drawing.canvas;
      drawingRef.current!.replaceChildren(drawing.canvas, drawing.textLayer);
      if (previous) releaseCanvas(previous);
      drawing.fitTextWidths();
      drawnRef.current = { pageIndex, drawing };
      // The new drawing, its size and the ready state land in one commit, before the next frame:
      // no frame shows the new canvas under the old page's box or loading state.
      flushSync(() => {
        setRendered({ pageIndex, width: viewport.width, height: viewport.height, zoom });
        setStatus('ready');
        setSlowTurn(false);
      });
      clearTimeout(slowTimer);
      const host = hostRef.current!;
      if (pendingColumnRef.current !== undefined) {
        const ratioLeft = pendingColumnRef.current;
        pendingColumnRef.current = undefined;
        requestAnimationFrame(() => host.scrollTo(Math.round(ratioLeft * host.scrollWidth), 0));
      }
    })().catch((error: unknown) => {
      if (!current) return;
      console.warn('[PdfPage] 這一頁無法顯示', error);
      clearTimeout(slowTimer);
      setSlowTurn(false);
      setStatus('error');
    });
    return () => {
      current = false;
      clearTimeout(slowTimer);
      pending?.cancel();
    };
  }, [pdf, pageIndex, zoom, availableWidth]);

  useLayoutEffect(() => {
    if (zoom === 1 && pendingColumnRef.current === undefined) hostRef.current?.scrollTo(0, 0);
  }, [zoom, pageIndex]);

  // Keeps the point under the fingers or the pointer in place as the shown zoom changes.
  useLayoutEffect(() => {
    const previous = previousEffectiveRef.current;
    previousEffectiveRef.current = effectiveZoom;
    if (previous === effectiveZoom || pendingColumnRef.current !== undefined) return;
    const host = hostRef.current!;
    const box = zoomBoxRef.current!;
    const point = keepPointRef.current ?? { x: host.clientWidth / 2, y: host.clientHeight / 2 };
    keepPointRef.current = undefined;
    const next = zoomAboutPoint({
      from: previous,
      to: effectiveZoom,
      pointX: point.x,
      pointY: point.y,
      scrollLeft: scrollRef.current.left,
      scrollTop: scrollRef.current.top,
      originX: box.offsetLeft,
      originY: box.offsetTop,
    });
    host.scrollLeft = next.scrollLeft;
    host.scrollTop = next.scrollTop;
    scrollRef.current = { left: host.scrollLeft, top: host.scrollTop };
  }, [effectiveZoom]);

  const evaluateSelection = useCallback(() => {
    const host = hostRef.current;
    const drawn = drawnRef.current;
    const layer = drawn?.drawing.textLayer;
    if (!host || !drawn || !layer) return;
    const selection = selectionAdapter.getSelection(layer);
    const range = selection?.getRangeAt(0);
    if (!range || !layer.contains(range.commonAncestorContainer)) {
      setToolbar(undefined);
      return;
    }
    const anchor = anchorForSelection({ range, textLayer: layer, textElements: drawn.drawing.textElements, documentId, documentHash, pageIndex });
    const first = range.getClientRects()[0];
    if (!anchor || !first) return;
    const hostBox = host.getBoundingClientRect();
    setToolbar({ anchor, ...selectionToolbarPosition(first, hostBox, host) });
  }, [documentId, documentHash, pageIndex]);

  const gesturesRef = useRef<ZoomGestures | undefined>(undefined);
  const evaluateRef = useRef(evaluateSelection);
  evaluateRef.current = evaluateSelection;
  if (!gesturesRef.current) {
    gesturesRef.current = new ZoomGestures({
      effectiveZoom: () => effectiveRef.current,
      propose(proposed, point) {
        const next = clampZoom(proposed);
        if (next === effectiveRef.current) return;
        effectiveRef.current = next;
        previewRef.current = next;
        keepPointRef.current = point;
        setPreview(next);
      },
      commit() {
        const next = previewRef.current;
        if (next === undefined) return;
        previewRef.current = undefined;
        setPreview(undefined);
        onZoomChangeRef.current(next);
      },
      dropSelection() {
        selectionAdapter.clearSelection();
        setToolbar(undefined);
      },
      evaluateSelection: () => evaluateRef.current(),
    });
  }
  const gestures = gesturesRef.current;

  useEffect(() => {
    const host = hostRef.current!;
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) return;
      event.preventDefault();
      const box = host.getBoundingClientRect();
      gestures.wheel(event.deltaY, { x: event.clientX - box.left, y: event.clientY - box.top });
    };
    host.addEventListener('wheel', onWheel, { passive: false });
    return () => {
      host.removeEventListener('wheel', onWheel);
      gestures.dispose();
    };
  }, [gestures]);

  const hostPoint = (event: { clientX: number; clientY: number }): Point => {
    const box = hostRef.current!.getBoundingClientRect();
    return { x: event.clientX - box.left, y: event.clientY - box.top };
  };

  const scale = rendered ? effectiveZoom / rendered.zoom : 1;
  const previewing = rendered !== undefined && scale !== 1;
  const marked = sourceAnchor && anchorMatchesPage(sourceAnchor, documentId, documentHash, pageIndex) ? sourceAnchor : undefined;
  const stop = (event: { stopPropagation(): void }) => event.stopPropagation();
  const finish = (run: () => void) => {
    run();
    selectionAdapter.clearSelection();
    setToolbar(undefined);
  };

  return (
    <div
      ref={hostRef}
      className={`pdf-host${effectiveZoom > 1 ? ' is-zoomed' : ''}`}
      onScroll={(event) => {
        scrollRef.current = { left: event.currentTarget.scrollLeft, top: event.currentTarget.scrollTop };
      }}
      onPointerDown={(event) => gestures.pointerDown(event.pointerId, hostPoint(event))}
      onPointerMove={(event) => gestures.pointerMove(event.pointerId, hostPoint(event))}
      // Gesture times are read from the page's clock as the event is handled, the clock timers use too.
      onPointerUp={(event) => gestures.pointerUp(event.pointerId, hostPoint(event), performance.now())}
      onPointerCancel={(event) => gestures.pointerCancel(event.pointerId, performance.now())}
      onTouchEnd={() => {
        const time = performance.now();
        setTimeout(() => {
          if (!gestures.recentlyEnded(time)) evaluateRef.current();
        }, 0);
      }}
    >
      <div
        ref={zoomBoxRef}
        className="pdf-zoom-box"
        style={rendered ? { width: rendered.width * scale, height: rendered.height * scale } : undefined}
      >
        <div
          className="pdf-page"
          aria-busy={status === 'loading'}
          data-status={status}
          style={{
            ...(rendered ? { width: rendered.width, height: rendered.height } : {}),
            ...(previewing ? { transform: `scale(${scale})`, transformOrigin: '0 0' } : {}),
          }}
        >
          <div ref={drawingRef} className="pdf-drawing" />
          {marked ? (
            <div className="pdf-saved-passage" aria-label="已保存內容的原文位置">
              {marked.rects.map((rect, position) => (
                <span
                  key={position}
                  style={{
                    left: `${rect.x * 100}%`,
                    top: `${rect.y * 100}%`,
                    width: `${rect.width * 100}%`,
                    height: `${rect.height * 100}%`,
                  }}
                />
              ))}
            </div>
          ) : null}
          {status === 'loading' && (slowTurn || !rendered) ? <div className="pdf-page-loading">正在排版頁面</div> : null}
          {status === 'error' ? (
            <div className="pdf-page-error" role="alert">
              <Warning size={20} aria-hidden="true" /> 這一頁無法顯示
            </div>
          ) : null}
        </div>
      </div>
      {toolbar ? (
        <div
          className="selection-toolbar"
          role="toolbar"
          aria-label="選取文字工具"
          style={{ left: toolbar.left, top: toolbar.top }}
          onMouseDown={(event) => event.preventDefault()}
          onPointerDown={stop}
          onPointerUp={stop}
          onTouchEnd={stop}
        >
          {ACTIONS.map(([action, label]) => (
            <button
              key={action}
              type="button"
              className={action === 'expand' ? 'is-primary' : undefined}
              onClick={() => finish(() => onAction(action, toolbar.anchor))}
            >
              {label}
            </button>
          ))}
          {onSaveSelection ? (
            <button type="button" onClick={() => finish(() => onSaveSelection(toolbar.anchor))}>
              儲存
            </button>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}

export default PdfPage;
