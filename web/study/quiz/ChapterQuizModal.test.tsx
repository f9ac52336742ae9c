// @vitest-environment jsdom
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import type { ChapterQuizProgress } from '../../store';
import { quizQuestion, studyDocumentId, translatedChapter } from '../testing/studyFixtures';
import { buttonLabelled, pageText, useTestRoot } from '../../app/testing/renderedDialog';
import { ChapterQuizModal, type ChapterQuizModalProps } from './ChapterQuizModal';
import { quizQuestionSetKey } from './quizProgress';

const { render } = useTestRoot();

const chapter = translatedChapter([{ translatedText: '一', pageIndex: 6 }]);
const questions = [quizQuestion(0), quizQuestion(1)];
const currentKey = () => quizQuestionSetKey(studyDocumentId, chapter.chapterId, questions);
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

async function show(overrides: Partial<ChapterQuizModalProps> = {}) {
  const saved: ChapterQuizProgress[] = [];
  const props: ChapterQuizModalProps = {
    documentId: studyDocumentId,
    chapter,
    questions,
    open: true,
    onClose: vi.fn(),
    onJump: vi.fn(),
    loadProgress: async () => undefined,
    saveProgress: async (_key, progress) => void saved.push(progress),
    ...overrides,
  };
  render(<ChapterQuizModal {...props} />);
  await settle();
  return { props, saved };
}

describe('ChapterQuizModal', () => {
  it('shows nothing when closed or without questions', async () => {
    await show({ open: false });
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    await show({ questions: [] });
    expect(document.querySelector('[role="dialog"]')).toBeNull();
  });

  it.each([
    ['the title the reader sees', { title: '心理學導論' }, '心理學導論'],
    ['the chapter\'s own title without one', { title: '  ' }, chapter.title],
  ])('heads the quiz with %s', async (_name, overrides, heading) => {
    await show(overrides);
    expect(document.querySelector('.study-title')?.textContent).toBe(heading);
  });

  it('runs to the result, saving every change in order, and starts again', async () => {
    const { saved } = await show();
    expect(pageText()).toContain('第 1 題 / 共 2 題');
    act(() => document.querySelectorAll<HTMLButtonElement>('.quiz-option')[0].click());
    expect(pageText()).toContain(' 回答正確');
    act(() => buttonLabelled('下一題').click());
    act(() => document.querySelectorAll<HTMLButtonElement>('.quiz-option')[0].click());
    expect(pageText()).toContain(' 再看一次這個觀念');
    expect([...document.querySelectorAll('.quiz-option')].map((o) => o.getAttribute('data-state'))).toEqual([
      'incorrect',
      'correct',
      'disabled',
      'disabled',
    ]);
    act(() => buttonLabelled('查看測驗結果').click());
    expect(pageText()).toContain('本章練習完成答對 1 / 2 題有些觀念還不熟悉，可以回到對應段落重讀，或加入卡片稍後複習。');
    act(() => buttonLabelled(' 重新測驗').click());
    await settle();
    expect(saved.map((p) => [p.currentIndex, Object.keys(p.answers).length, p.isCompleted])).toEqual([
      [0, 1, false],
      [1, 1, false],
      [1, 2, false],
      [1, 2, true],
      [0, 0, false],
    ]);
  });

  it('takes no answer before the stored progress has loaded, then resumes it', async () => {
    let release: (value: unknown) => void = () => undefined;
    const { saved } = await show({ loadProgress: () => new Promise((resolve) => (release = resolve)) });
    const firstOption = () => document.querySelectorAll<HTMLButtonElement>('.quiz-option')[0];
    expect(firstOption().disabled).toBe(true);
    act(() => firstOption().click());
    await settle();
    expect(saved).toEqual([]);
    release({ version: 1, questionSetKey: currentKey(), currentIndex: 1, answers: { 0: { selected: 2, isCorrect: false } }, isCompleted: false, addedCards: {} });
    await settle();
    expect(pageText()).toContain('第 2 題 / 共 2 題');
    act(() => firstOption().click());
    await settle();
    expect(saved.map((p) => p.answers)).toEqual([{ 0: { selected: 2, isCorrect: false }, 1: { selected: 0, isCorrect: false } }]);
  });

  it('takes no answer after a failed read of the stored progress, and resumes it once a retry reads it', async () => {
    const stored = { version: 1, questionSetKey: currentKey(), currentIndex: 1, answers: { 0: { selected: 2, isCorrect: false } }, isCompleted: false, addedCards: {} };
    const loadProgress = vi.fn().mockRejectedValueOnce(new Error('store failed')).mockResolvedValueOnce(stored);
    const { saved } = await show({ loadProgress });
    const firstOption = () => document.querySelectorAll<HTMLButtonElement>('.quiz-option')[0];
    expect(document.querySelector('[role="alert"]')?.textContent).toBe('無法讀取先前的作答進度，請重試後再作答。');
    expect(firstOption().disabled).toBe(true);
    act(() => firstOption().click());
    await settle();
    expect(saved).toEqual([]);
    act(() => buttonLabelled('重新讀取進度').click());
    await settle();
    expect(loadProgress).toHaveBeenCalledTimes(2);
    expect(document.querySelector('[role="alert"]')).toBeNull();
    expect(pageText()).toContain('第 2 題 / 共 2 題');
    act(() => firstOption().click());
    await settle();
    expect(saved.map((p) => p.answers)).toEqual([{ 0: { selected: 2, isCorrect: false }, 1: { selected: 0, isCorrect: false } }]);
  });

  it('resumes a stored progress and jumps to the question page', async () => {
    const { props } = await show({
      loadProgress: async (key) => ({ version: 1, questionSetKey: key, currentIndex: 1, answers: { 1: { selected: 1, isCorrect: true } }, isCompleted: false, addedCards: {} }),
    });
    expect(pageText()).toContain('第 2 題 / 共 2 題');
    expect(pageText()).toContain(' 回答正確');
    act(() => buttonLabelled(' 回到書中查看').click());
    expect(props.onJump).toHaveBeenCalledWith(6);
    expect(props.onClose).toHaveBeenCalled();
  });

  it.each([
    ['a failed add keeps the button active and marks nothing', false, '加入複習', false, {}],
    ['an add that resolved marks the card added', true, '已加入複習', true, { 1: true }],
  ])('%s', async (_name, succeeds, label, disabled, addedCards) => {
    let finish!: () => void;
    const onAddFlashcard = vi.fn(
      () => new Promise<void>((resolve, reject) => (finish = () => (succeeds ? resolve() : reject(new Error('store failed'))))),
    );
    const { saved } = await show({
      onAddFlashcard,
      loadProgress: async (key) => ({ version: 1, questionSetKey: key, currentIndex: 1, answers: {}, isCompleted: false, addedCards: {} }),
    });
    act(() => document.querySelectorAll<HTMLButtonElement>('.quiz-option')[0].click());
    act(() => buttonLabelled('加入複習').click());
    expect(buttonLabelled('加入複習').disabled).toBe(true);
    expect(buttonLabelled('加入複習').textContent).toBe('加入複習');
    await act(async () => finish());
    await settle();
    expect(onAddFlashcard).toHaveBeenCalledTimes(1);
    expect(buttonLabelled('加入複習').textContent).toBe(label);
    expect(buttonLabelled('加入複習').disabled).toBe(disabled);
    expect(saved.at(-1)?.addedCards).toEqual(addedCards);
  });
});
