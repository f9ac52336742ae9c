// The document selection as the source page view reads it: only a selection held inside its root.

export interface SelectionAdapter {
  getSelection(root: Element): Selection | undefined;
  getSelectionRects(root: Element): DOMRect[];
  clearSelection(): void;
  getSelectedText(root: Element): string;
}

function heldInside(root: Element): Selection | undefined {
  const selection = root.ownerDocument.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return undefined;
  const range = selection.getRangeAt(0);
  return root.contains(range.startContainer) && root.contains(range.endContainer) ? selection : undefined;
}

export const selectionAdapter: SelectionAdapter = {
  getSelection: heldInside,
  getSelectionRects(root) {
    const selection = heldInside(root);
    return selection ? [...selection.getRangeAt(0).getClientRects()] : [];
  },
  clearSelection() {
    document.getSelection()?.removeAllRanges();
  },
  getSelectedText(root) {
    return heldInside(root)?.toString() ?? '';
  },
};
