// A concept map folded to the width of its sheet. The layered layout puts every layer in a column
// of its own, so a long chain is one row far wider than any sheet; here the columns are set in
// bands, as many as fit the width, one band under the other like lines of text, and every layer of
// a band is centred on that band's own height. A map that fits keeps the layered layout exactly.
// An edge from one column to the next of a band keeps its curve from box side to box side, and an
// edge between two boxes of one column runs beside that column (columnEdges); an edge to another
// band, and one inside a band that goes back or passes a column, runs through the gap under a band,
// clear of every box, with its label on its own line in that gap.
import type { ConceptMapEdge } from '../../store';
import { columnEdges } from './columnEdges';
import { columnWidth, edgeLabelPosition, edgePath, nodeHeight, nodeWidth, rowHeight, type ConceptMapLayout, type PlacedNode } from './layoutConceptMap';
import { roundedPath } from './roundedPath';

/** Edges through the gap between two bands each run in a lane of their own, this far apart. */
export const laneHeight = 18;
/** The gap between two bands holds at least two lanes' room; more edges through it widen it. */
const gapHeight = (lanes: number) => (Math.max(2, lanes) + 1) * laneHeight;
/** The margin left and right of folded bands, for the edges that run down their sides. */
export const sideMargin = 40;
/** An edge that comes back to a box enters it this far past the middle of the side it comes to (right
    of the middle of its lower side, below the middle of its right side), apart from the edges that
    leave by that side. */
const returnOffset = 16;
/** Edges back inside a band come up the gutter right of their target's column in lanes of their own,
    this far apart and this many, past the gutter's middle, where the edges out of that column run. */
const returnLaneStep = 6;
const returnLaneCount = 3;

export interface WrappedEdge {
  edge: ConceptMapEdge;
  path: string;
  /** Where the label is centred, or where it ends. */
  label: { x: number; y: number; end?: true };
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

export function wrapConceptMap(layout: ConceptMapLayout, availableWidth: number): WrappedConceptMap {
  const layerCount = Math.max(1, Math.round(layout.width / columnWidth));
  const perBand = Math.min(layerCount, layersPerBand(availableWidth, layerCount));

  const byLayer = new Map<number, PlacedNode[]>();
  for (const placed of layout.nodes) {
    const layer = byLayer.get(placed.layer);
    if (layer) layer.push(placed);
    else byLayer.set(placed.layer, [placed]);
  }
  const rowInLayer = new Map<string, number>();
  const layerSize = new Map<string, number>();
  for (const layer of byLayer.values()) {
    layer.forEach((placed, row) => {
      rowInLayer.set(placed.node.id, row);
      layerSize.set(placed.node.id, layer.length);
    });
  }
  const bandOfLayer = (layer: number) => Math.floor(layer / perBand);
  const bandOf = new Map(layout.nodes.map((placed) => [placed.node.id, bandOfLayer(placed.layer)]));
  const bandCount = Math.ceil(layerCount / perBand);
  const bandRows: number[] = [];
  for (let band = 0; band < bandCount; band += 1) {
    let rows = 1;
    for (let layer = band * perBand; layer < (band + 1) * perBand; layer += 1) rows = Math.max(rows, byLayer.get(layer)?.length ?? 0);
    bandRows.push(rows);
  }

  // The gap under band g is the one an edge down into band g + 1, or up into band g, runs through,
  // and so does an edge inside band g that goes back or passes a column; the last band's gap is the
  // room left under it for those.
  const layerOf = new Map(layout.nodes.map((placed) => [placed.node.id, placed.layer]));
  const gapOf = (edge: ConceptMapEdge) => {
    const fromBand = bandOf.get(edge.from)!;
    const toBand = bandOf.get(edge.to)!;
    if (fromBand === toBand) {
      const step = layerOf.get(edge.to)! - layerOf.get(edge.from)!;
      return step === 0 || step === 1 ? undefined : fromBand;
    }
    return toBand > fromBand ? toBand - 1 : toBand;
  };
  const lanesInGap = new Array<number>(bandCount).fill(0);
  for (const edge of layout.edges) {
    const gap = gapOf(edge);
    if (gap !== undefined) lanesInGap[gap] += 1;
  }
  const bandTops: number[] = [];
  let top = 0;
  bandRows.forEach((rows, band) => {
    bandTops.push(top);
    top += (rows - 1) * rowHeight + nodeHeight + (band < bandCount - 1 ? gapHeight(lanesInGap[band]) : 0);
  });
  const lanesUnderLast = lanesInGap[bandCount - 1];
  const bandBottom = (band: number) => bandTops[band] + (bandRows[band] - 1) * rowHeight + nodeHeight;

  const nodes: PlacedNode[] = [];
  const placedById = new Map<string, PlacedNode>();
  for (const placed of layout.nodes) {
    const band = bandOfLayer(placed.layer);
    const id = placed.node.id;
    const moved: PlacedNode = {
      ...placed,
      x: (bandCount > 1 ? sideMargin : 0) + (placed.layer - band * perBand) * columnWidth,
      y: bandTops[band] + ((bandRows[band] - layerSize.get(id)!) / 2) * rowHeight + rowInLayer.get(id)! * rowHeight,
    };
    nodes.push(moved);
    placedById.set(id, moved);
  }

  // An edge through a gap leaves its box by the side facing the gap when nothing stands between
  // (its lower side into the gap under its band, the nearest box of its column), otherwise by its
  // right side and down (or up) the gutter beside its column; it runs along its lane in the gap and
  // enters its target by the side facing the gap when nothing stands between, otherwise from the
  // gutter on its left, or, going back inside a band, from the gutter on its right, the side it
  // comes from. Gutters and gaps hold no box.
  const gutter = (columnWidth - nodeWidth) / 2;
  const lanesUsed = new Array<number>(lanesInGap.length).fill(0);
  let returnLanesUsed = 0;
  const ends = (edge: ConceptMapEdge) => ({ edge, from: placedById.get(edge.from)!, to: placedById.get(edge.to)! });
  const inColumn = layout.edges.map(ends).filter(({ from, to }) => from.layer === to.layer);
  const columnRoutes = new Map(columnEdges(inColumn).map((route, index) => [inColumn[index].edge, route]));
  const edges = layout.edges.map((edge): WrappedEdge => {
    const { from, to } = ends(edge);
    const route = columnRoutes.get(edge);
    if (route) return { edge, ...route };
    const gap = gapOf(edge);
    if (gap === undefined) return { edge, path: edgePath(from, to), label: edgeLabelPosition(from, to) };
    const fromAbove = bandOf.get(edge.from) === gap;
    const toAbove = bandOf.get(edge.to) === gap;
    const back = fromAbove && toAbove && to.layer < from.layer;
    const lane = lanesUsed[gap];
    lanesUsed[gap] += 1;
    const gapTop = bandBottom(gap);
    const lanes = Math.max(2, lanesInGap[gap]);
    const laneY = gapTop + ((lane + 1) * gapHeight(lanesInGap[gap])) / (lanes + 1);
    const isLast = (id: string) => rowInLayer.get(id) === layerSize.get(id)! - 1;
    const isFirst = (id: string) => rowInLayer.get(id) === 0;

    const points: [number, number][] = [];
    const fromMiddle = from.x + nodeWidth / 2;
    const fromFacesGap = fromAbove && isLast(edge.from);
    if (fromFacesGap) points.push([fromMiddle, from.y + nodeHeight]);
    else {
      const outX = from.x + nodeWidth + gutter;
      points.push([from.x + nodeWidth, from.y + nodeHeight / 2], [outX, from.y + nodeHeight / 2]);
    }
    const runStart = fromFacesGap ? fromMiddle : points[points.length - 1][0];
    points.push([runStart, laneY]);
    const toFacesGap = toAbove ? isLast(edge.to) : isFirst(edge.to);
    const toMiddle = to.x + nodeWidth / 2 + (toAbove ? returnOffset : 0);
    const toSide = back ? to.x + nodeWidth : to.x;
    let runEnd = toSide - gutter;
    if (toFacesGap) runEnd = toMiddle;
    else if (back) {
      runEnd = toSide + gutter + returnLaneStep * (1 + (returnLanesUsed % returnLaneCount));
      returnLanesUsed += 1;
    }
    points.push([runEnd, laneY]);
    if (toFacesGap) points.push([toMiddle, toAbove ? to.y + nodeHeight : to.y]);
    else {
      const inY = to.y + nodeHeight / 2 + (back ? returnOffset : 0);
      points.push([runEnd, inY], [toSide, inY]);
    }
    return { edge, path: roundedPath(points), label: { x: (runStart + runEnd) / 2, y: laneY } };
  });

  // One band is the layered layout itself, drawn on its own canvas size, taller when its lanes need it.
  const height = bandBottom(bandCount - 1) + (lanesUnderLast > 0 ? gapHeight(lanesUnderLast) : 0);
  if (bandCount === 1) return { nodes, edges, width: layout.width + nodeWidth, height: Math.max(height, layout.height + nodeHeight) };
  return { nodes, edges, width: sideMargin + (perBand - 1) * columnWidth + nodeWidth + sideMargin, height };
}
