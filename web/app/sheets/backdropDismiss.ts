// Closing by the overlay: a click closes only when the press began on the overlay too, so a press
// that starts inside the surface (selecting text, say) and ends on the overlay leaves it open.
import { useRef, type MouseEvent, type PointerEvent } from 'react';

/** The overlay's pointer-down and click handlers; `dismiss` runs on a click of the overlay itself. */
export function useBackdropDismiss(dismiss: () => void) {
  const pressedOverlay = useRef(false);
  return {
    onPointerDown: (event: PointerEvent) => {
      pressedOverlay.current = event.target === event.currentTarget;
    },
    onClick: (event: MouseEvent) => {
      const pressed = pressedOverlay.current;
      pressedOverlay.current = false;
      if (pressed && event.target === event.currentTarget) dismiss();
    },
  };
}
