import { describe, expect, it } from 'vitest';
import { readingScopeSchema } from '../../store';
import { anchor, books } from '../testing/learningFixtures';
import { anchorAsContentBlock, buildLearningScope, type ScopeRange } from './learningScope';

const [book] = books;
const section: ScopeRange = { sectionId: 's-2', title: '2.1 腎元', pageStart: 10, pageEnd: 14 };
const chapter: ScopeRange = { sectionId: 'c-2', title: '第二章 腎臟', pageStart: 8, pageEnd: 30 };
const selected = anchor(book, 12);

describe('buildLearningScope', () => {
  it.each([
    ['a selection with an anchor', 'selection', selected, section, { kind: 'selection', label: '選取內容，第 13 頁', pageStart: 12, pageEnd: 12, anchorIds: [selected.anchorId] }],
    ['a selection without an anchor: the section', 'selection', undefined, section, { kind: 'section', label: '2.1 腎元', pageStart: 10, pageEnd: 14, sectionId: 's-2', anchorIds: [] }],
    ['a selection without anchor or section: the page', 'selection', undefined, undefined, { kind: 'section', label: '目前頁面，第 12 頁', pageStart: 11, pageEnd: 11, anchorIds: [] }],
    ['a chapter', 'chapter', selected, section, { kind: 'chapter', label: '第二章 腎臟', pageStart: 8, pageEnd: 30, sectionId: 'c-2', anchorIds: [] }],
    ['a section', 'section', undefined, section, { kind: 'section', label: '2.1 腎元', sectionId: 's-2' }],
  ] as const)('%s', (_, kind, given, current, expected) => {
    const scope = buildLearningScope(kind, book.documentId, 11, given, current, chapter);
    expect(scope).toMatchObject({ documentId: book.documentId, ...expected });
    expect(readingScopeSchema.safeParse(scope).success).toBe(true);
  });

  it('asks about the current page for a chapter when there is none', () => {
    expect(buildLearningScope('chapter', book.documentId, 0, undefined, section, undefined).label).toBe('目前頁面，第 1 頁');
  });
});

describe('anchorAsContentBlock', () => {
  it('stands for the selected text on its page', () => {
    expect(anchorAsContentBlock(selected)).toEqual({
      blockId: selected.anchorId,
      documentId: book.documentId,
      pageIndex: 12,
      kind: 'paragraph',
      source: 'pdf-text-layer',
      text: '腎元過濾血液',
      rect: selected.rects[0],
      readingOrder: 0,
      confidence: 1,
    });
  });
});
