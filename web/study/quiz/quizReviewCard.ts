// The review card made from a quiz question answered wrongly.
import { defaultEaseFactor, randomId, type Flashcard, type StudyQuizQuestion, type TranslatedChapter } from '../../store';

export type QuizChapter = Pick<TranslatedChapter, 'chapterId' | 'title' | 'pageStart' | 'sections'>;

/** The page a question points to: its section's page, or the chapter's first page. */
export function questionPage(chapter: QuizChapter, question: Pick<StudyQuizQuestion, 'sectionIndex'>): number {
  return chapter.sections[question.sectionIndex]?.pageIndex ?? chapter.pageStart;
}

export function quizReviewCard(
  documentId: string,
  chapter: QuizChapter,
  question: StudyQuizQuestion,
  { now = new Date(), newId = randomId }: { now?: Date; newId?: () => string } = {},
): Flashcard {
  const time = now.toISOString();
  return {
    cardId: newId(),
    documentId,
    chapterId: chapter.chapterId,
    pageIndex: questionPage(chapter, question),
    front: `【測驗複習】${question.question}`,
    back: `正確解答：${question.options[question.correctOptionIndex]}\n\n解析：${question.explanation}`,
    tags: [chapter.title],
    repetitions: 0,
    intervalDays: 0,
    easeFactor: defaultEaseFactor,
    evidenceBlockIds: chapter.sections[question.sectionIndex]?.evidenceBlockIds ?? [],
    createdAt: time,
    updatedAt: time,
  };
}
