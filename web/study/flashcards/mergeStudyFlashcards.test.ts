import { describe, expect, it } from 'vitest';
import { card, studyCard, studyDocumentId, translatedChapter } from '../testing/studyFixtures';
import { mergeStudyFlashcards } from './mergeStudyFlashcards';

const now = new Date('2026-02-02T00:00:00.000Z');
let ids = 0;
const newId = () => `aaaaaaaa-0000-4000-8000-${(ids++).toString(16).padStart(12, '0')}`;
const italicA = '\u{1D44E}';
const chapter = translatedChapter([
  { translatedText: '一', pageIndex: 6, originalText: `${'a'.repeat(279)}${italicA}tail` },
  { translatedText: '二' },
]);

describe('mergeStudyFlashcards', () => {
  it('adds new cards after the deck with the section page, excerpt, evidence and chapter tag', () => {
    const merged = mergeStudyFlashcards(studyDocumentId, chapter, [studyCard('Q', 0), studyCard('R', 1), studyCard('S', 9)], [card(1)], { now, newId });
    expect(merged?.map((c) => [c.front, c.pageIndex, c.sourceExcerpt, c.evidenceBlockIds.length, c.tags])).toEqual([
      ['正面 1', 1, undefined, 0, ['第一章']],
      ['Q', 6, `${'a'.repeat(279)}…`, 1, ['第一章 細胞']],
      ['R', 4, 'Original 1', 1, ['第一章 細胞']],
      ['S', 4, undefined, 0, ['第一章 細胞']],
    ]);
    expect(merged?.[1]).toMatchObject({ chapterId: 'chapter-1', repetitions: 0, intervalDays: 0, easeFactor: 2.5, createdAt: now.toISOString() });
  });

  it.each([
    ['the same study twice adds nothing', [card(1, { chapterId: 'chapter-1', front: 'Q' })], ['Q'], undefined],
    ['a same front in another chapter does not block', [card(1, { chapterId: 'chapter-2', front: 'Q' })], ['Q'], 2],
    ['a same front without a chapter does not block', [card(1, { front: 'Q' })], ['Q'], 2],
    ['two same fronts in one study are both added', [], ['Q', 'Q'], 2],
  ])('%s', (_name, deck, fronts, length) => {
    const merged = mergeStudyFlashcards(studyDocumentId, chapter, fronts.map((front) => studyCard(front)), deck, { now, newId });
    expect(merged?.length).toBe(length);
  });
});
