import { describe, expect, it } from 'vitest';
import type { ConceptMapState } from '../shellState';
import { conceptMapTitle } from './conceptMapTitle';

const map = { title: 'Introduction to Psychology', nodes: [], edges: [] };

describe('the name of a concept map', () => {
  it.each<[string, ConceptMapState, Record<string, string> | undefined, string | undefined]>([
    ['a chapter whose title is translated', { status: 'ready', map, blocks: [], sectionId: 'c1' }, { c1: '心理學導論' }, '心理學導論'],
    ['a chapter whose title is not translated yet', { status: 'ready', map, blocks: [], sectionId: 'c1' }, { c2: '研究方法' }, 'Introduction to Psychology'],
    ['a blank translation', { status: 'ready', map, blocks: [], sectionId: 'c1' }, { c1: '  ' }, 'Introduction to Psychology'],
    ['a selection', { status: 'ready', map: { ...map, title: '選取內容，第 3 頁' }, blocks: [] }, { c1: '心理學導論' }, '選取內容，第 3 頁'],
    ['a section named like an object property', { status: 'ready', map, blocks: [], sectionId: 'constructor' }, {}, 'Introduction to Psychology'],
    ['a map still loading', { status: 'loading' }, { c1: '心理學導論' }, undefined],
  ])('%s', (_, state, titles, expected) => {
    expect(conceptMapTitle(state, titles)).toBe(expected);
  });
});
