import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ReaderStore } from '../../store';
import { card, otherDocumentId, studyCard, studyDocumentId, translatedChapter } from '../testing/studyFixtures';
import { mergeStudyFlashcardsSerialized, saveFlashcardsSerialized } from './saveFlashcardsSerialized';
import { scheduleReview } from './scheduleReview';

let store: ReaderStore;
const pass = () => undefined;
const stored = async () => (await store.getFlashcards(studyDocumentId))?.cards ?? [];

beforeEach(async () => {
  store = await ReaderStore.open(new IDBFactory());
  await store.putFlashcards({ documentId: studyDocumentId, cards: [card(1), card(2)], updatedAt: '2026-01-01T00:00:00Z' });
});
afterEach(() => store.close());

describe('saveFlashcardsSerialized', () => {
  it('lands a rating and a quiz card saved in flight together', async () => {
    const known = [card(1), card(2)];
    const rated = { ...card(1), ...scheduleReview(card(1), 'good') };
    const quizCard = card(3, { front: '【測驗複習】問題' });
    const [afterRating, afterAdd] = await Promise.all([
      saveFlashcardsSerialized(store, studyDocumentId, known, [rated, card(2)], pass),
      saveFlashcardsSerialized(store, studyDocumentId, known, [...known, quizCard], pass),
    ]);
    expect(afterRating.map((c) => c.repetitions)).toEqual([1, 0]);
    expect(afterAdd.map((c) => [c.cardId, c.repetitions])).toEqual([
      [card(1).cardId, 1],
      [card(2).cardId, 0],
      [quizCard.cardId, 0],
    ]);
    expect(await stored()).toEqual(afterAdd);
  });

  it('refuses a card of another book and writes nothing', async () => {
    const foreign = card(3, { documentId: otherDocumentId });
    await expect(saveFlashcardsSerialized(store, studyDocumentId, [], [foreign], pass)).rejects.toMatchObject({
      message: 'Card belongs to another book',
      code: 'card-other-book',
    });
    expect((await stored()).length).toBe(2);
  });

  it.each([
    ['a failing check before the read', 1],
    ['a failing check after the read', 2],
  ])('%s fails only its save', async (_name, failingCall) => {
    let calls = 0;
    const check = () => {
      calls += 1;
      if (calls === failingCall) throw new Error('Book changed');
    };
    const failed = saveFlashcardsSerialized(store, studyDocumentId, [], [card(3)], check);
    const next = saveFlashcardsSerialized(store, studyDocumentId, [], [card(4)], pass);
    await expect(failed).rejects.toThrow('Book changed');
    await next;
    expect((await stored()).map((c) => c.pageIndex)).toEqual([1, 2, 4]);
  });

  it('an empty front fails only its save and keeps the deck', async () => {
    const failed = saveFlashcardsSerialized(store, studyDocumentId, [], [card(3, { front: '  ' })], pass);
    const next = saveFlashcardsSerialized(store, studyDocumentId, [], [card(4)], pass);
    await expect(failed).rejects.toThrow();
    await next;
    expect((await stored()).map((c) => c.pageIndex)).toEqual([1, 2, 4]);
  });

  it('keeps stored cards missing from the next list and rewrites an unchanged deck', async () => {
    const before = await store.getFlashcards(studyDocumentId);
    const cards = await saveFlashcardsSerialized(store, studyDocumentId, [card(1)], [card(1)], pass);
    expect(cards.length).toBe(2);
    expect((await store.getFlashcards(studyDocumentId))?.updatedAt).not.toBe(before?.updatedAt);
  });
});

describe('mergeStudyFlashcardsSerialized', () => {
  it('adds a study once when two merges run in flight', async () => {
    const chapter = translatedChapter([{ translatedText: '一' }]);
    const studyCards = [studyCard('Q'), studyCard('R')];
    await Promise.all([
      mergeStudyFlashcardsSerialized(store, studyDocumentId, chapter, studyCards, pass),
      mergeStudyFlashcardsSerialized(store, studyDocumentId, chapter, studyCards, pass),
    ]);
    expect((await stored()).map((c) => c.front)).toEqual(['正面 1', '正面 2', 'Q', 'R']);
  });
});
