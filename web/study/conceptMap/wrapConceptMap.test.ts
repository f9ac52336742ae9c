import { describe, expect, it } from 'vitest';
import type { ConceptMapEdge, ConceptMapNode } from '../../store';
import { layoutConceptMap, nodeHeight, nodeWidth } from './layoutConceptMap';
import { layersPerBand, wrapConceptMap, type WrappedConceptMap } from './wrapConceptMap';

const blocks = ['7c3d4e5f-6071-4c8d-ae9f-000000000001'];
const node = (id: string): ConceptMapNode => ({ id, label: `概念 ${id}`, sourceBlockIds: blocks });
const edge = (pair: string, n: number): ConceptMapEdge => ({ id: `e${n}`, from: pair[0], to: pair[1], label: '接著', sourceBlockIds: blocks });
const map = (ids: string, pairs: string[]) => ({ nodes: [...ids].map(node), edges: pairs.map(edge) });
const wrap = (ids: string, pairs: string[], width: number) => wrapConceptMap(layoutConceptMap(map(ids, pairs)), width);
const positions = (ids: string, pairs: string[], width: number) => wrap(ids, pairs, width).nodes.map((placed) => [placed.node.id, placed.x, placed.y]);
const chainOf = (ids: string) => [...ids].slice(1).map((to, n) => `${ids[n]}${to}`);

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}
const overlaps = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
/** A box's inside, a pixel in from its border, where an edge may end but never pass. */
const nodeBoxes = (wrapped: WrappedConceptMap) =>
  wrapped.nodes.map((placed) => ({ left: placed.x + 1, top: placed.y + 1, right: placed.x + nodeWidth - 1, bottom: placed.y + nodeHeight - 1 }));
/** A 12 px label with its 2 px halo, around its centre or ending at its point. */
const labelBox = (at: { x: number; y: number; end?: true }, text: string): Box => {
  const left = at.end ? at.x - text.length * 12 : at.x - text.length * 6;
  return { left: left - 2, right: left + text.length * 12 + 2, top: at.y - 8, bottom: at.y + 8 };
};
/** The straight runs of an orthogonal path, its rounded corners taken at their corner points. */
function runs(path: string): Box[] {
  const numbers = path.match(/-?\d+(\.\d+)?/g)!.map(Number);
  const points: [number, number][] = [];
  for (let index = 0; index < numbers.length; index += 2) points.push([numbers[index], numbers[index + 1]]);
  return points.slice(1).map(([x, y], index) => {
    const [px, py] = points[index];
    return { left: Math.min(x, px), right: Math.max(x, px), top: Math.min(y, py), bottom: Math.max(y, py) };
  });
}
const crosses = (run: Box, box: Box) => run.left <= box.right && box.left <= run.right && run.top <= box.bottom && box.top <= run.bottom;

describe('wrapConceptMap', () => {
  it.each([
    // 540 px hold two columns (margins of 40, 240 + a 176 px box): a chain of five folds into three bands, 76 px boxes 54 px apart.
    ['a chain in a narrow sheet', 'ABCDE', chainOf('ABCDE'), 540, [['A', 40, 0], ['B', 280, 0], ['C', 40, 130], ['D', 280, 130], ['E', 40, 260]]],
    // Each band is as tall as its own widest layer: the first band is one row, the second three; three edges widen the gap.
    ['a fan in the second band', 'ABCDE', ['AB', 'BC', 'BD', 'BE'], 540, [['A', 40, 0], ['B', 280, 0], ['C', 40, 148], ['D', 40, 248], ['E', 40, 348]]],
    ['a map that fits keeps the layered layout', 'ABC', ['AB', 'BC'], 900, [['A', 0, 0], ['B', 240, 0], ['C', 480, 0]]],
    ['an unmeasured sheet keeps the layered layout', 'ABC', ['AB', 'BC'], 0, [['A', 0, 0], ['B', 240, 0], ['C', 480, 0]]],
    ['a map as wide as its layered canvas keeps it', 'ABC', ['AB', 'BC'], 720 + 176, [['A', 0, 0], ['B', 240, 0], ['C', 480, 0]]],
    ['a sheet narrower than a box still shows one column', 'ABC', ['AB', 'BC'], 120, [['A', 40, 0], ['B', 40, 130], ['C', 40, 260]]],
  ])('%s', (_, ids, pairs, width, expected) => {
    expect(positions(ids, pairs, width)).toEqual(expected);
  });

  it('sizes the drawing to its bands and keeps it inside the sheet', () => {
    const wrapped = wrap('ABCDEFGHIJ', chainOf('ABCDEFGHIJ'), 600);
    expect(layersPerBand(600, 10)).toBe(2);
    expect([wrapped.width, wrapped.height]).toEqual([40 + 240 + 176 + 40, 4 * 130 + 76]);
    for (const placed of wrapped.nodes) {
      expect(placed.x + 176).toBeLessThanOrEqual(wrapped.width);
      expect(placed.y + 76).toBeLessThanOrEqual(wrapped.height);
    }
  });

  it('keeps the layered canvas size when nothing folds', () => {
    expect([wrap('ABC', ['AB', 'BC'], 2000).width, wrap('ABC', ['AB', 'BC'], 2000).height]).toEqual([720 + 176, 100 + 76]);
  });

  it.each([
    ['inside a band, the side-to-side curve', 'AB', 'M 216 38 C 264 38, 232 38, 280 38', { x: 248, y: 28 }],
    // Out of B's lower side, left along the gap's lane, down into C's upper side; the label on that lane.
    ['down to the next band, through the gap', 'BC', 'M 368 76 L 368 86 Q 368 94 360 94 L 136 94 Q 128 94 128 102 L 128 130', { x: 248, y: 94 }],
  ])('edge %s', (_, pair, path, label) => {
    const found = wrap('ABCDE', chainOf('ABCDE'), 540).edges.find((drawn) => `${drawn.edge.from}${drawn.edge.to}` === pair)!;
    expect([found.path, found.label]).toEqual([path, label]);
  });

  it('gives every edge through one gap a lane of its own', () => {
    const wrapped = wrap('ABCDEF', ['AB', 'BC', 'BD', 'BE', 'BF'], 540);
    expect(wrapped.edges.slice(1).map((drawn) => drawn.label.y)).toEqual([94, 112, 130, 148]);
  });

  it('runs an edge back to an earlier band along the gap under that band', () => {
    // D sits on a cycle with E, so it stays in the first column while C, two steps on, points to it.
    const wrapped = wrap('ABCDE', ['AB', 'BC', 'CD', 'DE', 'ED'], 540);
    const back = wrapped.edges.find((drawn) => drawn.edge.from === 'C' && drawn.edge.to === 'D')!;
    const d = wrapped.nodes.find((placed) => placed.node.id === 'D')!;
    const bottomOfFirstBand = Math.max(...wrapped.nodes.filter((placed) => placed.layer < 2).map((placed) => placed.y + 76));
    // The second lane of the gap: B→C, down through the same gap, took the first.
    expect(back.label.y).toBe(bottomOfFirstBand + 36);
    // D has E under it, so the edge comes in from the gutter on D's left.
    expect(back.path.endsWith(`L ${d.x} ${d.y + 38}`)).toBe(true);
  });

  it.each([
    ['six edges back across a map that fits', 'ABCDEFGXY', [...chainOf('ABCDEFG'), 'XY', 'YX', 'BX', 'CX', 'DX', 'EX', 'FX', 'GX'], 2000],
    ['an edge passing a column in the last band', 'ABCDEF', [...chainOf('ABCDEF'), 'DF'], 870],
  ])('%s: the drawing holds the lanes under its last band', (_, ids, pairs, width) => {
    const wrapped = wrap(ids, pairs, width);
    const lowest = Math.max(...wrapped.edges.flatMap((drawn) => runs(drawn.path).map((run) => run.bottom)));
    expect(lowest).toBeGreaterThan(Math.max(...wrapped.nodes.map((placed) => placed.y + nodeHeight)));
    expect(lowest + 8).toBeLessThanOrEqual(wrapped.height);
  });

  const spine = Array.from({ length: 20 }, (_, n) => String.fromCharCode(0x4e00 + n)).join('');
  const leaves = Array.from({ length: 20 }, (_, n) => String.fromCharCode(0x4f00 + n)).join('');
  it.each([
    ['a chain of ten', 'ABCDEFGHIJ', chainOf('ABCDEFGHIJ'), 600],
    ['a fan', 'ABCDEF', ['AB', 'BC', 'BD', 'BE', 'BF'], 540],
    ['a source with a box under it', 'ABCD', ['AB', 'AC', 'BD', 'CD'], 540],
    ['an edge back along a cycle', 'ABCDE', ['AB', 'BC', 'CD', 'DE', 'ED'], 540],
    ['an edge over a band', 'ABCDEF', ['AB', 'BC', 'CD', 'DE', 'EF', 'AF'], 540],
    ['a spine of twenty with a leaf each', spine + leaves, [...chainOf(spine), ...[...leaves].map((leaf, n) => spine[n] + leaf)], 870],
    // Every node on or behind a cycle stays in the first column, so these edges run between boxes of one column.
    ['a chain behind a two-node cycle', 'ABCDEF', ['AB', 'BC', 'CB', 'CD', 'DE', 'EF'], 540],
    ['a cycle of three, its edge back passing a box', 'ABC', ['AB', 'BC', 'CA'], 540],
    ['two edges back into one box', 'ABCDE', ['AB', 'BC', 'CD', 'DE', 'DA', 'EA'], 540],
    ['a cycle beside a chain in a map that fits', 'ABCXYZ', ['AB', 'BC', 'CA', 'AX', 'XY', 'YZ'], 2000],
    // A node on a cycle stays in the first column, so an edge into it from a later column goes back across the band.
    ['an edge back across a band to a cycle', 'ABCDE', ['AB', 'BC', 'CD', 'DE', 'ED'], 2000],
    ['edges back from a box with a box under it, and into the last box of a column', 'ABCDE', ['AB', 'AC', 'BD', 'CE', 'DE', 'ED'], 2000],
    ['two edges back into one box, and one passing a column', 'ABCDE', ['AB', 'BC', 'AC', 'CD', 'BD', 'DE', 'ED'], 2000],
    ['five edges back into one box', 'ABCDEFXY', [...chainOf('ABCDEF'), 'XY', 'YX', 'BX', 'CX', 'DX', 'EX', 'FX'], 2000],
    ['an edge back in a band with an edge down beside it', 'ABCDXY', ['AB', 'BC', 'CD', 'BX', 'XY', 'YX'], 540],
    ['an edge passing a column in the last band', 'ABCDEF', [...chainOf('ABCDEF'), 'DF'], 870],
  ])('%s: edges between bands and within a column pass no box, and no label covers a box or another label', (_, ids, pairs, width) => {
    const wrapped = wrap(ids, pairs, width);
    const boxes = nodeBoxes(wrapped);
    // Only an edge from one column to the next in a band keeps its curve, which passes no box.
    const layerOf = new Map(wrapped.nodes.map((placed) => [placed.node.id, placed.layer]));
    const between = wrapped.edges.filter((drawn) => layerOf.get(drawn.edge.to) !== layerOf.get(drawn.edge.from)! + 1 || !drawn.path.includes('C'));
    expect(between.length).toBeGreaterThan(0);
    for (const drawn of between) for (const run of runs(drawn.path)) expect(boxes.filter((box) => crosses(run, box))).toEqual([]);
    const labels = wrapped.edges.map((drawn) => labelBox(drawn.label, drawn.edge.label!));
    labels.forEach((label, index) => {
      expect(boxes.filter((box) => overlaps(label, box))).toEqual([]);
      expect(labels.filter((other, at) => at !== index && overlaps(label, other))).toEqual([]);
    });
  });
});
