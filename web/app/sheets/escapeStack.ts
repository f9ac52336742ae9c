// One stack of close actions for the whole page: only the newest panel answers the Escape key.
import { useEffect, useRef } from 'react';

interface EscapeEntry {
  close: () => void;
}

const entries: EscapeEntry[] = [];
let listening = false;

function onKeyDown(event: KeyboardEvent): void {
  if (event.key !== 'Escape') return;
  if (!fireEscape()) return;
  event.preventDefault();
  event.stopPropagation();
}

function register(entry: EscapeEntry): () => void {
  entries.push(entry);
  if (!listening && typeof window !== 'undefined') {
    window.addEventListener('keydown', onKeyDown);
    listening = true;
  }
  return () => {
    const index = entries.lastIndexOf(entry);
    if (index >= 0) entries.splice(index, 1);
    if (entries.length === 0 && listening) {
      window.removeEventListener('keydown', onKeyDown);
      listening = false;
    }
  };
}

/** Runs the newest close action, as the Escape key would; reports whether there was one. */
export function fireEscape(): boolean {
  const top = entries[entries.length - 1];
  if (!top) return false;
  top.close();
  return true;
}

/** While `active`, the component's latest `close` is on the Escape stack. */
export function useEscapeToClose(active: boolean, close: () => void): void {
  const latest = useRef(close);
  useEffect(() => {
    latest.current = close;
  });
  useEffect(() => {
    if (!active) return;
    return register({ close: () => latest.current() });
  }, [active]);
}
