import { describe, expect, it } from 'vitest';
import { books, note } from '../testing/learningFixtures';
import { NoteReviewValidationError } from './noteReview';
import { noteConversionProblem, reviewSaveFailureMessage } from './noteReviewMessages';

const [bookA, bookB] = books;

describe('note review messages', () => {
  it.each([
    ['a note of this book', note(bookA, 1), undefined],
    ['another book\'s note', note(bookB, 1), '這則筆記不屬於目前文件。'],
    ['a long note', note(bookA, 1, { sourceExcerpt: 'x'.repeat(12_001) }), '筆記內容過長，請先縮短後再轉成記憶卡。'],
  ])('conversion problem of %s', (_, given, problem) => {
    expect(noteConversionProblem(given, bookA.documentId)).toBe(problem);
  });

  it.each([
    [new NoteReviewValidationError('cross-document'), '選取的筆記包含其他文件內容，請重新選取。'],
    [new NoteReviewValidationError('too-many-notes'), '一次最多選 100 則筆記。'],
    [new NoteReviewValidationError('note-too-large'), '選取的筆記內容過長，請先縮短後再試。'],
    [new Error('disk full'), '記憶卡尚未儲存，請重試。'],
  ])('save failure %#', (error, message) => {
    expect(reviewSaveFailureMessage(error)).toBe(message);
  });
});
