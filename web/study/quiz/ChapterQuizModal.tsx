// The chapter quiz: one question at a time, feedback after each answer, review cards for wrong
// answers and a result at the end. The progress survives closing and reopening.
import { useMemo, useState } from 'react';
import { AccessibleModal, FormulaText } from '../../app';
import type { Flashcard, StudyQuizQuestion } from '../../store';
import {
  answerQuestion,
  markCardAdded,
  newQuizProgress,
  nextQuestion,
  quizQuestionSetKey,
  quizScore,
} from './quizProgress';
import { optionLetters, optionText } from './quizOptionText';
import { questionPage, quizReviewCard, type QuizChapter } from './quizReviewCard';
import { useQuizProgress, type QuizProgressStorage } from './useQuizProgress';
import '../study.css';

export interface ChapterQuizModalProps {
  documentId: string;
  chapter: QuizChapter | null | undefined;
  /** The title to head the quiz with, as the reader sees the chapter; the chapter's own title without it. */
  title?: string;
  questions: readonly StudyQuizQuestion[];
  open: boolean;
  onClose: () => void;
  onAddFlashcard?: (card: Flashcard) => Promise<unknown>;
  onJump?: (pageIndex: number) => void;
  loadProgress: QuizProgressStorage['load'];
  saveProgress: QuizProgressStorage['save'];
}

export function ChapterQuizModal(props: ChapterQuizModalProps) {
  const { chapter, questions, open } = props;
  if (!open || !chapter || questions.length === 0) return null;
  return <QuizDialog {...props} chapter={chapter} />;
}

function QuizDialog({
  documentId,
  chapter,
  title,
  questions,
  onClose,
  onAddFlashcard,
  onJump,
  loadProgress,
  saveProgress,
}: ChapterQuizModalProps & { chapter: QuizChapter }) {
  const key = useMemo(() => quizQuestionSetKey(documentId, chapter.chapterId, questions), [documentId, chapter.chapterId, questions]);
  const storage = useMemo(() => ({ load: loadProgress, save: saveProgress }), [loadProgress, saveProgress]);
  const { progress, loaded, failed, retry, update: setProgress } = useQuizProgress(key, questions, storage);
  const [adding, setAdding] = useState<ReadonlySet<string>>(new Set());
  const count = questions.length;
  const index = progress.currentIndex;
  const question = questions[index];
  const answer = progress.answers[index];

  const addCard = (questionIndex: number) => {
    if (!onAddFlashcard) return;
    const addKey = `${key}#${questionIndex}`;
    setAdding((current) => new Set(current).add(addKey));
    const settle = () =>
      setAdding((current) => {
        const next = new Set(current);
        next.delete(addKey);
        return next;
      });
    onAddFlashcard(quizReviewCard(documentId, chapter, questions[questionIndex])).then(
      () => {
        settle();
        setProgress((current) => markCardAdded(current, questionIndex));
      },
      settle,
    );
  };

  const jump = () => {
    onJump?.(questionPage(chapter, question));
    onClose();
  };

  const score = quizScore(progress);
  return (
    <AccessibleModal
      open
      onClose={onClose}
      ariaLabel="本章練習"
      closeOnBackdrop
      overlayClassName="study-overlay"
      surfaceClassName="study-dialog quiz-dialog"
    >
      <header className="study-dialog-header">
        <div>
          <p className="study-eyebrow">本章測驗</p>
          <h2 className="study-title">{title?.trim() || chapter.title}</h2>
        </div>
        <button type="button" className="secondary-button study-close" onClick={onClose}>
          關閉測驗
        </button>
      </header>
      {progress.isCompleted ? (
        <section className="quiz-result">
          <h3>本章練習完成</h3>
          <p className="quiz-score">
            答對 {score} / {count} 題
          </p>
          <p>
            {score === count
              ? '這次全部答對。之後也可以回到書中複習。'
              : '有些觀念還不熟悉，可以回到對應段落重讀，或加入卡片稍後複習。'}
          </p>
          <div className="study-actions">
            <button type="button" onClick={() => setProgress(() => newQuizProgress(key))}>
              {' 重新測驗'}
            </button>
            <button type="button" className="primary-button" onClick={onClose}>
              回到閱讀
            </button>
          </div>
        </section>
      ) : (
        <section className="quiz-question" aria-busy={!loaded}>
          <div className="quiz-progress" role="progressbar" aria-valuemin={0} aria-valuemax={count} aria-valuenow={index + 1}>
            <div className="quiz-progress-fill" style={{ width: `${((index + 1) / count) * 100}%` }} />
          </div>
          <p className="quiz-position">
            第 {index + 1} 題 / 共 {count} 題
          </p>
          {failed && (
            <div className="study-actions" data-align="start">
              <p className="study-failure" role="alert">
                無法讀取先前的作答進度，請重試後再作答。
              </p>
              <button type="button" onClick={retry}>
                重新讀取進度
              </button>
            </div>
          )}
          <h3 className="quiz-prompt">
            <FormulaText text={question.question} />
          </h3>
          <ol className="quiz-options">
            {question.options.map((option, optionIndex) => {
              const state = !answer
                ? undefined
                : optionIndex === question.correctOptionIndex
                  ? 'correct'
                  : optionIndex === answer.selected
                    ? 'incorrect'
                    : 'disabled';
              return (
                <li key={optionIndex}>
                  <button
                    type="button"
                    className="quiz-option"
                    data-state={state}
                    disabled={!loaded || answer !== undefined}
                    onClick={() => setProgress((current) => answerQuestion(current, question, optionIndex))}
                  >
                    <span className="quiz-letter">{optionLetters[optionIndex]}</span>
                    <span className="quiz-option-text">
                      <FormulaText text={optionText(option, optionIndex)} />
                    </span>
                  </button>
                </li>
              );
            })}
          </ol>
          {answer && (
            <div className="quiz-feedback" data-correct={answer.isCorrect} role="status">
              <p className="quiz-verdict">{answer.isCorrect ? ' 回答正確' : ' 再看一次這個觀念'}</p>
              <p className="quiz-explanation">
                <FormulaText text={question.explanation} />
              </p>
              <div className="study-actions">
                {onJump && (
                  <button type="button" onClick={jump}>
                    {' 回到書中查看'}
                  </button>
                )}
                {!answer.isCorrect && onAddFlashcard && (
                  <button
                    type="button"
                    disabled={progress.addedCards[index] === true || adding.has(`${key}#${index}`)}
                    onClick={() => addCard(index)}
                  >
                    {progress.addedCards[index] ? '已加入複習' : '加入複習'}
                  </button>
                )}
              </div>
            </div>
          )}
          <div className="study-actions quiz-next">
            <button
              type="button"
              className="primary-button"
              disabled={!answer}
              onClick={() => setProgress((current) => nextQuestion(current, count))}
            >
              {index === count - 1 ? '查看測驗結果' : '下一題'}
            </button>
          </div>
        </section>
      )}
    </AccessibleModal>
  );
}
