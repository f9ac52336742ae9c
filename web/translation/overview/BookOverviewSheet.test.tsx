// @vitest-environment jsdom
import { act } from 'react';
import { describe, expect, it, onTestFinished, vi } from 'vitest';
import type { BookProfile } from '../../store';
import { contentHash, documentId } from '../../store/testing/testFixtures';
import { buttonLabelled, pageText, useTestRoot } from '../../app/testing/renderedDialog';
import { BookOverviewSheet, type BookOverviewSheetProps } from './BookOverviewSheet';
import { freshBookProfile, savedBookProfile } from './overviewProfile';
import { pageBlockId } from './testing/overviewBook';

const { render } = useTestRoot();
const settle = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
const now = '2026-03-01T00:00:00Z';

function profileOf(processed: number[], unreadable: number[] = [], withReferences = true): BookProfile {
  const base = freshBookProfile({ documentId, documentHash: contentHash, title: 'Renal', pageCount: 24, targetLanguage: 'zh-TW' }, now);
  const chapters =
    processed.length > 0
      ? [
          {
            sectionId: 'overview:0:11',
            title: '第 1–12 頁',
            summary: '過濾\n腎元過濾血漿。',
            keyPoints: ['過濾'],
            pageStart: 0,
            pageEnd: 11,
            verificationStatus: 'needs-review' as const,
            ...(withReferences ? { sourceReferences: [{ blockId: pageBlockId(2, 0), pageIndex: 2, excerpt: 'The nephron filters.' }] } : {}),
          },
        ]
      : [];
  return savedBookProfile(base, chapters, new Set(processed), new Set(unreadable), now);
}

function show(overrides: Partial<BookOverviewSheetProps> = {}) {
  const props: BookOverviewSheetProps = {
    profile: undefined,
    pageCount: 24,
    onGenerate: vi.fn(() => new Promise(() => undefined)),
    onJumpToSource: vi.fn(),
    onOpenPage: vi.fn(),
    onOpenChapter: vi.fn(),
    onClose: vi.fn(),
    ...overrides,
  };
  render(<BookOverviewSheet {...props} />);
  return props;
}

const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, n) => from + n);

describe('BookOverviewSheet', () => {
  it.each<[string, BookProfile | undefined, string, string | undefined, boolean]>([
    ['nothing processed', undefined, '24 頁 · 點選後開始產生', '產生全書概覽', true],
    ['half processed', profileOf(range(0, 11)), '已整理 12 / 24 頁', '繼續整理', false],
    ['every page processed', profileOf(range(0, 23)), '已整理 24 / 24 頁', undefined, false],
  ])('%s', (_, profile, status, action, note) => {
    show({ profile });
    expect(pageText()).toContain('把全書分段整理，幫助掌握重要概念。摘要是濃縮內容，閱讀時仍可返回作者原文。');
    expect(pageText()).toContain(status);
    for (const label of ['產生全書概覽', '繼續整理']) expect(!!buttonLabelled(label)).toBe(label === action);
    expect(pageText().includes('將使用線上 AI 和翻譯額度。')).toBe(note);
    expect(pageText().includes('全書概覽已整理完成。')).toBe(action === undefined);
  });

  it('runs one generation at a time, and "停止整理" cancels it with a status', async () => {
    const signals: AbortSignal[] = [];
    show({
      onGenerate: (signal) => {
        signals.push(signal);
        return new Promise((_, reject) => signal.addEventListener('abort', () => reject(new DOMException('x', 'AbortError'))));
      },
    });
    act(() => buttonLabelled('產生全書概覽').click());
    await settle();
    expect(pageText()).toContain('24 頁 · 點選後開始產生 · 整理中…');
    expect(signals).toHaveLength(1);
    act(() => buttonLabelled('停止整理').click());
    await settle();
    expect(signals[0].aborted).toBe(true);
    expect(document.querySelector('[role="status"]')?.textContent).toBe('已停止。完成的分段已保留，可稍後繼續。');
    expect(document.querySelector('[role="alert"]')).toBeNull();
  });

  it.each([
    [new Error('本段概覽需要 12 頁，目前剩餘 5 頁；暫停 AI 整理。'), '本段概覽需要 12 頁，目前剩餘 5 頁；暫停 AI 整理。'],
    [new TypeError('undefined is not a function'), '概覽尚未完成，請再試一次。'],
  ])('shows a failure as an alert: %s', async (error, shown) => {
    show({ onGenerate: () => Promise.reject(error) });
    act(() => buttonLabelled('產生全書概覽').click());
    await settle();
    expect(document.querySelector('[role="alert"]')?.textContent).toBe(shown);
  });

  it('lists unreadable pages and the complete note that points to the PDF pages', () => {
    const props = show({ profile: profileOf(range(0, 23), [3, 7]) });
    expect(pageText()).toContain('2 頁沒有可讀文字，保留原頁核對');
    act(() => buttonLabelled('第 8 頁原件').click());
    expect(props.onOpenPage).toHaveBeenCalledWith(7);
    expect(pageText()).toContain('全書概覽已整理完成；沒有可讀文字的頁面，請查看 PDF 原頁。');
  });

  it('shows each chapter with its review note, its sources and a way to read it', () => {
    const props = show({ profile: profileOf(range(0, 11)) });
    expect(pageText()).toContain('這段摘要需要對照原文確認。');
    act(() => buttonLabelled('閱讀本章').click());
    expect(props.onOpenChapter).toHaveBeenCalledWith({ sectionId: undefined, pageStart: 0 });
    expect(pageText()).toContain('查看這段的原文依據');
    act(() => buttonLabelled('返回原文第 3 頁').click());
    expect(props.onJumpToSource).toHaveBeenCalledWith({ blockId: pageBlockId(2, 0), pageIndex: 2, excerpt: 'The nephron filters.' });
    expect(pageText()).toContain('The nephron filters.');
  });

  it('offers the first page of a chapter without references', () => {
    const props = show({ profile: profileOf(range(0, 11), [], false) });
    act(() => buttonLabelled('查看第 1 頁原件').click());
    expect(props.onOpenPage).toHaveBeenCalledWith(0);
  });

  it('cancels a running generation when the sheet closes or goes away', async () => {
    // The sheet slides away over animation frames before it reports the close: the fake clock runs them.
    vi.useFakeTimers();
    onTestFinished(() => void vi.useRealTimers());
    let signal: AbortSignal | undefined;
    const props = show({ onGenerate: (given) => ((signal = given), new Promise(() => undefined)) });
    act(() => buttonLabelled('產生全書概覽').click());
    await act(() => vi.advanceTimersByTimeAsync(0));
    act(() => (document.querySelector('button[aria-label="關閉全書概覽"]') as HTMLButtonElement).click());
    await act(() => vi.advanceTimersByTimeAsync(2_000));
    expect(props.onClose).toHaveBeenCalled();
    expect(signal?.aborted).toBe(true);
    vi.useRealTimers();

    render(null);
    show({ onGenerate: (given) => ((signal = given), new Promise(() => undefined)) });
    act(() => buttonLabelled('產生全書概覽').click());
    await settle();
    render(null);
    expect(signal?.aborted).toBe(true);
  });
});
