import { describe, expect, it } from 'vitest';
import { quizQuestion, studyDocumentId } from '../testing/studyFixtures';
import {
  answerQuestion,
  newQuizProgress,
  nextQuestion,
  parseQuizProgress,
  quizQuestionSetKey,
  quizQuestionsJson,
} from './quizProgress';

const questions = Array.from({ length: 8 }, (_, n) => quizQuestion(n));
const key = quizQuestionSetKey(studyDocumentId, 'chapter-1', questions);

describe('quiz keys', () => {
  it('writes each question with its fields in order', () => {
    const shuffled = { sectionIndex: 2, explanation: 'e', options: ['a', 'b', 'c', 'd'], question: 'q', correctOptionIndex: 1 };
    expect(quizQuestionsJson([shuffled])).toBe(
      '[{"question":"q","options":["a","b","c","d"],"correctOptionIndex":1,"explanation":"e","sectionIndex":2}]',
    );
  });

  it.each([
    ['plain ids', 'chapter 1', [quizQuestion(0)], 'chapter-quiz:5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d:chapter%201:'],
    ['a lone surrogate in a question', 'c', [{ ...quizQuestion(0), question: 'x\uD835y' }], 'chapter-quiz:5a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d:c:'],
  ])('%s', (_name, chapterId, set, prefix) => {
    const made = quizQuestionSetKey(studyDocumentId, chapterId, set);
    expect(made.startsWith(prefix)).toBe(true);
    expect(decodeURIComponent(made.slice(prefix.length))).toBe(quizQuestionsJson(set).toWellFormed());
  });

  it('encodes everything but the unreserved characters, in upper-case hex', () => {
    const made = quizQuestionSetKey("a:b/é!~*'()", 'c', []);
    expect(made).toBe("chapter-quiz:a%3Ab%2F%C3%A9!~*'():c:%5B%5D");
  });
});

describe('parseQuizProgress', () => {
  const stored = (overrides: Record<string, unknown>) => ({ ...newQuizProgress(key), ...overrides });
  const allAnswered = Object.fromEntries(questions.map((q, i) => [i, { selected: q.correctOptionIndex, isCorrect: true }]));

  it.each<[string, unknown, unknown]>([
    ['not an object', 'x', undefined],
    ['another version', stored({ version: 2 }), undefined],
    ['another question set', stored({ questionSetKey: 'other' }), undefined],
    ['answers not an object', stored({ answers: [] }), undefined],
    ['fresh', stored({}), newQuizProgress(key)],
    ['a currentIndex of 20 for 8 questions', stored({ currentIndex: 20 }), { ...newQuizProgress(key), currentIndex: 7 }],
    ['a fractional currentIndex', stored({ currentIndex: 1.5 }), newQuizProgress(key)],
    [
      'a selected 4 is dropped and reopens a completed quiz',
      stored({ isCompleted: true, answers: { ...allAnswered, 3: { selected: 4, isCorrect: true } } }),
      { ...newQuizProgress(key), answers: Object.fromEntries(Object.entries(allAnswered).filter(([i]) => i !== '3')) },
    ],
    [
      'isCorrect is recomputed and cards kept only when exactly true for a question',
      stored({ answers: { 0: { selected: 1, isCorrect: true } }, addedCards: { 0: true, 1: 'yes', 9: true } }),
      { ...newQuizProgress(key), answers: { 0: { selected: 1, isCorrect: false } }, addedCards: { 0: true } },
    ],
    ['completed with every answer', stored({ isCompleted: true, answers: allAnswered }), { ...newQuizProgress(key), answers: allAnswered, isCompleted: true }],
  ])('%s', (_name, value, expected) => {
    expect(parseQuizProgress(value, key, questions)).toEqual(expected);
  });
});

describe('quiz steps', () => {
  it('keeps the first answer and moves only once answered, completing after the last', () => {
    let progress = newQuizProgress(key);
    expect(nextQuestion(progress, 2)).toBe(progress);
    progress = answerQuestion(progress, questions[0], 1);
    progress = answerQuestion(progress, questions[0], 0);
    expect(progress.answers).toEqual({ 0: { selected: 1, isCorrect: false } });
    progress = nextQuestion(progress, 2);
    expect(progress.currentIndex).toBe(1);
    progress = nextQuestion(answerQuestion(progress, questions[1], 1), 2);
    expect(progress).toMatchObject({ currentIndex: 1, isCompleted: true });
  });
});
