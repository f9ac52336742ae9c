// @vitest-environment jsdom
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { Flashcard } from '../../store';
import { card, studyCard, studyDocumentId, translatedChapter } from '../testing/studyFixtures';
import { buttonLabelled, pageText, useTestRoot } from '../../app/testing/renderedDialog';
import { signInNoticeText } from '../../app';
import { FlashcardReviewDialog, type FlashcardReviewDialogProps } from './FlashcardReviewDialog';

const { render } = useTestRoot();

function show(overrides: Partial<FlashcardReviewDialogProps> = {}) {
  const props: FlashcardReviewDialogProps = {
    documentId: studyDocumentId,
    cards: [],
    onSave: vi.fn(async () => undefined),
    onMergeStudyCards: vi.fn(async () => undefined),
    onClose: vi.fn(),
    onJump: vi.fn(),
    ...overrides,
  };
  render(<FlashcardReviewDialog {...props} />);
  return props;
}

const chapter = translatedChapter([{ translatedText: '一' }]);

describe('FlashcardReviewDialog', () => {
  it.each<[string, Partial<FlashcardReviewDialogProps>, string[], string[]]>([
    ['no cards', {}, ['還沒有記憶卡', '在閱讀中選取一段文字並加入記憶卡，就能回到這裡開始複習。', '回到閱讀建立記憶卡'], []],
    ['none due', { cards: [card(1, { nextReviewAt: '2999-01-01T00:00:00Z' })] }, ['今天的卡片已複習完', '想重看其他卡片，可以切換到「全部卡片」。'], ['還沒有記憶卡']],
    ['a study being prepared', { studyLoading: true }, ['正在產生本章記憶卡…'], ['還沒有記憶卡']],
    ['a failed study', { studyError: 'x', studyErrorCode: 'study-failed', onRetryStudy: () => undefined, onSignIn: () => undefined }, ['記憶卡產生失敗，請重試。', '重新產生記憶卡'], ['還沒有記憶卡', signInNoticeText]],
    [
      // Generating needs sign-in: the way on is to sign in, not to generate again.
      'a study refused to a signed-out reader who has a card',
      { cards: [card(1)], studyError: 'x', studyErrorCode: 'study-sign-in', onRetryStudy: () => undefined, onSignIn: () => undefined },
      ['記憶卡產生失敗，請重試。', signInNoticeText, '登入', '卡片 1 / 1'],
      ['重新產生記憶卡'],
    ],
  ])('shows the state of %s', (_name, props, shown, hidden) => {
    show(props);
    for (const line of shown) expect(pageText()).toContain(line);
    for (const line of hidden) expect(pageText()).not.toContain(line);
  });

  it('signs in from a study refused to a signed-out reader, and draws no red failure line', () => {
    const onSignIn = vi.fn();
    show({ cards: [card(1)], studyError: 'x', studyErrorCode: 'study-sign-in', onSignIn });
    expect(document.querySelector('.study-failure')).toBeNull();
    act(() => buttonLabelled('登入').click());
    expect(onSignIn).toHaveBeenCalledOnce();
  });

  it('shows counts, two tags without note markers, and the back with its source and jump', () => {
    const cards: Flashcard[] = [
      card(1, { tags: ['quillmere-note-review:n', '甲', '乙', '丙'], repetitions: 3, nextReviewAt: '2999-01-01T00:00:00Z' }),
      card(2, { sourceExcerpt: 'Cells.', evidenceBlockIds: ['7c3d4e5f-6071-4c8d-ae9f-000000000001'] }),
    ];
    const props = show({ cards });
    expect(pageText()).toContain('待複習：1已熟悉：1全部：2');
    expect(pageText()).toContain('今日待複習 (1)全部卡片 (2)');
    expect(document.querySelector('[aria-label="複習問題"]')?.textContent).toContain('複習次數：0');
    act(() => buttonLabelled('全部卡片 (2)').click());
    expect([...document.querySelectorAll('.review-tags li')].map((li) => li.textContent)).toEqual(['甲', '乙', '複習次數：3']);
    act(() => buttonLabelled('下一張').click());
    act(() => buttonLabelled('顯示解答 (空白鍵)').click());
    expect(pageText()).toContain('書中原文：Cells.');
    act(() => buttonLabelled(' 回到第 3 頁').click());
    expect(props.onJump).toHaveBeenCalledWith(2, '7c3d4e5f-6071-4c8d-ae9f-000000000001', undefined);
    expect(props.onClose).toHaveBeenCalled();
  });

  it('merges generated cards only when some are new', () => {
    const studyCards = [studyCard('Q')];
    const merged = show({ chapter, studyCards, cards: [card(1)] });
    expect(merged.onMergeStudyCards).toHaveBeenCalledWith(chapter, studyCards);
    const known = show({ chapter, studyCards, cards: [card(1, { chapterId: chapter.chapterId, front: 'Q' })] });
    expect(known.onMergeStudyCards).not.toHaveBeenCalled();
  });

  it('saves a rating of the full list and disables the export without cards', () => {
    const props = show({ cards: [card(1), card(2)] });
    act(() => buttonLabelled('顯示解答 (空白鍵)').click());
    act(() => buttonLabelled('很熟悉').click());
    const saved = vi.mocked(props.onSave).mock.calls[0][0];
    expect(saved.map((c) => c.repetitions)).toEqual([1, 0]);
    expect(pageText()).toContain('卡片 1 / 1');
    show({ cards: [] });
    expect(buttonLabelled('匯出至 Anki').disabled).toBe(true);
  });
});
