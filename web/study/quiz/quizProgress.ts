// Quiz progress: the key of a question set, a fresh progress, a stored progress made clean, and the
// steps a reader takes through the quiz.
import { type ChapterQuizProgress, type QuizAnswer, type StudyQuizQuestion, isRecord, wellFormed } from '../../store';

export type QuizQuestionFields = Pick<
  StudyQuizQuestion,
  'question' | 'options' | 'correctOptionIndex' | 'explanation' | 'sectionIndex'
>;

/** The compact JSON of the questions, each with its fields in one fixed order. */
export function quizQuestionsJson(questions: readonly QuizQuestionFields[]): string {
  return JSON.stringify(
    questions.map(({ question, options, correctOptionIndex, explanation, sectionIndex }) => ({
      question,
      options,
      correctOptionIndex,
      explanation,
      sectionIndex,
    })),
  );
}

/** Percent-encoding of well-formed text: a lone surrogate (which cannot be encoded) is read as U+FFFD. */
function uriComponent(text: string): string {
  return encodeURIComponent(wellFormed(text));
}

/** The key of a quiz's progress: a new set of questions starts a new progress. */
export function quizQuestionSetKey(documentId: string, chapterId: string, questions: readonly QuizQuestionFields[]): string {
  return `chapter-quiz:${uriComponent(documentId)}:${uriComponent(chapterId)}:${uriComponent(quizQuestionsJson(questions))}`;
}

export function newQuizProgress(questionSetKey: string): ChapterQuizProgress {
  return { version: 1, questionSetKey, currentIndex: 0, answers: {}, isCompleted: false, addedCards: {} };
}

const own = (record: Record<string, unknown>, key: string) =>
  Object.prototype.hasOwnProperty.call(record, key) ? record[key] : undefined;

/** A stored progress made to fit these questions, or nothing when it belongs to another set. */
export function parseQuizProgress(
  value: unknown,
  questionSetKey: string,
  questions: readonly Pick<StudyQuizQuestion, 'options' | 'correctOptionIndex'>[],
): ChapterQuizProgress | undefined {
  if (!isRecord(value) || value.version !== 1 || value.questionSetKey !== questionSetKey) return undefined;
  const { answers, addedCards } = value;
  if (!isRecord(answers) || !isRecord(addedCards)) return undefined;
  const keptAnswers: Record<string, QuizAnswer> = {};
  const keptCards: Record<string, boolean> = {};
  questions.forEach((question, index) => {
    const answer = own(answers, String(index));
    const selected = isRecord(answer) ? answer.selected : undefined;
    if (typeof selected === 'number' && Number.isInteger(selected) && selected >= 0 && selected < question.options.length) {
      keptAnswers[index] = { selected, isCorrect: selected === question.correctOptionIndex };
    }
    if (own(addedCards, String(index)) === true) keptCards[index] = true;
  });
  const stored = value.currentIndex;
  const last = Math.max(0, questions.length - 1);
  const currentIndex = typeof stored === 'number' && Number.isInteger(stored) ? Math.min(Math.max(stored, 0), last) : 0;
  const isCompleted =
    value.isCompleted === true && questions.length > 0 && questions.every((_, index) => keptAnswers[index] !== undefined);
  return { version: 1, questionSetKey, currentIndex, answers: keptAnswers, isCompleted, addedCards: keptCards };
}

/** Records the first answer of the current question; a second answer changes nothing. */
export function answerQuestion(
  progress: ChapterQuizProgress,
  question: Pick<StudyQuizQuestion, 'correctOptionIndex'>,
  selected: number,
): ChapterQuizProgress {
  const key = String(progress.currentIndex);
  if (progress.answers[key]) return progress;
  return {
    ...progress,
    answers: { ...progress.answers, [key]: { selected, isCorrect: selected === question.correctOptionIndex } },
  };
}

/** Moves on from an answered question, or completes the quiz after the last one. */
export function nextQuestion(progress: ChapterQuizProgress, count: number): ChapterQuizProgress {
  if (!progress.answers[String(progress.currentIndex)]) return progress;
  if (progress.currentIndex >= count - 1) return { ...progress, isCompleted: true };
  return { ...progress, currentIndex: progress.currentIndex + 1 };
}

export function markCardAdded(progress: ChapterQuizProgress, index: number): ChapterQuizProgress {
  return { ...progress, addedCards: { ...progress.addedCards, [index]: true } };
}

export function quizScore(progress: ChapterQuizProgress): number {
  return Object.values(progress.answers).filter((answer) => answer.isCorrect).length;
}
