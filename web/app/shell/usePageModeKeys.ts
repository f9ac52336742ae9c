// The arrow keys of page-by-page reading: a step of one page, never while text is selected or a
// dialog is open.
import { useEffect, useRef } from 'react';
import { arrowKeyPageDelta, dialogIsOpen, textIsSelected } from '../../reader';

export function usePageModeKeys(active: boolean, move: (step: -1 | 1) => void): void {
  const moveRef = useRef(move);
  moveRef.current = move;
  useEffect(() => {
    if (!active) return undefined;
    const onKey = (event: KeyboardEvent) => {
      const step = arrowKeyPageDelta(event, dialogIsOpen(document), textIsSelected(document));
      if (step === 0) return;
      event.preventDefault();
      moveRef.current(step);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [active]);
}
