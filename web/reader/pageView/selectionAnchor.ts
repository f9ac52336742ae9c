// A selection on the source page's text layer as a source anchor with its quote.
import { orderSelectionFragments, type PositionedFragment } from '../../pdf';
import { collapseWhitespace, createSelectionAnchor, normalizeSelectionRects, quoteSelectorForRange, type SourceAnchor } from '../../store';

export interface SelectionOnPage {
  range: Range;
  textLayer: Element;
  /** The text layer's elements, one per text item. */
  textElements: readonly Element[];
  documentId: string;
  documentHash: string;
  pageIndex: number;
}

/** The range clipped to each text element it touches, in screen pixels; empty pieces dropped. */
export function selectionFragments(range: Range, elements: readonly Element[]): PositionedFragment[] {
  const fragments: PositionedFragment[] = [];
  for (const element of elements) {
    if (!range.intersectsNode(element)) continue;
    const piece = element.ownerDocument.createRange();
    piece.selectNodeContents(element);
    if (element.contains(range.startContainer)) piece.setStart(range.startContainer, range.startOffset);
    if (element.contains(range.endContainer)) piece.setEnd(range.endContainer, range.endOffset);
    const text = collapseWhitespace(piece.toString());
    const box = piece.getBoundingClientRect();
    if (text !== '' && box.width > 0 && box.height > 0) {
      fragments.push({ text, left: box.left, top: box.top, right: box.right, bottom: box.bottom });
    }
  }
  return fragments;
}

/** The anchor of the selection, or nothing when it holds no text or no rectangle on the page. */
export function anchorForSelection({ range, textLayer, textElements, documentId, documentHash, pageIndex }: SelectionOnPage): SourceAnchor | undefined {
  const layerBox = textLayer.getBoundingClientRect();
  const fragments = selectionFragments(range, textElements);
  const ordered = fragments.length > 0 && layerBox.width > 0 ? orderSelectionFragments(fragments, layerBox.width).text : '';
  const selectedText = ordered !== '' ? ordered : collapseWhitespace(range.toString());
  if (selectedText === '' || !(layerBox.width > 0) || !(layerBox.height > 0)) return undefined;
  const rects = normalizeSelectionRects(layerBox, range.getClientRects());
  if (rects.length === 0) return undefined;
  const quote = quoteSelectorForRange(textLayer, range, selectedText);
  return createSelectionAnchor({ documentId, documentHash, pageIndex, selectedText, rects, quote });
}
