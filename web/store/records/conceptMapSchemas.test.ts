import { describe, expect, it } from 'vitest';
import { agentConceptMapRequestSchema, conceptMapSchema } from './conceptMapSchemas';
import { blockId, learningRequest } from '../../api/testing/agentFixtures';

const node = (n: number, ids = [blockId(n)]) => ({ id: `n${n}`, label: `Concept ${n}`, sourceBlockIds: ids });
const edge = (overrides = {}) => ({ id: 'e1', from: 'n1', to: 'n2', sourceBlockIds: [blockId(1)], ...overrides });
const map = (overrides = {}) => ({ title: 'Contracts', nodes: [node(1), node(2)], edges: [edge()], ...overrides });

describe('conceptMapSchema', () => {
  it('accepts a small map and an edge without label', () => {
    expect(conceptMapSchema.parse(map()).edges[0].label).toBeUndefined();
  });

  it.each([
    ['one node', map({ nodes: [node(1)] })],
    ['61 nodes', map({ nodes: Array.from({ length: 61 }, (_, n) => node(n)) })],
    ['no edge', map({ edges: [] })],
    ['a node from nine blocks', map({ nodes: [node(1, Array.from({ length: 9 }, (_, n) => blockId(n))), node(2)] })],
    ['an edge label of 121 characters', map({ edges: [edge({ label: 'x'.repeat(121) })] })],
    ['a blank title', map({ title: '  ' })],
  ])('refuses %s', (_, value) => {
    expect(conceptMapSchema.safeParse(value).success).toBe(false);
  });
});

describe('agentConceptMapRequestSchema', () => {
  const request = (blocks = learningRequest(2).blocks) => {
    const { taskId, scope } = learningRequest(2);
    return { taskId, mode: 'visualize', scope, blocks };
  };

  it.each([
    ['a block of another document', request(learningRequest(2).blocks.map((b) => ({ ...b, documentId: blockId(99) }))), 'Every ContentBlock must belong to the selected document'],
    ['120,001 characters of text', request([{ ...learningRequest(1).blocks[0], text: 'x'.repeat(120_001) }]), 'ContentBlock text exceeds the 120000 character request budget'],
  ])('refuses %s', (_, value, message) => {
    const parsed = agentConceptMapRequestSchema.safeParse(value);
    expect(parsed.error?.issues.map((issue) => issue.message)).toEqual([message]);
  });

  it('accepts exactly 120,000 characters', () => {
    expect(agentConceptMapRequestSchema.safeParse(request([{ ...learningRequest(1).blocks[0], text: 'x'.repeat(120_000) }])).success).toBe(true);
  });
});
