// The page step of an arrow key in page-by-page reading.

export interface PageKeyEvent {
  key: string;
  defaultPrevented: boolean;
  isComposing: boolean;
  altKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  target: EventTarget | null;
}

const TEXT_ENTRY = 'input, textarea, select, [contenteditable]:not([contenteditable="false"])';
const WIDGET_ROLES = '[role="textbox"], [role="slider"], [role="tablist"], [role="menu"], [role="toolbar"]';

function inWidget(target: EventTarget | null): boolean {
  const element = target instanceof Element ? target : target instanceof Node ? target.parentElement : null;
  return element?.closest(`${TEXT_ENTRY}, ${WIDGET_ROLES}`) != null;
}

/** -1 for ArrowLeft, +1 for ArrowRight, 0 whenever the key belongs to something else. */
export function arrowKeyPageDelta(event: PageKeyEvent, dialogOpen: boolean, textSelected: boolean): -1 | 0 | 1 {
  if (event.defaultPrevented || event.isComposing || event.key === 'Process') return 0;
  if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey || dialogOpen || textSelected) return 0;
  if (inWidget(event.target)) return 0;
  if (event.key === 'ArrowLeft') return -1;
  if (event.key === 'ArrowRight') return 1;
  return 0;
}

/** Whether a dialog is open in the document, for the arrow keys: any role="dialog" or aria-modal="true". */
export function dialogIsOpen(document: Document): boolean {
  return document.querySelector('[role="dialog"], [aria-modal="true"]') !== null;
}

/** Whether the document selection holds text that is not blank. */
export function textIsSelected(document: Document): boolean {
  return (document.getSelection()?.toString() ?? '').trim() !== '';
}
