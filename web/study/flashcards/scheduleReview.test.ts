import { describe, expect, it } from 'vitest';
import { isCardDue, isCardMastered, maxIntervalDays, scheduleReview, type ReviewGrade, type ReviewState } from './scheduleReview';

const now = new Date('2026-01-10T08:00:00.000Z');
const fresh: ReviewState = { repetitions: 0, intervalDays: 0, easeFactor: 2.5 };

function run(state: ReviewState, grades: ReviewGrade[]) {
  return grades.map((grade) => {
    const next = scheduleReview(state, grade, now);
    state = next;
    return [next.intervalDays, next.easeFactor, next.repetitions];
  });
}

describe('scheduleReview', () => {
  it.each<[string, ReviewState, ReviewGrade[], number[][]]>([
    ['good three times', fresh, ['good', 'good', 'good'], [[1, 2.5, 1], [5, 2.5, 2], [13, 2.5, 3]]],
    ['easy twice', fresh, ['easy', 'easy'], [[1, 2.65, 1], [7, 2.8, 2]]],
    ['first repetition hard', { ...fresh, repetitions: 1, intervalDays: 1 }, ['hard'], [[3, 2.35, 2]]],
    ['again at ease 1.4', { repetitions: 4, intervalDays: 20, easeFactor: 1.4 }, ['again'], [[1, 1.3, 0]]],
    ['hard at ease 1.35', { repetitions: 1, intervalDays: 1, easeFactor: 1.35 }, ['hard'], [[3, 1.3, 2]]],
    ['interval 0.1 good', { repetitions: 2, intervalDays: 0.1, easeFactor: 2.5 }, ['good'], [[1, 2.5, 3]]],
    ['30 × 2.05 good rounds the exact 61.5 up', { repetitions: 2, intervalDays: 30, easeFactor: 2.05 }, ['good'], [[62, 2.05, 3]]],
    ['15 × 1.5 × 1.4 easy rounds the exact 31.5 up', { repetitions: 2, intervalDays: 15, easeFactor: 1.5 }, ['easy'], [[32, 1.65, 3]]],
    ['hard lengthens by a fifth', { repetitions: 2, intervalDays: 10, easeFactor: 2.5 }, ['hard'], [[12, 2.35, 3]]],
    ['hard never shortens', { repetitions: 3, intervalDays: 2, easeFactor: 2.5 }, ['hard'], [[2, 2.35, 4]]],
    ['hard never passes good', { repetitions: 3, intervalDays: 10, easeFactor: 1.3 }, ['hard'], [[12, 1.3, 4]]],
    ['hard at ease 1.3 on a long interval stays below good', { repetitions: 3, intervalDays: 100, easeFactor: 1.3 }, ['hard'], [[120, 1.3, 4]]],
    ['an imported huge interval is capped', { repetitions: 5, intervalDays: 1e300, easeFactor: 2.5 }, ['good'], [[maxIntervalDays, 2.5, 6]]],
    ['the cap holds for easy and hard', { repetitions: 5, intervalDays: 36_000, easeFactor: 3 }, ['easy'], [[maxIntervalDays, 3.15, 6]]],
  ])('%s', (_name, state, grades, expected) => {
    expect(run(state, grades)).toEqual(expected);
  });

  it('writes the review times as UTC', () => {
    const next = scheduleReview({ repetitions: 1, intervalDays: 1, easeFactor: 2.5 }, 'good', now);
    expect(next.lastReviewedAt).toBe('2026-01-10T08:00:00.000Z');
    expect(next.nextReviewAt).toBe('2026-01-15T08:00:00.000Z');
  });

  it('gives a real date for a capped interval', () => {
    const next = scheduleReview({ repetitions: 3, intervalDays: 1e300, easeFactor: 1e6 }, 'easy', now);
    expect(Number.isNaN(Date.parse(next.nextReviewAt))).toBe(false);
  });
});

describe('isCardDue and isCardMastered', () => {
  it.each([
    ['no next review', undefined, true],
    ['the same instant as Z', '2026-01-10T08:00:00Z', true],
    ['the same instant as +08:00', '2026-01-10T16:00:00+08:00', true],
    ['one millisecond later', '2026-01-10T08:00:00.001Z', false],
    ['later in +08:00', '2026-01-10T16:00:01+08:00', false],
  ])('%s', (_name, nextReviewAt, due) => {
    expect(isCardDue({ nextReviewAt }, now)).toBe(due);
  });

  it.each([[2, false], [3, true]])('%i repetitions mastered: %s', (repetitions, mastered) => {
    expect(isCardMastered({ repetitions })).toBe(mastered);
  });
});
