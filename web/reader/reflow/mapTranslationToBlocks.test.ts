import { describe, expect, it } from 'vitest';
import { lineBlock } from '../../pdf/testing/blockFixtures';
import { deriveBlockId, type ContentBlock } from '../../store';
import { mapTranslationToBlocks } from './mapTranslationToBlocks';

const blocks: ContentBlock[] = [
  lineBlock('Memory Systems', { readingOrder: 0, kind: 'heading' }),
  lineBlock('First paragraph about encoding.', { readingOrder: 1 }),
  lineBlock('Second paragraph about storage.', { readingOrder: 2 }),
  lineBlock('Third paragraph about retrieval.', { readingOrder: 3 }),
  lineBlock('Forgetting', { readingOrder: 4 }),
  lineBlock('A long paragraph that runs on.', { readingOrder: 5 }),
];
const [title, a, b, c, shortTitle, long] = blocks;

const evidence = (...cited: ContentBlock[]) => cited.map((block) => ({ blockId: block.blockId, pageIndex: 0, excerpt: block.text }));
const section = (heading: string, body: string, cited: ContentBlock[]) => ({ heading, body, evidence: evidence(...cited) });

describe('mapTranslationToBlocks', () => {
  it('shows a body citing A, B and C once, at C, with the three excerpts', () => {
    const maps = mapTranslationToBlocks({ sections: [section('記憶系統', '記憶系統包含編碼、儲存與提取。', [a, b, c])] }, blocks);
    expect([...maps.textByBlockId.keys()]).toEqual([c.blockId]);
    expect(maps.textByBlockId.get(c.blockId)![0].source!.split('\n')).toEqual([a.text, b.text, c.text]);
    expect(maps.absorbedBlockIds).toEqual(new Set([a.blockId, b.blockId]));
  });

  it('keeps both bodies of two sections that end at one block, each with its lead-in and source', () => {
    const maps = mapTranslationToBlocks(
      {
        sections: [
          section('起因', '長段落的前半。', [long]),
          section('結果', '長段落的後半。', [long]),
        ],
      },
      blocks,
    );
    expect(maps.textByBlockId.get(long.blockId)).toEqual([
      { body: '長段落的前半。', term: '起因', source: long.text },
      { body: '長段落的後半。', term: '結果', source: long.text },
    ]);
  });

  it('never hides a block that holds a body', () => {
    const maps = mapTranslationToBlocks(
      { sections: [section('甲', '甲段譯文。', [a]), section('乙', '乙段譯文。', [a, b])] },
      blocks,
    );
    expect(maps.textByBlockId.has(a.blockId)).toBe(true);
    expect(maps.absorbedBlockIds.has(a.blockId)).toBe(false);
  });

  it.each([
    ['repeats the start of the body', '遺忘', '遺忘是記憶的失敗。', undefined, false],
    ['neither opens nor shares the first words', '遺忘曲線', '記憶隨時間衰退。', 'term', true],
  ])('a heading that %s', (_, heading, body, term, absorbsTitle) => {
    const maps = mapTranslationToBlocks({ sections: [section(heading, body, [long])] }, blocks);
    expect(maps.textByBlockId.get(long.blockId)![0].term).toBe(term === 'term' ? heading : undefined);
    expect(maps.absorbedBlockIds.has(shortTitle.blockId)).toBe(absorbsTitle);
  });

  it('does not show a heading equal to the translated heading block before it', () => {
    const maps = mapTranslationToBlocks(
      { sections: [section('記憶系統', '記憶系統', [title]), section('記憶系統', '編碼是第一步。', [a])] },
      blocks,
    );
    expect(maps.textByBlockId.get(a.blockId)![0].term).toBeUndefined();
  });

  it('keeps a body whose evidence names only blocks the page lacks, and skips sections without evidence', () => {
    const missing = deriveBlockId(a.documentId, 9, 0, 'elsewhere');
    const maps = mapTranslationToBlocks(
      {
        sections: [
          { heading: '他頁', body: '<b>不是標記</b>', evidence: [{ blockId: missing, pageIndex: 9, excerpt: 'elsewhere' }] },
          { heading: '空', body: '沒有依據', evidence: [] },
        ],
      },
      blocks,
    );
    expect(maps.textByBlockId.size).toBe(0);
    expect(maps.unplaced).toEqual([{ body: '<b>不是標記</b>', term: '他頁', source: 'elsewhere' }]);
  });
});
