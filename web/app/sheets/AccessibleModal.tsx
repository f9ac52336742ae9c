// A plain modal dialog whose look belongs to the caller; it shares the Escape stack and the focus
// trap with the sheets.
import { useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useBackdropDismiss } from './backdropDismiss';
import { useEscapeToClose } from './escapeStack';
import { trapFocusInSheet } from './focusTrap';

export interface AccessibleModalProps {
  open: boolean;
  onClose: () => void;
  overlayClassName?: string;
  surfaceClassName?: string;
  ariaLabel: string;
  children?: ReactNode;
  /** Whether a click on the overlay itself closes the dialog. */
  closeOnBackdrop?: boolean;
}

export function AccessibleModal({
  open,
  onClose,
  overlayClassName,
  surfaceClassName,
  ariaLabel,
  children,
  closeOnBackdrop = false,
}: AccessibleModalProps) {
  const [portal, setPortal] = useState<HTMLElement | null>(null);
  const surfaceRef = useRef<HTMLDivElement>(null);
  const backdrop = useBackdropDismiss(() => {
    if (closeOnBackdrop) onClose();
  });

  useEscapeToClose(open, onClose);

  useLayoutEffect(() => {
    if (!open || typeof document === 'undefined') return;
    const element = document.createElement('div');
    element.setAttribute('data-accessible-modal-portal', 'true');
    document.body.appendChild(element);
    setPortal(element);
    return () => {
      element.remove();
      setPortal(null);
    };
  }, [open]);

  useLayoutEffect(() => {
    const surface = surfaceRef.current;
    if (!open || !portal || !surface) return;
    return trapFocusInSheet(surface);
  }, [open, portal]);

  if (!open) return null;

  const content = (
    <div className={overlayClassName} {...backdrop}>
      <div
        ref={surfaceRef}
        className={surfaceClassName}
        role="dialog"
        aria-modal="true"
        aria-label={ariaLabel}
        tabIndex={-1}
      >
        {children}
      </div>
    </div>
  );

  if (typeof document === 'undefined') return content;
  return portal ? createPortal(content, portal) : null;
}
