// Spaced repetition: the next interval, ease factor and review times of a card after a grade.
import { defaultEaseFactor, instantOf, minimumEaseFactor, type Flashcard } from '../../store';

export const reviewGrades = ['again', 'hard', 'good', 'easy'] as const;
export type ReviewGrade = (typeof reviewGrades)[number];

export type ReviewState = Pick<Flashcard, 'repetitions' | 'intervalDays' | 'easeFactor'>;
export type ScheduledReview = ReviewState & Required<Pick<Flashcard, 'lastReviewedAt' | 'nextReviewAt'>>;

/** About a hundred years: an interval (imported, say) of any size still gives a real date. */
export const maxIntervalDays = 36_500;
const dayMs = 86_400_000;
const masteredRepetitions = 3;
const firstRepetitionDays: Record<Exclude<ReviewGrade, 'again'>, number> = { hard: 3, good: 5, easy: 7 };
const hardFactor = '1.2';
const easyFactor = '1.4';

interface Decimal {
  digits: bigint;
  scale: number;
}

/** The exact decimal that a number's shortest text names ("2.05" is 205 / 100, not 2.04999…). */
function decimalOf(value: number | string): Decimal {
  const [mantissa, exponentText = '0'] = String(value).toLowerCase().split('e');
  const [whole, fraction = ''] = mantissa.split('.');
  const scale = fraction.length - Number(exponentText);
  const digits = BigInt(`${whole}${fraction}`);
  return scale >= 0 ? { digits, scale } : { digits: digits * 10n ** BigInt(-scale), scale: 0 };
}

/** round(product of the factors) to whole days, halves upward, computed exactly. */
function roundedProduct(factors: ReadonlyArray<number | string>): number {
  let digits = 1n;
  let scale = 0;
  for (const factor of factors) {
    const decimal = decimalOf(factor);
    digits *= decimal.digits;
    scale += decimal.scale;
  }
  const unit = 10n ** BigInt(scale);
  const rounded = (2n * digits + unit) / (2n * unit);
  return rounded > BigInt(maxIntervalDays) ? maxIntervalDays : Number(rounded);
}

function boundedInterval(days: number): number {
  return Math.min(maxIntervalDays, Math.max(1, days));
}

function nextInterval(state: ReviewState, grade: Exclude<ReviewGrade, 'again'>): number {
  if (state.repetitions === 0) return 1;
  if (state.repetitions === 1) return firstRepetitionDays[grade];
  const interval = Math.min(state.intervalDays, maxIntervalDays);
  const good = roundedProduct([interval, state.easeFactor]);
  if (grade === 'good') return boundedInterval(good);
  if (grade === 'easy') return boundedInterval(roundedProduct([interval, state.easeFactor, easyFactor]));
  // A hard answer lengthens the interval a little: never shorter than before, never past "good".
  const hard = Math.max(roundedProduct([interval]), roundedProduct([interval, hardFactor]));
  return boundedInterval(Math.min(hard, good));
}

function twoDecimals(value: number): number {
  return Math.round(value * 100) / 100;
}

export function scheduleReview(state: ReviewState, grade: ReviewGrade, now: Date = new Date()): ScheduledReview {
  let { repetitions, easeFactor } = state;
  let intervalDays: number;
  if (grade === 'again') {
    repetitions = 0;
    intervalDays = 1;
    easeFactor = Math.max(minimumEaseFactor, easeFactor - 0.2);
  } else {
    intervalDays = nextInterval(state, grade);
    if (grade === 'hard') easeFactor = Math.max(minimumEaseFactor, easeFactor - 0.15);
    if (grade === 'easy') easeFactor += 0.15;
    repetitions += 1;
  }
  return {
    repetitions,
    intervalDays,
    easeFactor: Math.max(minimumEaseFactor, twoDecimals(easeFactor)),
    lastReviewedAt: now.toISOString(),
    nextReviewAt: new Date(now.getTime() + intervalDays * dayMs).toISOString(),
  };
}

/** Due when it has no next review time or that time is not later than now. */
export function isCardDue(card: Pick<Flashcard, 'nextReviewAt'>, now: Date = new Date()): boolean {
  if (card.nextReviewAt === undefined) return true;
  const next = instantOf(card.nextReviewAt);
  return Number.isNaN(next) || next <= now.getTime();
}

export function isCardMastered(card: Pick<Flashcard, 'repetitions'>): boolean {
  return card.repetitions >= masteredRepetitions;
}

/** The scheduling state of a card from any road. */
export const newCardState = { repetitions: 0, intervalDays: 0, easeFactor: defaultEaseFactor } as const;
