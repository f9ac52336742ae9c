// A concept map folded to the width of its sheet. The layered layout puts every layer in a column
// of its own, so a long chain is one row far wider than any sheet; here the columns are set in
// bands, as many as fit the width, one band under the other like lines of text, and every layer of
// a band is centred on that band's own height. A map that fits keeps the layered layout exactly.
// Edges inside a band keep their curve from box side to box side.
import type { ConceptMapEdge } from '../../store';
import { columnWidth, edgeLabelPosition, edgePath, nodeHeight, nodeWidth, rowHeight, type ConceptMapLayout, type PlacedNode } from './layoutConceptMap';

/** The room between two bands, for the edges that run from one to the next. */
export const bandGap = 64;
/** Edges through one gap run in up to three lanes, 16 px apart. */
const gapLanes = 3;
const laneHeight = bandGap / (gapLanes + 1);
/** The margin left and right of folded bands, for the edges that run down their sides. */
export const sideMargin = 40;

export interface WrappedEdge {
  edge: ConceptMapEdge;
  path: string;
  label: { x: number; y: number };
}

export interface WrappedConceptMap {
  nodes: PlacedNode[];
  edges: WrappedEdge[];
  /** The drawing's size, boxes included. */
  width: number;
  height: number;
}

/** How many layers fit side by side in the given width (all of them when the width is unknown). */
export function layersPerBand(availableWidth: number, layerCount: number): number {
  if (!(availableWidth > 0) || layerCount * columnWidth + nodeWidth <= availableWidth) return Math.max(1, layerCount);
  return Math.max(1, Math.floor((availableWidth - 2 * sideMargin - nodeWidth) / columnWidth) + 1);
}

const cornerRadius = 8;

/** An orthogonal path through the given points, its corners rounded. */
function roundedPath(points: readonly (readonly [number, number])[]): string {
  const parts = [`M ${points[0][0]} ${points[0][1]}`];
  for (let index = 1; index < points.length - 1; index += 1) {
    const [x, y] = points[index];
    const [px, py] = points[index - 1];
    const [nx, ny] = points[index + 1];
    const before = Math.min(cornerRadius, Math.hypot(x - px, y - py) / 2);
    const after = Math.min(cornerRadius, Math.hypot(nx - x, ny - y) / 2);
    const inX = x - Math.sign(x - px) * before;
    const inY = y - Math.sign(y - py) * before;
    const outX = x + Math.sign(nx - x) * after;
    const outY = y + Math.sign(ny - y) * after;
    parts.push(`L ${inX} ${inY}`, `Q ${x} ${y} ${outX} ${outY}`);
  }
  const [lastX, lastY] = points[points.length - 1];
  parts.push(`L ${lastX} ${lastY}`);
  return parts.join(' ');
}

export function wrapConceptMap(layout: ConceptMapLayout, availableWidth: number): WrappedConceptMap {
  const layerCount = Math.max(1, Math.round(layout.width / columnWidth));
  const perBand = Math.min(layerCount, layersPerBand(availableWidth, layerCount));

  const byLayer = new Map<number, PlacedNode[]>();
  for (const placed of layout.nodes) {
    const layer = byLayer.get(placed.layer);
    if (layer) layer.push(placed);
    else byLayer.set(placed.layer, [placed]);
  }
  const bandCount = Math.ceil(layerCount / perBand);
  const bandRows: number[] = [];
  for (let band = 0; band < bandCount; band += 1) {
    let rows = 1;
    for (let layer = band * perBand; layer < (band + 1) * perBand; layer += 1) rows = Math.max(rows, byLayer.get(layer)?.length ?? 0);
    bandRows.push(rows);
  }
  const bandTops: number[] = [];
  let top = 0;
  for (const rows of bandRows) {
    bandTops.push(top);
    top += (rows - 1) * rowHeight + nodeHeight + bandGap;
  }

  const nodes: PlacedNode[] = [];
  const bandOf = new Map<string, number>();
  const placedById = new Map<string, PlacedNode>();
  const rowInLayer = new Map<PlacedNode, number>();
  for (const layer of byLayer.values()) layer.forEach((placed, row) => rowInLayer.set(placed, row));
  for (const placed of layout.nodes) {
    const band = Math.floor(placed.layer / perBand);
    const size = byLayer.get(placed.layer)!.length;
    const moved: PlacedNode = {
      ...placed,
      x: (bandCount > 1 ? sideMargin : 0) + (placed.layer - band * perBand) * columnWidth,
      y: bandTops[band] + ((bandRows[band] - size) / 2) * rowHeight + rowInLayer.get(placed)! * rowHeight,
    };
    nodes.push(moved);
    bandOf.set(placed.node.id, band);
    placedById.set(placed.node.id, moved);
  }

  // An edge to another band leaves its box on the right, runs down (or up) the gutter beside the
  // box's column, along the gap next to the target's band, up or down the gutter left of the
  // target's column, and enters the target from the left: gutters and gaps hold no box.
  const gutter = (columnWidth - nodeWidth) / 2;
  const bandBottom = (band: number) => bandTops[band] + (bandRows[band] - 1) * rowHeight + nodeHeight;
  // Edges through one gap run in lanes of their own, so their lines and labels stay apart.
  const lanesUsed = new Map<number, number>();
  const edges = layout.edges.map((edge): WrappedEdge => {
    const from = placedById.get(edge.from)!;
    const to = placedById.get(edge.to)!;
    const fromBand = bandOf.get(edge.from)!;
    const toBand = bandOf.get(edge.to)!;
    if (fromBand === toBand) return { edge, path: edgePath(from, to), label: edgeLabelPosition(from, to) };
    const gapTop = toBand > fromBand ? bandTops[toBand] - bandGap : bandBottom(toBand);
    const lane = lanesUsed.get(gapTop) ?? 0;
    lanesUsed.set(gapTop, lane + 1);
    const gapY = gapTop + laneHeight * ((lane % gapLanes) + 1);
    const startX = from.x + nodeWidth;
    const startY = from.y + nodeHeight / 2;
    const outX = startX + gutter;
    const inX = to.x - gutter;
    const endY = to.y + nodeHeight / 2;
    return {
      edge,
      path: roundedPath([[startX, startY], [outX, startY], [outX, gapY], [inX, gapY], [inX, endY], [to.x, endY]]),
      label: { x: (outX + inX) / 2, y: gapY - 6 },
    };
  });

  // One band is the layered layout itself, drawn on its own canvas size.
  if (bandCount === 1) return { nodes, edges, width: layout.width + nodeWidth, height: layout.height + nodeHeight };
  const lastBand = bandCount - 1;
  return {
    nodes,
    edges,
    width: sideMargin + (perBand - 1) * columnWidth + nodeWidth + sideMargin,
    height: bandTops[lastBand] + (bandRows[lastBand] - 1) * rowHeight + nodeHeight,
  };
}
