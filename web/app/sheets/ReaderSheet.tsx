// The animated panel every floating view of the reader uses: a centred card, a side panel on wide
// windows, or a bottom sheet that can be dragged away on narrow ones.
import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
} from 'react';
import { createPortal } from 'react-dom';
import { X } from '@phosphor-icons/react';
import { useBackdropDismiss } from './backdropDismiss';
import { useEscapeToClose } from './escapeStack';
import { trapFocusInSheet } from './focusTrap';
import {
  CLOSING_MARGIN,
  DRAG_THRESHOLD,
  FALLBACK_CLOSING_HEIGHT,
  OPENING_OFFSET,
  prefersReducedMotion,
  STALE_VELOCITY_MS,
  shouldDismissSheet,
  stepSpring,
  type SpringState,
} from './sheetMotion';
import './sheets.css';

export interface ReaderSheetProps {
  title: string;
  eyebrow?: string;
  onClose: () => void;
  children?: ReactNode;
  className?: string;
  /** Show as a right-hand panel on windows at least 768 px wide. */
  desktopSide?: boolean;
}

interface DragRecord {
  pointerId: number;
  startY: number;
  startOffset: number;
  lastY: number;
  lastTime: number;
  moved: boolean;
}

interface Motion extends SpringState {
  frame: number;
  drag: DragRecord | undefined;
  lastWasDrag: boolean;
}

export function ReaderSheet({ title, eyebrow, onClose, children, className, desktopSide = false }: ReaderSheetProps) {
  const [portal] = useState(() => {
    const element = document.createElement('div');
    element.className = 'reader-sheet-portal';
    return element;
  });
  const sheetRef = useRef<HTMLElement>(null);
  const motion = useRef<Motion>({ offset: 0, speed: 0, frame: 0, drag: undefined, lastWasDrag: false });
  const onCloseRef = useRef(onClose);
  const titleId = useId();

  useEffect(() => {
    onCloseRef.current = onClose;
  });

  const paint = useCallback(() => {
    const sheet = sheetRef.current;
    if (sheet) sheet.style.transform = `translate3d(0, ${motion.current.offset}px, 0)`;
  }, []);

  const stop = useCallback(() => {
    if (motion.current.frame) cancelAnimationFrame(motion.current.frame);
    motion.current.frame = 0;
  }, []);

  const animateTo = useCallback(
    (target: number, closing: boolean) => {
      const m = motion.current;
      stop();
      if (prefersReducedMotion()) {
        m.offset = 0;
        m.speed = 0;
        paint();
        if (closing) onCloseRef.current();
        return;
      }
      let last = performance.now();
      const tick = (now: number) => {
        const atRest = stepSpring(m, target, (now - last) / 1000);
        last = now;
        paint();
        if (atRest) {
          m.frame = 0;
          if (closing) onCloseRef.current();
          return;
        }
        m.frame = requestAnimationFrame(tick);
      };
      m.frame = requestAnimationFrame(tick);
    },
    [paint, stop],
  );

  const close = useCallback(() => {
    const height = sheetRef.current?.getBoundingClientRect().height || FALLBACK_CLOSING_HEIGHT;
    animateTo(height + CLOSING_MARGIN, true);
  }, [animateTo]);

  useEscapeToClose(true, close);

  useLayoutEffect(() => {
    document.body.appendChild(portal);
    const sheet = sheetRef.current!;
    const release = trapFocusInSheet(sheet);

    const viewport = window.visualViewport;
    const trackViewport = () => {
      if (!viewport || viewport.scale !== 1) return;
      portal.style.setProperty('--reader-visual-height', `${viewport.height}px`);
      portal.style.setProperty('--reader-visual-top', `${viewport.offsetTop}px`);
    };
    trackViewport();
    viewport?.addEventListener('resize', trackViewport);
    viewport?.addEventListener('scroll', trackViewport);

    motion.current.offset = prefersReducedMotion() ? 0 : OPENING_OFFSET;
    motion.current.speed = 0;
    paint();
    animateTo(0, false);

    return () => {
      stop();
      viewport?.removeEventListener('resize', trackViewport);
      viewport?.removeEventListener('scroll', trackViewport);
      release();
      portal.remove();
    };
  }, [portal, paint, stop, animateTo]);

  const previousTitle = useRef(title);
  useLayoutEffect(() => {
    if (previousTitle.current !== title) {
      previousTitle.current = title;
      stop();
      motion.current.offset = 0;
      motion.current.speed = 0;
      paint();
    }
    sheetRef.current?.focus({ preventScroll: true });
  }, [title, paint, stop]);

  const sheetHeight = () => sheetRef.current?.getBoundingClientRect().height ?? 0;

  const onHandlePointerDown = (event: ReactPointerEvent<HTMLButtonElement>) => {
    if (!event.isPrimary || event.button !== 0) return;
    stop();
    const m = motion.current;
    m.drag = {
      pointerId: event.pointerId,
      startY: event.clientY,
      startOffset: m.offset,
      lastY: event.clientY,
      // Drag times are read from the page's clock as the event is handled, the clock the spring's frames use too.
      lastTime: performance.now(),
      moved: false,
    };
    m.lastWasDrag = false;
    event.currentTarget.setPointerCapture(event.pointerId);
  };

  const onHandlePointerMove = (event: ReactPointerEvent<HTMLButtonElement>) => {
    const m = motion.current;
    const drag = m.drag;
    if (!drag || drag.pointerId !== event.pointerId) return;
    const distance = event.clientY - drag.startY;
    if (Math.abs(distance) > DRAG_THRESHOLD) drag.moved = true;
    const now = performance.now();
    const elapsed = now - drag.lastTime;
    if (elapsed > 0) m.speed = ((event.clientY - drag.lastY) / elapsed) * 1000;
    drag.lastY = event.clientY;
    drag.lastTime = now;
    m.offset = Math.max(0, drag.startOffset + distance);
    paint();
  };

  const onHandlePointerUp = (event: ReactPointerEvent<HTMLButtonElement>) => {
    const m = motion.current;
    const drag = m.drag;
    if (!drag || drag.pointerId !== event.pointerId) return;
    m.drag = undefined;
    if (event.currentTarget.hasPointerCapture(event.pointerId)) {
      event.currentTarget.releasePointerCapture(event.pointerId);
    }
    if (performance.now() - drag.lastTime > STALE_VELOCITY_MS) m.speed = 0;
    m.lastWasDrag = drag.moved;
    if (!drag.moved) return;
    if (shouldDismissSheet(m.offset, m.speed, sheetHeight())) close();
    else animateTo(0, false);
  };

  const onHandleDragLost = (event: ReactPointerEvent<HTMLButtonElement>) => {
    const m = motion.current;
    if (!m.drag || m.drag.pointerId !== event.pointerId) return;
    m.drag = undefined;
    m.lastWasDrag = true;
    m.speed = 0;
    animateTo(0, false);
  };

  const onHandleClick = (event: ReactMouseEvent<HTMLButtonElement>) => {
    const fromKeyboard = event.detail === 0;
    const endedDrag = motion.current.lastWasDrag;
    motion.current.lastWasDrag = false;
    if (fromKeyboard || !endedDrag) close();
  };

  const backdrop = useBackdropDismiss(close);

  const overlayClass = `reader-sheet-overlay${desktopSide ? ' reader-sheet-side' : ''}`;
  const sheetClass = `reader-sheet${className ? ` ${className}` : ''}`;

  return createPortal(
    <div className={overlayClass} {...backdrop}>
      <section
        ref={sheetRef}
        className={sheetClass}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
      >
        <button
          type="button"
          className="reader-sheet-handle"
          aria-label="關閉面板，返回閱讀"
          onPointerDown={onHandlePointerDown}
          onPointerMove={onHandlePointerMove}
          onPointerUp={onHandlePointerUp}
          onPointerCancel={onHandleDragLost}
          onLostPointerCapture={onHandleDragLost}
          onClick={onHandleClick}
        >
          <span className="reader-sheet-handle-bar" aria-hidden="true" />
        </button>
        <header className="reader-sheet-header">
          <div className="reader-sheet-heading">
            {eyebrow ? <p className="reader-sheet-eyebrow">{eyebrow}</p> : null}
            <h2 id={titleId}>{title}</h2>
          </div>
          <button type="button" className="reader-sheet-close" aria-label={`關閉${title}`} onClick={close}>
            <X size={18} weight="bold" aria-hidden="true" />
          </button>
        </header>
        <div className="reader-sheet-body">{children}</div>
      </section>
    </div>,
    portal,
  );
}
