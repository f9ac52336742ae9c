import { describe, expect, it } from 'vitest';
import type { ConceptMapEdge, ConceptMapNode } from '../../store';
import { layoutConceptMap } from './layoutConceptMap';
import { layersPerBand, wrapConceptMap } from './wrapConceptMap';

const blocks = ['7c3d4e5f-6071-4c8d-ae9f-000000000001'];
const node = (id: string): ConceptMapNode => ({ id, label: `概念 ${id}`, sourceBlockIds: blocks });
const edge = (pair: string, n: number): ConceptMapEdge => ({ id: `e${n}`, from: pair[0], to: pair[1], sourceBlockIds: blocks });
const map = (ids: string, pairs: string[]) => ({ nodes: [...ids].map(node), edges: pairs.map(edge) });
const positions = (ids: string, pairs: string[], width: number) =>
  wrapConceptMap(layoutConceptMap(map(ids, pairs)), width).nodes.map((placed) => [placed.node.id, placed.x, placed.y]);

describe('wrapConceptMap', () => {
  it.each([
    // 540 px hold two columns (margins of 40, 240 + a 176 px box): a chain of five folds into three bands of 120 px.
    ['a chain in a narrow sheet', 'ABCDE', ['AB', 'BC', 'CD', 'DE'], 540, [['A', 40, 0], ['B', 280, 0], ['C', 40, 120], ['D', 280, 120], ['E', 40, 240]]],
    // Each band is as tall as its own widest layer: the first band is one row, the second three.
    ['a fan in the second band', 'ABCDE', ['AB', 'BC', 'BD', 'BE'], 540, [['A', 40, 0], ['B', 280, 0], ['C', 40, 120], ['D', 40, 204], ['E', 40, 288]]],
    ['a map that fits keeps the layered layout', 'ABC', ['AB', 'BC'], 900, [['A', 0, 0], ['B', 240, 0], ['C', 480, 0]]],
    ['an unmeasured sheet keeps the layered layout', 'ABC', ['AB', 'BC'], 0, [['A', 0, 0], ['B', 240, 0], ['C', 480, 0]]],
    ['a map as wide as its layered canvas keeps it', 'ABC', ['AB', 'BC'], 720 + 176, [['A', 0, 0], ['B', 240, 0], ['C', 480, 0]]],
    ['a sheet narrower than a box still shows one column', 'ABC', ['AB', 'BC'], 120, [['A', 40, 0], ['B', 40, 120], ['C', 40, 240]]],
  ])('%s', (_, ids, pairs, width, expected) => {
    expect(positions(ids, pairs, width)).toEqual(expected);
  });

  it('sizes the drawing to its bands and keeps it inside the sheet', () => {
    const ids = 'ABCDEFGHIJ';
    const chain = [...ids].slice(1).map((to, n) => `${ids[n]}${to}`);
    const wrapped = wrapConceptMap(layoutConceptMap(map(ids, chain)), 600);
    expect(layersPerBand(600, 10)).toBe(2);
    expect([wrapped.width, wrapped.height]).toEqual([40 + 240 + 176 + 40, 4 * 120 + 56]);
    for (const placed of wrapped.nodes) {
      expect(placed.x + 176).toBeLessThanOrEqual(wrapped.width);
      expect(placed.y + 56).toBeLessThanOrEqual(wrapped.height);
    }
  });

  it('keeps the layered canvas size when nothing folds', () => {
    const wrapped = wrapConceptMap(layoutConceptMap(map('ABC', ['AB', 'BC'])), 2000);
    expect([wrapped.width, wrapped.height]).toEqual([720 + 176, 84 + 56]);
  });

  it.each([
    ['inside a band, the side-to-side curve', 'AB', 'M 216 28 C 264 28, 232 28, 280 28', { x: 248, y: 22 }],
    // Out of B's right side, down its gutter, left along the gap, down C's left gutter, into C.
    ['down to the next band, through gutters and the gap', 'BC', 'M 456 28 L 480 28 Q 488 28 488 36 L 488 64 Q 488 72 480 72 L 16 72 Q 8 72 8 80 L 8 140 Q 8 148 16 148 L 40 148', { x: 248, y: 66 }],
  ])('edge %s', (_, pair, path, label) => {
    const wrapped = wrapConceptMap(layoutConceptMap(map('ABCDE', ['AB', 'BC', 'CD', 'DE'])), 540);
    const found = wrapped.edges.find((drawn) => `${drawn.edge.from}${drawn.edge.to}` === pair)!;
    expect([found.path, found.label]).toEqual([path, label]);
  });

  it('gives the edges through one gap lanes of their own', () => {
    const wrapped = wrapConceptMap(layoutConceptMap(map('ABCDEF', ['AB', 'BC', 'BD', 'BE', 'BF'])), 540);
    expect(wrapped.edges.slice(1).map((drawn) => drawn.label.y)).toEqual([66, 82, 98, 66]);
  });

  it('runs an edge back to an earlier band along the gap under that band', () => {
    // D sits on a cycle with E, so it stays in the first column while C, two steps on, points to it.
    const wrapped = wrapConceptMap(layoutConceptMap(map('ABCDE', ['AB', 'BC', 'CD', 'DE', 'ED'])), 540);
    const back = wrapped.edges.find((drawn) => drawn.edge.from === 'C' && drawn.edge.to === 'D')!;
    const d = wrapped.nodes.find((placed) => placed.node.id === 'D')!;
    const bottomOfFirstBand = Math.max(...wrapped.nodes.filter((placed) => placed.layer < 2).map((placed) => placed.y + 56));
    // The second lane of the gap: B→C, down through the same gap, took the first.
    expect(back.label.y).toBe(bottomOfFirstBand + 32 - 6);
    expect(back.path.endsWith(`L ${d.x} ${d.y + 28}`)).toBe(true);
  });
});
