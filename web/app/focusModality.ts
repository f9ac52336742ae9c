// Focus rings are for the keyboard. The root element says how the reader last moved through the
// program: data-focus "keyboard" after a key that moves focus or acts on what has it, "pointer"
// after a press of a mouse, a pen or a finger (and at start, before any key). The design system
// draws focus rings only in keyboard mode (theme.css): an engine's own guess differs, and
// WebKitGTK rings what a script focuses after a click (a sheet's first control, the button a
// closed sheet gives focus back to), so rings stayed on after the reader moved on with the mouse.

/** Keys that move focus or act on the focused control; typing text changes nothing. */
const FOCUS_KEYS = new Set(['Tab', 'Enter', ' ', 'Escape', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown']);

/** Keeps the root's focus mode up to date; gives back the function that stops it. */
export function installFocusModality(root: HTMLElement = document.documentElement): () => void {
  const view = root.ownerDocument.defaultView ?? window;
  root.dataset.focus = 'pointer';
  // Only the reader's own input counts: an event a script makes says nothing of how they move.
  const onKey = (event: KeyboardEvent) => {
    if (event.isTrusted && FOCUS_KEYS.has(event.key) && !event.altKey && !event.ctrlKey && !event.metaKey) root.dataset.focus = 'keyboard';
  };
  const onPointer = (event: PointerEvent) => {
    if (event.isTrusted) root.dataset.focus = 'pointer';
  };
  view.addEventListener('keydown', onKey, true);
  view.addEventListener('pointerdown', onPointer, true);
  return () => {
    view.removeEventListener('keydown', onKey, true);
    view.removeEventListener('pointerdown', onPointer, true);
    delete root.dataset.focus;
  };
}
