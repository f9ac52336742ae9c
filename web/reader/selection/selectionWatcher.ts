// Watches the document selection for the reading toolbar: only the last event of a burst is
// looked at, 120 ms after it.
import { SELECTION_ROOT, type ReadingSelection } from './readingMarkup';
import { selectionWithSources } from './selectionWithSources';

export const SELECTION_CHECK_DELAY_MS = 120;

const EVENTS = ['selectionchange', 'pointerup', 'keyup'] as const;

export interface SelectionWatch {
  /** While true (the source sheet is open) a check changes nothing. */
  frozen(): boolean;
  /** The detected selection, or nothing to hide the toolbar. */
  onSelection(selection: ReadingSelection | undefined): void;
}

/** What a check finds: nothing while a dialog is open or without a selection root. */
export function checkReadingSelection(document: Document): ReadingSelection | undefined {
  if (document.querySelector('[role="dialog"]')) return undefined;
  const root = document.querySelector(`[${SELECTION_ROOT}]`);
  return root ? selectionWithSources(root, document.getSelection()) : undefined;
}

/** Installs the watcher; the returned function removes it and cancels the pending check. */
export function watchReadingSelection(document: Document, watch: SelectionWatch): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const check = () => {
    timer = undefined;
    if (!watch.frozen()) watch.onSelection(checkReadingSelection(document));
  };
  const schedule = () => {
    clearTimeout(timer);
    timer = setTimeout(check, SELECTION_CHECK_DELAY_MS);
  };
  for (const name of EVENTS) document.addEventListener(name, schedule);
  return () => {
    clearTimeout(timer);
    for (const name of EVENTS) document.removeEventListener(name, schedule);
  };
}
