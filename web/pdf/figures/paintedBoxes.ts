import { OPS } from 'pdfjs-dist/legacy/build/pdf.mjs';
import { boxBounds, identityMatrix, matrixFrom, multiplyMatrix, unitSquareBounds, type Box, type Matrix } from './matrix';

/** What the figure finder reads of a page's operator list (pdf.js's operator list satisfies it). */
export interface OperatorList {
  fnArray: ArrayLike<number>;
  argsArray: ArrayLike<unknown>;
}

/** What the figure finder needs of a page (pdf.js's page proxy satisfies it). */
export interface PaintedPage {
  getViewport(options: { scale: number }): { width: number; height: number; transform: number[] };
  getOperatorList(): Promise<OperatorList>;
}

const singleImageOps: ReadonlySet<number> = new Set([
  OPS.paintImageXObject,
  OPS.paintInlineImageXObject,
  OPS.paintImageMaskXObject,
  OPS.paintSolidColorImageMask,
]);

const imageOps: ReadonlySet<number> = new Set([
  ...singleImageOps,
  OPS.paintInlineImageXObjectGroup,
  OPS.paintImageXObjectRepeat,
  OPS.paintImageMaskXObjectGroup,
  OPS.paintImageMaskXObjectRepeat,
]);

function argumentsAt(list: OperatorList, index: number): unknown[] {
  const args = list.argsArray[index];
  return Array.isArray(args) ? args : [];
}

function finiteList(value: unknown, minimum: number): ArrayLike<number> | undefined {
  if (value === null || typeof value !== 'object') return undefined;
  const list = value as ArrayLike<unknown>;
  if (typeof list.length !== 'number' || list.length < minimum) return undefined;
  for (let i = 0; i < list.length; i += 1) {
    const n = list[i];
    if (typeof n !== 'number' || !Number.isFinite(n)) return undefined;
  }
  return list as ArrayLike<number>;
}

/**
 * The matrices under which a grouped or repeated image operator paints its copies of the unit
 * square: pdf.js folds runs of small inline images, and repeats of one image or mask, into one
 * operator each.
 */
function imagePlacements(op: number, args: unknown[]): Matrix[] {
  if (singleImageOps.has(op)) return [identityMatrix];
  if (op === OPS.paintInlineImageXObjectGroup) {
    const map = Array.isArray(args[1]) ? args[1] : [];
    return map.flatMap((entry: unknown) => {
      const m = matrixFrom((entry as { transform?: unknown } | null)?.transform);
      return m ? [m] : [];
    });
  }
  if (op === OPS.paintImageMaskXObjectGroup) {
    const images = Array.isArray(args[0]) ? args[0] : [];
    return images.flatMap((image: unknown) => {
      const m = matrixFrom((image as { transform?: unknown } | null)?.transform);
      return m ? [m] : [];
    });
  }
  const repeat =
    op === OPS.paintImageXObjectRepeat
      ? { scale: finiteList([args[1], 0, 0, args[2]], 4), positions: args[3] }
      : { scale: finiteList(args.slice(1, 5), 4), positions: args[5] };
  const positions = finiteList(repeat.positions, 0);
  if (!repeat.scale || !positions) return [];
  const scale = repeat.scale;
  const placements: Matrix[] = [];
  for (let i = 0; i + 1 < positions.length; i += 2) {
    placements.push([scale[0], scale[1], scale[2], scale[3], positions[i], positions[i + 1]]);
  }
  return placements;
}

/**
 * Walks an operator list and returns, in viewport units, the box of every painted image and
 * every painted path (stroked or filled). Text, clipping and shading make no boxes: a path that
 * is ended without painting, as a clipping path is, shows nothing. Path bounds that are not
 * finite (an empty path) are dropped.
 */
export function paintedBoxes(list: OperatorList, viewportTransform: Matrix): Box[] {
  return walkPaintedBoxes(list, viewportTransform, true);
}

/** The boxes of the images alone that an operator list paints, in viewport units. */
export function paintedImageBoxes(list: OperatorList, viewportTransform: Matrix): Box[] {
  return walkPaintedBoxes(list, viewportTransform, false);
}

function walkPaintedBoxes(list: OperatorList, viewportTransform: Matrix, withPaths: boolean): Box[] {
  const boxes: Box[] = [];
  const stack: Matrix[] = [];
  let current: Matrix = identityMatrix;
  // The current matrix in viewport units, made again only when the current matrix changed.
  let device: Matrix | undefined;
  const toViewport = () => (device ??= multiplyMatrix(viewportTransform, current));
  const count = list.fnArray.length;
  for (let index = 0; index < count; index += 1) {
    const op = list.fnArray[index];
    switch (op) {
      case OPS.save:
        stack.push(current);
        break;
      case OPS.restore:
        current = stack.pop() ?? identityMatrix;
        device = undefined;
        break;
      case OPS.transform: {
        const m = matrixFrom(argumentsAt(list, index));
        if (m) current = multiplyMatrix(current, m);
        device = undefined;
        break;
      }
      case OPS.paintFormXObjectBegin: {
        stack.push(current);
        const m = matrixFrom(argumentsAt(list, index)[0]);
        if (m) current = multiplyMatrix(current, m);
        device = undefined;
        break;
      }
      case OPS.paintFormXObjectEnd:
        current = stack.pop() ?? identityMatrix;
        device = undefined;
        break;
      case OPS.constructPath: {
        if (!withPaths) break;
        const args = argumentsAt(list, index);
        // A path ended without painting (`n`) only sets a clip, if anything: nothing shows.
        if (args[0] === OPS.endPath) break;
        const bounds = finiteList(args[2], 4);
        if (bounds) boxes.push(boxBounds({ left: bounds[0], top: bounds[1], right: bounds[2], bottom: bounds[3] }, toViewport()));
        break;
      }
      default:
        if (imageOps.has(op)) {
          for (const placement of imagePlacements(op, argumentsAt(list, index))) {
            boxes.push(unitSquareBounds(multiplyMatrix(toViewport(), placement)));
          }
        }
    }
  }
  return boxes;
}

/** Whether an operator list paints any image: an image object, an inline image or an image mask, alone or grouped. */
export function listPaintsImage(list: OperatorList): boolean {
  for (let index = 0; index < list.fnArray.length; index += 1) {
    if (imageOps.has(list.fnArray[index])) return true;
  }
  return false;
}

/** Whether a page paints any image. */
export async function pageHasPaintedImage(page: Pick<PaintedPage, 'getOperatorList'>): Promise<boolean> {
  return listPaintsImage(await page.getOperatorList());
}
