// Where the source page's selection toolbar stands, in the host's scrolled coordinates.

export const TOOLBAR_SIDE_MARGIN = 138;
export const TOOLBAR_TOP_MARGIN = 54;
export const TOOLBAR_GAP = 12;

export interface BoxLike {
  left: number;
  top: number;
  width: number;
}

export interface ScrollBox {
  scrollLeft: number;
  scrollTop: number;
  scrollWidth: number;
}

/** The bottom centre of the toolbar: above the selection's first rectangle, kept off the edges. */
export function selectionToolbarPosition(first: BoxLike, host: Pick<BoxLike, 'left' | 'top'>, scroll: ScrollBox) {
  const centre = first.left + first.width / 2 - host.left + scroll.scrollLeft;
  return {
    left: Math.min(
      Math.max(TOOLBAR_SIDE_MARGIN, scroll.scrollWidth - TOOLBAR_SIDE_MARGIN),
      Math.max(TOOLBAR_SIDE_MARGIN, centre),
    ),
    top: Math.max(TOOLBAR_TOP_MARGIN, first.top - host.top + scroll.scrollTop - TOOLBAR_GAP),
  };
}
