// The serial save of a deck: one chain per store connection and book, each save reading the stored
// deck at its turn, so two saves in flight never lose each other's cards.
import type { Flashcard, ReaderStore, StudyFlashcard } from '../../store';
import { mergeStudyFlashcards, type MergeOptions, type StudyChapter } from './mergeStudyFlashcards';

export type DeckStore = Pick<ReaderStore, 'getFlashcards' | 'putFlashcards'>;

/** Raises when the book or account changed since the save was asked for. */
export type SaveCheck = () => void | Promise<void>;

export class ForeignCardError extends Error {
  override readonly name = 'ForeignCardError';
  readonly code = 'card-other-book';

  constructor() {
    super('Card belongs to another book');
  }
}

const chains = new WeakMap<DeckStore, Map<string, Promise<unknown>>>();

/**
 * Runs `update` on the stored cards at this save's turn and writes what it gives (nothing: no
 * write). A failed save does not stop the chain.
 */
function queueDeckUpdate(
  store: DeckStore,
  documentId: string,
  check: SaveCheck,
  update: (stored: Flashcard[]) => Flashcard[] | undefined,
): Promise<Flashcard[]> {
  let books = chains.get(store);
  if (!books) {
    books = new Map();
    chains.set(store, books);
  }
  const previous = books.get(documentId) ?? Promise.resolve();
  const turn = async () => {
    await check();
    const stored = (await store.getFlashcards(documentId))?.cards ?? [];
    await check();
    const cards = update(stored);
    if (!cards) return stored;
    const deck = await store.putFlashcards({ documentId, cards, updatedAt: new Date().toISOString() });
    return deck.cards;
  };
  const run = previous.then(turn, turn);
  const settled = run.catch(() => undefined);
  books.set(documentId, settled);
  void settled.then(() => {
    if (books.get(documentId) === settled) books.delete(documentId);
  });
  return run;
}

/** The cards of `next` whose JSON differs from the known card with the same id. */
function changedCards(known: readonly Flashcard[], next: readonly Flashcard[]): Flashcard[] {
  const knownById = new Map(known.map((card) => [card.cardId, card]));
  return next.filter((card) => {
    const twin = knownById.get(card.cardId);
    // The same object is the same card; only a card that may differ is written out as JSON.
    return twin !== card && (twin === undefined || JSON.stringify(twin) !== JSON.stringify(card));
  });
}

/** The stored cards with the changed ones laid over them by id; a new card goes to the end. */
function overlay(stored: readonly Flashcard[], changed: readonly Flashcard[]): Flashcard[] {
  const byId = new Map(changed.map((card) => [card.cardId, card]));
  const cards = stored.map((card) => {
    const replacement = byId.get(card.cardId);
    byId.delete(card.cardId);
    return replacement ?? card;
  });
  return [...cards, ...byId.values()];
}

/** Saves the cards that changed from `known` to `next`; a card missing from `next` stays stored. */
export function saveFlashcardsSerialized(
  store: DeckStore,
  documentId: string,
  known: readonly Flashcard[],
  next: readonly Flashcard[],
  check: SaveCheck,
): Promise<Flashcard[]> {
  const changed = changedCards(known, next);
  if (changed.some((card) => card.documentId !== documentId)) return Promise.reject(new ForeignCardError());
  return queueDeckUpdate(store, documentId, check, (stored) => overlay(stored, changed));
}

/**
 * Appends the cards whose `cardId` is not in the deck as stored at this save's turn, in order; a
 * stored card always wins. Gives the appended cards.
 */
export async function addMissingFlashcardsSerialized(
  store: DeckStore,
  documentId: string,
  cards: readonly Flashcard[],
  check: SaveCheck,
): Promise<Flashcard[]> {
  if (cards.some((card) => card.documentId !== documentId)) throw new ForeignCardError();
  let added: Flashcard[] = [];
  await queueDeckUpdate(store, documentId, check, (stored) => {
    const known = new Set(stored.map((card) => card.cardId));
    added = [];
    for (const card of cards) {
      if (known.has(card.cardId)) continue;
      known.add(card.cardId);
      added.push(card);
    }
    return added.length > 0 ? [...stored, ...added] : undefined;
  });
  return added;
}

/**
 * Merges a chapter study's cards into the deck as stored at this save's turn, so a merge asked twice
 * (or two merges in flight) adds the cards once. Gives the stored cards after the save.
 */
export function mergeStudyFlashcardsSerialized(
  store: DeckStore,
  documentId: string,
  chapter: StudyChapter,
  studyCards: readonly StudyFlashcard[],
  check: SaveCheck,
  options?: MergeOptions,
): Promise<Flashcard[]> {
  return queueDeckUpdate(store, documentId, check, (stored) =>
    mergeStudyFlashcards(documentId, chapter, studyCards, stored, options),
  );
}
