import { isTableCaptionText } from '../lines/blockTests';
import { minFigureWidth, unionRect, type Rect } from './regions';
import { captionGap, isProseBlock, type FigureBlock } from './resolveFigures';

/**
 * A diagram drawn from strokes and small boxes (an arrow, a frame around a label) is often too
 * thin or too scattered for its painted boxes to make a figure on their own; its labels would then
 * run into the body text. Its caption says where it is: what is painted between the caption and
 * the prose above it, in the caption's width, is the diagram, and the short lines there its labels.
 */

/** How far above its caption a diagram may reach. */
const maxDiagramHeight = 0.4;
/** A diagram is at least this high, with its labels. */
const minDiagramHeight = 0.02;
/** Painted parts a diagram is drawn with at least. */
const minParts = 2;

function overlapsHorizontally(a: Rect, b: Rect): boolean {
  return a.x < b.x + b.width && b.x < a.x + a.width;
}

function bottom(rect: Rect): number {
  return rect.y + rect.height;
}

/** Whether a region stands right above the caption (as the figure it belongs to). */
function isAbove(region: Rect, caption: Rect): boolean {
  return overlapsHorizontally(region, caption) && Math.abs(caption.y - bottom(region)) < captionGap && region.y < caption.y;
}

/**
 * The regions of diagrams above figure captions that no found region stands over: the painted
 * boxes (however thin) and short lines between the caption and the nearest prose above it.
 */
export function diagramsAboveCaptions(boxes: readonly Rect[], blocks: readonly FigureBlock[], regions: readonly Rect[]): Rect[] {
  const diagrams: Rect[] = [];
  for (const caption of blocks) {
    if (caption.kind !== 'caption' || isTableCaptionText(caption.text.trim())) continue;
    if ([...regions, ...diagrams].some((region) => isAbove(region, caption.rect))) continue;
    let reach = Math.max(0, caption.rect.y - maxDiagramHeight);
    for (const block of blocks) {
      const end = bottom(block.rect);
      if (block !== caption && end <= caption.rect.y && overlapsHorizontally(block.rect, caption.rect) && (isProseBlock(block) || block.kind === 'heading')) {
        reach = Math.max(reach, end);
      }
    }
    const inBand = (rect: Rect) => rect.y >= reach && bottom(rect) <= caption.rect.y && overlapsHorizontally(rect, caption.rect);
    const parts = boxes.filter(inBand);
    if (parts.length < minParts) continue;
    let region = parts.reduce(unionRect);
    for (const block of blocks) {
      if (block.kind !== 'caption' && !isProseBlock(block) && inBand(block.rect)) region = unionRect(region, block.rect);
    }
    if (region.width >= minFigureWidth && region.height >= minDiagramHeight) diagrams.push(region);
  }
  return diagrams;
}
