// Generated cards of a chapter study joined to a deck: each (chapter, front) once.
import { defaultEaseFactor, randomId, type Flashcard, type StudyFlashcard, type TranslatedChapter } from '../../store';
import { cardSourceExcerpt } from './cardExcerpt';

export type StudyChapter = Pick<TranslatedChapter, 'chapterId' | 'title' | 'pageStart' | 'sections'>;

export interface MergeOptions {
  now?: Date;
  newId?: () => string;
}

function cardKey(chapterId: string | undefined, front: string): string {
  return `${chapterId ?? ''}\u0000${front}`;
}

/**
 * The deck's cards followed by the generated cards that are new, or nothing when none is. Only cards
 * already in the deck count as duplicates, so two generated cards with one front are both added.
 */
export function mergeStudyFlashcards(
  documentId: string,
  chapter: StudyChapter,
  studyCards: readonly StudyFlashcard[],
  cards: readonly Flashcard[],
  { now = new Date(), newId = randomId }: MergeOptions = {},
): Flashcard[] | undefined {
  const existing = new Set(cards.map((card) => cardKey(card.chapterId, card.front)));
  const time = now.toISOString();
  const added: Flashcard[] = [];
  for (const studyCard of studyCards) {
    if (existing.has(cardKey(chapter.chapterId, studyCard.front))) continue;
    const section = chapter.sections[studyCard.sectionIndex];
    const card: Flashcard = {
      cardId: newId(),
      documentId,
      chapterId: chapter.chapterId,
      pageIndex: section?.pageIndex ?? chapter.pageStart,
      front: studyCard.front,
      back: studyCard.back,
      tags: [chapter.title],
      repetitions: 0,
      intervalDays: 0,
      easeFactor: defaultEaseFactor,
      evidenceBlockIds: section?.evidenceBlockIds ?? [],
      createdAt: time,
      updatedAt: time,
    };
    if (section?.originalText) card.sourceExcerpt = cardSourceExcerpt(section.originalText);
    added.push(card);
  }
  return added.length === 0 ? undefined : [...cards, ...added];
}
