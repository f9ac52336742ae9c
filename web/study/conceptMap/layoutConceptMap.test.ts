import { describe, expect, it } from 'vitest';
import type { ConceptMapEdge, ConceptMapNode } from '../../store';
import { edgeLabelPosition, edgePath, layoutConceptMap } from './layoutConceptMap';

const blocks = ['7c3d4e5f-6071-4c8d-ae9f-000000000001'];
const node = (id: string): ConceptMapNode => ({ id, label: `概念 ${id}`, sourceBlockIds: blocks });
const edge = (from: string, to: string, n = 0): ConceptMapEdge => ({ id: `e${n}-${from}${to}`, from, to, sourceBlockIds: blocks });
const map = (ids: string[], pairs: string[]) => ({
  nodes: ids.map(node),
  edges: pairs.map((pair, n) => edge(pair[0], pair[1], n)),
});

describe('layoutConceptMap', () => {
  it.each([
    ['a chain A→B→C', map(['A', 'B', 'C'], ['AB', 'BC']), [['A', 0, 0], ['B', 240, 0], ['C', 480, 0]], 720, 100, 2],
    ['A to B and C, both to D', map(['A', 'B', 'C', 'D'], ['AB', 'AC', 'BD', 'CD']), [['A', 0, 50], ['B', 240, 0], ['C', 240, 100], ['D', 480, 50]], 720, 200, 4],
    ['a two-node cycle', map(['A', 'B'], ['AB', 'BA']), [['A', 0, 0], ['B', 0, 100]], 240, 200, 2],
    ['a self-loop', map(['A', 'B'], ['AA', 'AB']), [['A', 0, 0], ['B', 240, 0]], 480, 100, 1],
    ['an edge to an unknown node', map(['A', 'B'], ['AX', 'AB']), [['A', 0, 0], ['B', 240, 0]], 480, 100, 1],
    // C waits on B, which sits on a cycle with C: neither is ever queued, so both stay in layer 0.
    ['A→B with B↔C', map(['A', 'B', 'C'], ['AB', 'BC', 'CB']), [['A', 0, 0], ['B', 0, 100], ['C', 0, 200]], 240, 300, 3],
    ['repeated node ids', map(['A', 'B', 'A'], ['AB']), [['A', 0, 0], ['B', 240, 0]], 480, 100, 1],
  ])('%s', (_, given, expected, width, height, edgeCount) => {
    const layout = layoutConceptMap(given);
    expect(layout.nodes.map((placed) => [placed.node.id, placed.x, placed.y])).toEqual(expected);
    expect([layout.width, layout.height, layout.edges.length]).toEqual([width, height, edgeCount]);
  });

  it('keeps the first node of a repeated id', () => {
    const first = { ...node('A'), label: '第一個' };
    const layout = layoutConceptMap({ nodes: [first, node('B'), { ...node('A'), label: '第二個' }], edges: [edge('A', 'B')] });
    expect(layout.nodes[0].node.label).toBe('第一個');
  });

  it('draws A at (0, 0) to B at (240, 0) on the exact curve', () => {
    expect(edgePath({ x: 0, y: 0 }, { x: 240, y: 0 })).toBe('M 176 38 C 224 38, 192 38, 240 38');
    expect(edgeLabelPosition({ x: 0, y: 0 }, { x: 240, y: 100 })).toEqual({ x: 208, y: 78 });
  });
});
