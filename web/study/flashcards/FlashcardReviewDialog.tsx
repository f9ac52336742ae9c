// The flashcard review: due or all cards, one at a time, front then back, rated by button or key.
import { useEffect, useRef, useState } from 'react';
import { AccessibleModal, FormulaText, SignInNotice } from '../../app';
import type { ChapterStudyErrorCode } from '../chapterStudy/chapterStudySession';
import type { Flashcard, SourceAnchor, StudyFlashcard } from '../../store';
import { ankiDeckFileName, ankiDeckType, exportAnkiDeck } from '../exports/ankiDeck';
import { downloadTextFile } from '../exports/downloadTextFile';
import { mergeStudyFlashcards, type StudyChapter } from './mergeStudyFlashcards';
import {
  clampPosition,
  filteredCards,
  isTextField,
  positionAfterRating,
  rateCard,
  ratingStillUnsaved,
  reviewCounts,
  reviewKeyIntent,
  shownTags,
  withPendingRatings,
  type ReviewFilter,
} from './reviewDeck';
import type { ReviewGrade } from './scheduleReview';
import '../study.css';

export interface FlashcardReviewDialogProps {
  documentId: string;
  cards: readonly Flashcard[];
  /** Saves the full card list (the shell's serial save). */
  onSave: (cards: Flashcard[]) => Promise<unknown>;
  /** Merges the chapter study's cards into the deck as stored at the save's turn. */
  onMergeStudyCards: (chapter: StudyChapter, studyCards: readonly StudyFlashcard[]) => Promise<unknown>;
  onClose: () => void;
  onJump: (pageIndex: number, blockId: string | undefined, anchor: SourceAnchor | undefined) => void;
  chapter?: StudyChapter | null;
  studyCards?: readonly StudyFlashcard[];
  studyLoading?: boolean;
  studyError?: string;
  studyErrorCode?: ChapterStudyErrorCode;
  onRetryStudy?: () => void;
  /** Signing in, offered when the study failed because nobody is signed in. */
  onSignIn?: () => void;
}

const studyFailureText = '記憶卡產生失敗，請重試。';

const ratings: ReadonlyArray<[ReviewGrade, string, string]> = [
  ['again', '忘記了', '1'],
  ['hard', '有點難', '2'],
  ['good', '記得', '3'],
  ['easy', '很熟悉', '4'],
];

export function FlashcardReviewDialog({
  documentId,
  cards,
  onSave,
  onMergeStudyCards,
  onClose,
  onJump,
  chapter,
  studyCards,
  studyLoading = false,
  studyError,
  studyErrorCode,
  onRetryStudy,
  onSignIn,
}: FlashcardReviewDialogProps) {
  const [filter, setFilter] = useState<ReviewFilter>('due');
  const [position, setPosition] = useState(0);
  const [flipped, setFlipped] = useState(false);
  // Ratings not yet given back by the save, laid over their cards; kept in a ref too, because a
  // failed save must see the ratings made since, whether or not they have been drawn yet.
  const pendingRef = useRef<ReadonlyMap<string, Flashcard>>(new Map());
  const [pending, setPendingState] = useState(pendingRef.current);
  const setPending = (next: ReadonlyMap<string, Flashcard>) => {
    pendingRef.current = next;
    setPendingState(next);
  };
  /** The last rating whose save failed: its card shows that it was not saved, with a retry. */
  const [unsaved, setUnsaved] = useState<{ rated: Flashcard; grade: ReviewGrade } | null>(null);
  const [exportFailed, setExportFailed] = useState(false);
  const now = new Date();
  const deck = withPendingRatings(cards, pending);
  const shown = filteredCards(deck, filter, now);
  const counts = reviewCounts(deck, now);
  const current = clampPosition(position, shown.length);
  const card = shown[current] as Flashcard | undefined;

  useEffect(() => {
    if (!chapter || !studyCards || studyCards.length === 0) return;
    if (!mergeStudyFlashcards(documentId, chapter, studyCards, cards)) return;
    onMergeStudyCards(chapter, studyCards).catch(() => undefined);
  }, [documentId, chapter, studyCards, cards, onMergeStudyCards]);

  const latest = useRef({ cards, filter });
  latest.current = { cards, filter };

  /** Takes the failed rating off its card and shows the card again, marked as not saved. */
  const ratingFailed = (rated: Flashcard, grade: ReviewGrade) => {
    const kept = pendingRef.current;
    if (kept.get(rated.cardId) !== rated) return;
    const rest = new Map(kept);
    rest.delete(rated.cardId);
    setPending(rest);
    setUnsaved({ rated, grade });
    const list = filteredCards(withPendingRatings(latest.current.cards, rest), latest.current.filter, new Date());
    const index = list.findIndex((candidate) => candidate.cardId === rated.cardId);
    if (index >= 0) {
      setPosition(index);
      setFlipped(true);
    }
  };

  const rateShown = (target: Flashcard, grade: ReviewGrade) => {
    const next = rateCard(deck, target.cardId, grade, new Date());
    const rated = next.find((candidate) => candidate.cardId === target.cardId)!;
    setPending(new Map(pendingRef.current).set(rated.cardId, rated));
    setUnsaved(null);
    onSave(next).catch(() => ratingFailed(rated, grade));
    setPosition(positionAfterRating(filter, current, shown.length));
    setFlipped(false);
  };

  const rate = (grade: ReviewGrade) => {
    if (card && flipped) rateShown(card, grade);
  };

  const unsavedShown = card !== undefined && unsaved !== null && ratingStillUnsaved(card, unsaved.rated);

  const move = (step: -1 | 1) => {
    setPosition(clampPosition(current + step, shown.length));
    setFlipped(false);
  };

  const showFilter = (next: ReviewFilter) => {
    setFilter(next);
    setPosition(0);
    setFlipped(false);
  };

  const exportDeck = async () => {
    setExportFailed(false);
    try {
      await downloadTextFile(exportAnkiDeck(deck), ankiDeckFileName(), ankiDeckType);
    } catch {
      setExportFailed(true);
    }
  };

  const jump = () => {
    if (!card) return;
    onJump(card.pageIndex, card.evidenceBlockIds[0], card.sourceAnchor);
    onClose();
  };

  const keyState = useRef({ flipped, count: shown.length, rate, move });
  keyState.current = { flipped, count: shown.length, rate, move };
  useEffect(() => {
    let spaceHandled = false;
    const onKeyDown = (event: KeyboardEvent) => {
      const state = keyState.current;
      const intent = reviewKeyIntent(
        { code: event.code, key: event.key, inTextField: isTextField(document.activeElement) },
        state.flipped,
        state.count,
      );
      if (!intent) return;
      event.preventDefault();
      if (intent.kind === 'flip') {
        spaceHandled = true;
        if (!event.repeat) setFlipped((value) => !value);
      } else if (intent.kind === 'rate') state.rate(intent.grade);
      else state.move(intent.step);
    };
    // A focused button would also answer the Space key on its release; the key flips once.
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.code !== 'Space' || !spaceHandled) return;
      spaceHandled = false;
      event.preventDefault();
    };
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keyup', onKeyUp);
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      window.removeEventListener('keyup', onKeyUp);
    };
  }, []);

  const retryButton = onRetryStudy ? (
    <button type="button" onClick={onRetryStudy}>
      重新產生記憶卡
    </button>
  ) : null;

  return (
    <AccessibleModal open onClose={onClose} ariaLabel="SRS 記憶卡複習" overlayClassName="study-overlay" surfaceClassName="study-dialog review-dialog">
      <header className="study-dialog-header">
        <h2 className="study-title">記憶卡</h2>
        <button type="button" className="secondary-button study-close" onClick={onClose}>
          關閉
        </button>
      </header>
      <p className="review-counts">
        <span>待複習：{counts.due}</span>
        <span>已熟悉：{counts.mastered}</span>
        <span>全部：{counts.total}</span>
      </p>
      <div className="review-tabs" role="tablist">
        <button type="button" role="tab" aria-selected={filter === 'due'} onClick={() => showFilter('due')}>
          今日待複習 ({counts.due})
        </button>
        <button type="button" role="tab" aria-selected={filter === 'all'} onClick={() => showFilter('all')}>
          全部卡片 ({counts.total})
        </button>
      </div>
      {studyLoading && <p className="study-notice">正在產生本章記憶卡…</p>}
      {!studyLoading && studyError && studyErrorCode === 'study-sign-in' && onSignIn ? (
        <SignInNotice failure={studyFailureText} onSignIn={onSignIn} />
      ) : !studyLoading && studyError ? (
        <div className="study-actions" data-align="start">
          <p className="study-failure" role="alert">
            {studyFailureText}
          </p>
          {retryButton}
        </div>
      ) : null}
      {card ? (
        <>
          <p className="review-hint">
            卡片 {current + 1} / {shown.length}
          </p>
          <section
            className="review-card"
            aria-label={flipped ? '複習答案與來源' : '複習問題'}
            onClick={() => {
              if (!flipped) setFlipped(true);
            }}
          >
            {!flipped ? (
              <>
                <ul className="review-tags">
                  {shownTags(card.tags).map((tag) => (
                    <li key={tag}>{tag}</li>
                  ))}
                  <li>複習次數：{card.repetitions}</li>
                </ul>
                <p className="review-face">
                  <FormulaText text={card.front} />
                </p>
                <p className="review-hint">點擊或按空白鍵查看解答</p>
              </>
            ) : (
              <>
                <p className="review-hint">答案與原文</p>
                <p className="review-face">
                  <FormulaText text={card.back} />
                </p>
                {card.originalTerm && <p className="review-excerpt">{card.originalTerm}</p>}
                {card.sourceExcerpt && (
                  <p className="review-excerpt">
                    書中原文：
                    <FormulaText text={card.sourceExcerpt} />
                  </p>
                )}
                <div className="study-actions" data-align="start">
                  <button type="button" onClick={jump}>
                    {' 回到第 '}
                    {card.pageIndex + 1}
                    {' 頁'}
                  </button>
                </div>
              </>
            )}
          </section>
          {unsavedShown && unsaved ? (
            <div className="study-actions" data-align="start">
              <p className="study-failure" role="alert">
                這次評分沒有保存，卡片仍待複習。
              </p>
              <button type="button" onClick={() => rateShown(card, unsaved.grade)}>
                重新保存評分
              </button>
            </div>
          ) : null}
          {flipped ? (
            <div className="study-actions review-ratings">
              {ratings.map(([grade, label, key]) => (
                <button type="button" key={grade} data-grade={grade} aria-keyshortcuts={key} onClick={() => rate(grade)}>
                  {label}
                </button>
              ))}
            </div>
          ) : (
            <div className="study-actions">
              <button type="button" className="primary-button review-flip" onClick={() => setFlipped(true)}>
                顯示解答 (空白鍵)
              </button>
            </div>
          )}
        </>
      ) : (
        <EmptyState hasCards={deck.length > 0} studyBusy={studyLoading || Boolean(studyError)} onClose={onClose} />
      )}
      <footer className="review-footer">
        {card ? (
          <div className="study-actions">
            <button type="button" disabled={current === 0} onClick={() => move(-1)}>
              上一張
            </button>
            <button type="button" disabled={current >= shown.length - 1} onClick={() => move(1)}>
              下一張
            </button>
          </div>
        ) : null}
        <div className="study-actions review-export">
          {exportFailed && (
            <p className="study-failure" role="alert">
              匯出失敗，請再試一次
            </p>
          )}
          <button type="button" disabled={deck.length === 0} onClick={() => void exportDeck()}>
            匯出至 Anki
          </button>
        </div>
      </footer>
    </AccessibleModal>
  );
}

function EmptyState({ hasCards, studyBusy, onClose }: { hasCards: boolean; studyBusy: boolean; onClose: () => void }) {
  if (hasCards) {
    return (
      <div className="review-empty">
        <p className="review-face">今天的卡片已複習完</p>
        <p className="study-notice">想重看其他卡片，可以切換到「全部卡片」。</p>
      </div>
    );
  }
  if (studyBusy) return null;
  return (
    <div className="review-empty">
      <p className="review-face">還沒有記憶卡</p>
      <p className="study-notice">在閱讀中選取一段文字並加入記憶卡，就能回到這裡開始複習。</p>
      <button type="button" onClick={onClose}>
        回到閱讀建立記憶卡
      </button>
    </div>
  );
}
