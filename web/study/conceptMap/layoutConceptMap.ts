// The layered layout of a concept map: a node's column is the length of the longest path to it,
// every column is centred vertically, and edges run from a box's right middle to the next's left.
import type { ConceptMap, ConceptMapEdge, ConceptMapNode } from '../../store';

export const columnWidth = 240;
export const rowHeight = 100;
export const nodeWidth = 176;
/** A box's drawn height: two lines of its label and its page line. */
export const nodeHeight = 76;

export interface PlacedNode {
  node: ConceptMapNode;
  layer: number;
  x: number;
  y: number;
}

export interface ConceptMapLayout {
  /** One entry per distinct node id (the first node of an id), in node order. */
  nodes: PlacedNode[];
  /** The edges between two different known nodes, in edge order. */
  edges: ConceptMapEdge[];
  width: number;
  height: number;
}

export function layoutConceptMap(map: Pick<ConceptMap, 'nodes' | 'edges'>): ConceptMapLayout {
  const byId = new Map<string, number>();
  const nodes: ConceptMapNode[] = [];
  for (const node of map.nodes) {
    if (byId.has(node.id)) continue;
    byId.set(node.id, nodes.length);
    nodes.push(node);
  }
  const edges = map.edges.filter((edge) => edge.from !== edge.to && byId.has(edge.from) && byId.has(edge.to));

  const remaining = new Array<number>(nodes.length).fill(0);
  const outgoing = nodes.map((): number[] => []);
  for (const edge of edges) {
    const to = byId.get(edge.to)!;
    remaining[to] += 1;
    outgoing[byId.get(edge.from)!].push(to);
  }
  const layers = new Array<number>(nodes.length).fill(0);
  const queued = new Array<boolean>(nodes.length).fill(false);
  const queue: number[] = [];
  remaining.forEach((count, index) => {
    if (count === 0) {
      queue.push(index);
      queued[index] = true;
    }
  });
  for (let head = 0; head < queue.length; head += 1) {
    const from = queue[head];
    for (const to of outgoing[from]) {
      layers[to] = Math.max(layers[to], layers[from] + 1);
      remaining[to] -= 1;
      if (remaining[to] === 0) {
        queue.push(to);
        queued[to] = true;
      }
    }
  }
  // A node on or behind a cycle is never queued: it stays in the first column.
  queued.forEach((wasQueued, index) => {
    if (!wasQueued) layers[index] = 0;
  });

  const columns = new Map<number, number[]>();
  layers.forEach((layer, index) => {
    const column = columns.get(layer);
    if (column) column.push(index);
    else columns.set(layer, [index]);
  });
  const rows = Math.max(1, ...[...columns.values()].map((column) => column.length));
  const placed = new Array<PlacedNode>(nodes.length);
  for (const [layer, column] of columns) {
    column.forEach((index, row) => {
      placed[index] = {
        node: nodes[index],
        layer,
        x: layer * columnWidth,
        y: ((rows - column.length) / 2) * rowHeight + row * rowHeight,
      };
    });
  }
  const highest = Math.max(0, ...layers);
  return { nodes: placed, edges, width: (highest + 1) * columnWidth, height: rows * rowHeight };
}

const point = (x: number, y: number) => `${x} ${y}`;

/** The cubic curve from the right middle of the source box to the left middle of the target box. */
export function edgePath(from: Pick<PlacedNode, 'x' | 'y'>, to: Pick<PlacedNode, 'x' | 'y'>): string {
  const startX = from.x + nodeWidth;
  const startY = from.y + nodeHeight / 2;
  const endX = to.x;
  const endY = to.y + nodeHeight / 2;
  const offset = Math.max(48, (endX - startX) / 2);
  return `M ${point(startX, startY)} C ${point(startX + offset, startY)}, ${point(endX - offset, endY)}, ${point(endX, endY)}`;
}

/** Where an edge's label is centred: just above the middle of its curve. */
export function edgeLabelPosition(from: Pick<PlacedNode, 'x' | 'y'>, to: Pick<PlacedNode, 'x' | 'y'>): { x: number; y: number } {
  return { x: (from.x + nodeWidth + to.x) / 2, y: (from.y + to.y + nodeHeight) / 2 - 10 };
}
