// Edges between two boxes of one column. Only a cycle makes them: every node on or behind one stays
// in the first column. Such an edge passes no box. To the box right under its own it runs straight
// down the gap between the two; otherwise it leaves its box by the right side, runs up or down a lane
// of its own in the gutter beside the column and enters its target by the right side. Its label ends
// just left of its run, in a gap between two rows of the column, where no box stands.
import type { ConceptMapEdge } from '../../store';
import { nodeHeight, nodeWidth, rowHeight, type PlacedNode } from './layoutConceptMap';
import { roundedPath } from './roundedPath';

export interface ColumnEdgeEnds {
  edge: ConceptMapEdge;
  from: PlacedNode;
  to: PlacedNode;
}

/** An edge's path, and its label, which ends at x. */
export interface ColumnEdge {
  path: string;
  label: { x: number; y: number; end: true };
}

const rowGap = rowHeight - nodeHeight;
/** The gutter's lanes start this far off the boxes, this far apart, and this many fit before the
    gutter's middle, where the edges to other bands run. */
const laneInset = 8;
const laneStep = 6;
const laneCount = 4;
/** A lane edge leaves its box this far below the middle of its side and enters this far above, so
    that the edges out of and into one box stay apart. */
const sideOffset = 8;
/** The room between a label's end and its edge. */
const labelClearance = 6;

/** The middle of the gap under the box whose top is at `top`. */
const gapMiddle = (top: number) => top + nodeHeight + rowGap / 2;

export function columnEdges(edges: readonly ColumnEdgeEnds[]): ColumnEdge[] {
  const lanesTaken = new Map<number, number>();
  const gapsLabelled = new Set<string>();
  return edges.map(({ from, to }) => {
    const middle = from.x + nodeWidth / 2;
    if (to.y - from.y === rowHeight) {
      return {
        path: `M ${middle} ${from.y + nodeHeight} L ${middle} ${to.y}`,
        label: { x: middle - labelClearance, y: gapMiddle(from.y), end: true },
      };
    }
    const lane = lanesTaken.get(from.layer) ?? 0;
    lanesTaken.set(from.layer, lane + 1);
    const side = from.x + nodeWidth;
    const laneX = side + laneInset + (lane % laneCount) * laneStep;
    const outY = from.y + nodeHeight / 2 + sideOffset;
    const inY = to.y + nodeHeight / 2 - sideOffset;
    const path = roundedPath([
      [side, outY],
      [laneX, outY],
      [laneX, inY],
      [side, inY],
    ]);
    // The gaps the lane passes, nearest the target first; the label takes the first that holds no
    // other lane's label.
    const down = to.y > from.y;
    const first = down ? to.y - rowHeight : to.y;
    const step = down ? -rowHeight : rowHeight;
    const tops = Array.from({ length: Math.abs(to.y - from.y) / rowHeight }, (_, index) => first + index * step);
    const top = tops.find((each) => !gapsLabelled.has(`${from.layer}:${each}`)) ?? first;
    gapsLabelled.add(`${from.layer}:${top}`);
    return { path, label: { x: laneX - labelClearance, y: gapMiddle(top), end: true } };
  });
}
