import { describe, expect, it } from 'vitest';
import { card } from '../testing/studyFixtures';
import {
  filteredCards,
  positionAfterRating,
  rateCard,
  reviewCounts,
  reviewKeyIntent,
  shownTags,
  withPendingRatings,
} from './reviewDeck';

const now = new Date('2026-01-10T00:00:00Z');
const deck = [
  card(1),
  card(2, { nextReviewAt: '2026-01-11T00:00:00Z', repetitions: 3 }),
  card(3, { nextReviewAt: '2026-01-10T08:00:00+08:00' }),
];

describe('review deck', () => {
  it('counts and filters due, mastered and all cards', () => {
    expect(reviewCounts(deck, now)).toEqual({ due: 2, mastered: 1, total: 3 });
    expect(filteredCards(deck, 'due', now).map((c) => c.pageIndex)).toEqual([1, 3]);
    expect(filteredCards(deck, 'all', now)).toHaveLength(3);
  });

  it.each([
    ['due keeps the place', 'due', 0, 3, 0],
    ['due wraps after the last', 'due', 2, 3, 0],
    ['all moves on', 'all', 0, 3, 1],
    ['all wraps after the last', 'all', 2, 3, 0],
  ] as const)('%s', (_name, filter, position, length, expected) => {
    expect(positionAfterRating(filter, position, length)).toBe(expected);
  });

  it('rates one card of the full list', () => {
    const rated = rateCard(deck, deck[0].cardId, 'good', now);
    expect(rated[0]).toMatchObject({ repetitions: 1, intervalDays: 1, updatedAt: now.toISOString() });
    expect(rated.slice(1)).toEqual(deck.slice(1));
  });

  it('lays a pending rating over its card until the list catches up', () => {
    const rated = rateCard(deck, deck[0].cardId, 'good', now)[0];
    const pending = new Map([[rated.cardId, rated]]);
    expect(withPendingRatings(deck, pending)[0]).toBe(rated);
    const saved = [{ ...rated }, ...deck.slice(1)];
    expect(withPendingRatings(saved, pending)[0]).toBe(saved[0]);
  });

  it('shows two tags and hides note-review markers', () => {
    expect(shownTags(['quillmere-note-review:1', 'a', 'b', 'c'])).toEqual(['a', 'b']);
  });

  it.each([
    ['Space flips', { code: 'Space', key: ' ' }, false, 2, { kind: 'flip' }],
    ['Space unflips', { code: 'Space', key: ' ' }, true, 2, { kind: 'flip' }],
    ['3 rates good when flipped', { code: 'Digit3', key: '3' }, true, 2, { kind: 'rate', grade: 'good' }],
    ['1 does nothing unflipped', { code: 'Digit1', key: '1' }, false, 2, undefined],
    ['right arrow moves unflipped', { code: 'ArrowRight', key: 'ArrowRight' }, false, 2, { kind: 'move', step: 1 }],
    ['left arrow does nothing flipped', { code: 'ArrowLeft', key: 'ArrowLeft' }, true, 2, undefined],
    ['nothing with an empty list', { code: 'Space', key: ' ' }, false, 0, undefined],
  ] as const)('%s', (_name, press, flipped, count, intent) => {
    expect(reviewKeyIntent({ ...press, inTextField: false }, flipped, count)).toEqual(intent);
    expect(reviewKeyIntent({ ...press, inTextField: true }, flipped, count)).toBeUndefined();
  });
});
