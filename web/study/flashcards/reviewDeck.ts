// The review dialog's state as plain functions: which cards a filter shows, the counts, where the
// position goes after a rating, and what a key press asks for.
import type { Flashcard } from '../../store';
import { instantOf } from '../../store';
import { isCardDue, isCardMastered, scheduleReview, type ReviewGrade } from './scheduleReview';

export type ReviewFilter = 'due' | 'all';

export interface ReviewCounts {
  due: number;
  mastered: number;
  total: number;
}

export function reviewCounts(cards: readonly Flashcard[], now: Date): ReviewCounts {
  return {
    due: cards.filter((card) => isCardDue(card, now)).length,
    mastered: cards.filter(isCardMastered).length,
    total: cards.length,
  };
}

export function filteredCards(cards: readonly Flashcard[], filter: ReviewFilter, now: Date): Flashcard[] {
  return filter === 'all' ? [...cards] : cards.filter((card) => isCardDue(card, now));
}

export function clampPosition(position: number, length: number): number {
  return Math.min(Math.max(position, 0), Math.max(length - 1, 0));
}

/**
 * The position after a rating: in "due" it stays (the rated card has left the list) unless the card
 * was the last; in "all" it moves on; both wrap to the first card.
 */
export function positionAfterRating(filter: ReviewFilter, position: number, lengthBefore: number): number {
  if (position >= lengthBefore - 1) return 0;
  return filter === 'due' ? position : position + 1;
}

/** The full list with the card rated: its new schedule and `updatedAt` now. */
export function rateCard(cards: readonly Flashcard[], cardId: string, grade: ReviewGrade, now: Date): Flashcard[] {
  return cards.map((card) =>
    card.cardId === cardId ? { ...card, ...scheduleReview(card, grade, now), updatedAt: now.toISOString() } : card,
  );
}

/**
 * The cards as the dialog shows them: a rating whose save has not come back yet is laid over the
 * card it rated until the given list holds that rating or a newer change.
 */
export function withPendingRatings(cards: readonly Flashcard[], pending: ReadonlyMap<string, Flashcard>): Flashcard[] {
  if (pending.size === 0) return [...cards];
  return cards.map((card) => {
    const rated = pending.get(card.cardId);
    return rated && instantOf(rated.updatedAt) > instantOf(card.updatedAt) ? rated : card;
  });
}

/** Whether the card as given still lacks a rating whose save failed (a later save may hold it). */
export function ratingStillUnsaved(card: Flashcard, rated: Flashcard): boolean {
  return card.cardId === rated.cardId && instantOf(card.updatedAt) < instantOf(rated.updatedAt);
}

const hiddenTagPrefix = 'quillmere-note-review:';

/** At most two tags, leaving out the note-review markers. */
export function shownTags(tags: readonly string[]): string[] {
  return tags.filter((tag) => !tag.startsWith(hiddenTagPrefix)).slice(0, 2);
}

export type ReviewIntent = { kind: 'flip' } | { kind: 'rate'; grade: ReviewGrade } | { kind: 'move'; step: -1 | 1 };

export interface ReviewKey {
  code: string;
  key: string;
  /** The focus is in a text input or text area. */
  inTextField: boolean;
}

const ratingKeys: Record<string, ReviewGrade> = { '1': 'again', '2': 'hard', '3': 'good', '4': 'easy' };

/** What a key press asks of the dialog, or nothing. */
export function reviewKeyIntent(press: ReviewKey, flipped: boolean, shownCount: number): ReviewIntent | undefined {
  if (press.inTextField || shownCount === 0) return undefined;
  if (press.code === 'Space') return { kind: 'flip' };
  if (flipped) {
    const grade = ratingKeys[press.key];
    return grade ? { kind: 'rate', grade } : undefined;
  }
  if (press.key === 'ArrowLeft') return { kind: 'move', step: -1 };
  if (press.key === 'ArrowRight') return { kind: 'move', step: 1 };
  return undefined;
}

const textInputTypes = new Set(['text', 'search', 'email', 'url', 'tel', 'password', 'number', '']);

/** Whether the element takes typed text (a text area or a text-like input). */
export function isTextField(element: Element | null): boolean {
  if (!element) return false;
  const name = element.tagName;
  if (name === 'TEXTAREA') return true;
  return name === 'INPUT' && textInputTypes.has((element as HTMLInputElement).type);
}
