import { describe, expect, it } from 'vitest';
import type { StudyNote } from '../../store';
import { blockIdOf, books, flashcard, note } from '../testing/learningFixtures';
import { NoteReviewValidationError, noteReviewTag, noteToReviewCard, notesToReviewCards } from './noteReview';

const [bookA, bookB] = books;
const time = '2026-03-05T00:00:00.000Z';

/** The same note with its fields (and its anchor's and quote's) in reverse order. */
function reversed<T extends object>(record: T): T {
  return Object.fromEntries(
    Object.entries(record)
      .reverse()
      .map(([key, value]) => [key, value && typeof value === 'object' && !Array.isArray(value) ? reversed(value) : value]),
  ) as T;
}

describe('noteReviewTag', () => {
  it('does not depend on the order of the fields', () => {
    expect(noteReviewTag(reversed(note(bookA, 1)))).toBe(noteReviewTag(note(bookA, 1)));
  });

  it.each([
    ['body', { body: '新的理解' }],
    ['quote', { selectedQuote: undefined }],
    ['page', { pageIndex: 2, sourceAnchor: undefined }],
    ['anchor', { sourceAnchor: undefined }],
  ])('changes with the %s', (_, change) => {
    expect(noteReviewTag(note(bookA, 1, change))).not.toBe(noteReviewTag(note(bookA, 1)));
  });
});

describe('notesToReviewCards', () => {
  it('adds nothing for an unchanged note and a second card once its body changed', () => {
    const first = notesToReviewCards([note(bookA, 1)], bookA.documentId, [flashcard(bookA, 9)], time);
    expect(first).toHaveLength(2);
    expect(notesToReviewCards([note(bookA, 1)], bookA.documentId, first, time)).toEqual(first);
    const changed = notesToReviewCards([note(bookA, 1, { body: '改過的理解' })], bookA.documentId, first, time);
    expect(changed).toHaveLength(3);
  });

  it('makes one card per note version within a call and leaves out other books\' cards', () => {
    const cards = notesToReviewCards([note(bookA, 1), note(bookA, 1)], bookA.documentId, [flashcard(bookB, 1)], time);
    expect(cards).toHaveLength(1);
  });

  it.each<[string, () => StudyNote[], string]>([
    ['a body of 12,001 characters', () => [note(bookA, 1, { body: '字'.repeat(12_001) })], 'note-too-large'],
    ['a quote of 12,001 characters', () => [note(bookA, 1, { selectedQuote: { text: 'a'.repeat(12_001), kind: 'mixed' } })], 'note-too-large'],
    ['101 notes', () => Array.from({ length: 101 }, (_, n) => note(bookA, n)), 'too-many-notes'],
    ['another book\'s note', () => [note(bookB, 1)], 'cross-document'],
    ['an anchor in another book', () => [note(bookA, 1, { sourceAnchor: { ...note(bookB, 1).sourceAnchor!, pageIndex: 1 } })], 'cross-document'],
  ])('refuses %s', (_, notes, code) => {
    const failure = (() => {
      try {
        notesToReviewCards(notes(), bookA.documentId, [], time);
      } catch (error) {
        return error;
      }
    })();
    expect(failure).toBeInstanceOf(NoteReviewValidationError);
    expect(failure).toMatchObject({ name: 'NoteReviewValidationError', code });
  });

  it('accepts a body of 12,000 characters', () => {
    expect(notesToReviewCards([note(bookA, 1, { body: '字'.repeat(12_000) })], bookA.documentId, [], time)).toHaveLength(1);
  });
});

describe('noteToReviewCard', () => {
  it('writes the question, the answer and the tags', () => {
    const made = noteToReviewCard(note(bookA, 1, { body: '  我的理解  ' }), bookA.documentId, time);
    expect(made.front).toBe('讀這段原文：\n第 1 段原文\n\n選取的原文：\nThe nephron filters blood.\n\n我怎麼理解這段內容？');
    expect(made.back).toBe('我的筆記：我的理解');
    expect(made.tags).toEqual(['我的筆記', '我的理解', noteReviewTag(note(bookA, 1, { body: '  我的理解  ' }))]);
    expect(made).toMatchObject({ pageIndex: 1, repetitions: 0, intervalDays: 0, easeFactor: 2.5, createdAt: time, updatedAt: time });
  });

  it('keeps only evidence ids of the uuid form, without repeats', () => {
    const anchor = note(bookA, 1).sourceAnchor!;
    const made = noteToReviewCard(
      note(bookA, 1, {
        blockId: 'block-7' as string,
        sourceAnchor: { ...anchor, quote: { exact: 'x', sourceBlockIds: ['p3-b2', blockIdOf(1, 4), blockIdOf(1, 4)] } },
      }),
      bookA.documentId,
      time,
    );
    expect(made.evidenceBlockIds).toEqual([blockIdOf(1, 4)]);
  });
});
