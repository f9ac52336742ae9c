// @vitest-environment jsdom
import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocumentSection } from '../../store';
import { documentId } from '../../store/testing/testFixtures';
import { BookCoverCanvas, type CoverSource } from './BookCoverCanvas';
import { BookStructureOverview, type BookStructureOverviewProps } from './BookStructureOverview';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLDivElement;

beforeEach(() => {
  host = document.createElement('div');
  root = createRoot(host);
});

afterEach(() => {
  act(() => root.unmount());
  vi.restoreAllMocks();
});

function section(sectionId: string, title: string, pageStart: number, pageEnd: number): DocumentSection {
  return { sectionId, documentId, title, depth: 0, pageStart, pageEnd, source: 'pdf-outline' };
}

const book = [
  section('front', 'Preface', 0, 3),
  ...Array.from({ length: 13 }, (_, n) => section(`c${n + 1}`, `${n + 1} Topic ${n + 1}`, 4 + n * 10, 13 + n * 10)),
  section('refs', 'References', 134, 139),
];

function renderPanel(overrides: Partial<BookStructureOverviewProps> = {}) {
  const onSelectSection = vi.fn();
  act(() =>
    root.render(
      <BookStructureOverview title="Renal Physiology" document={undefined} pageCount={140} sections={book} onSelectSection={onSelectSection} {...overrides} />,
    ),
  );
  const text = () => host.textContent ?? '';
  const button = (label: string) => [...host.querySelectorAll('button')].find((candidate) => candidate.textContent?.includes(label))!;
  return { onSelectSection, text, button };
}

describe('BookStructureOverview', () => {
  it('lists the first twelve chapters with labels, bilingual titles and 1-based page ranges', () => {
    const { text, button, onSelectSection } = renderPanel({
      outlineTitles: { c2: '腎元的構造' },
      pageUsage: { allowance: 300, used: 290, remaining: 10, periodKey: '2026-12', periodEnd: '' },
    });
    const items = [...host.querySelectorAll('.book-structure-chapters li')].map((item) => item.textContent);
    expect(items).toHaveLength(12);
    expect(items[0]).toBe('01第 1 章Topic 1第 5–14 頁');
    expect(items[1]).toBe('02腎元的構造第 15–24 頁');
    expect(text()).toContain('還有 2 章，可從左側目錄選擇。');
    expect(text()).toContain('13 個章節');
    expect(host.querySelector('.pages-left')?.textContent).toBe('本月還可翻譯 10 頁');
    expect(host.querySelector('[role="region"]')?.getAttribute('aria-label')).toBe('全書結構');
    act(() => button('Topic 3').click());
    expect(onSelectSection).toHaveBeenCalledWith(book[3]);
  });

  it.each([
    [10, false, '短篇文件'],
    [200, false, '依頁面閱讀'],
    [200, true, '正在辨識章節…'],
  ])('shows a %i-page book without chapters (sections still being found: %s) as %s', (pageCount, sectionsPending, expected) => {
    const { text } = renderPanel({ sections: [], pageCount, sectionsPending });
    expect(host.querySelector('dl div:nth-child(2) dd')?.textContent).toBe(expected);
    expect(text()).not.toContain(sectionsPending ? '依頁面閱讀' : '正在辨識章節');
  });

  it('gives a chapter of one page its page alone', () => {
    renderPanel({ sections: [section('c1', '1 Topic', 0, 0), section('c2', '2 Topic', 1, 4)] });
    const pages = [...host.querySelectorAll('.book-structure-pages')].map((item) => item.textContent);
    expect(pages).toEqual(['第 1 頁', '第 2–5 頁']);
  });

  it('shows the core chapters without a synopsis, and the opening progress and resume button', () => {
    const onContinue = vi.fn();
    const { text, button } = renderPanel({
      openingProgress: { done: 2, total: 5, processing: true, blocked: true },
      onContinue,
      lastReadPageIndex: 41,
    });
    expect(text()).toContain('核心範圍');
    expect(text()).toContain('已準備 2／5 頁，部分頁面尚未完成');
    act(() => button('從第 42 頁接著讀').click());
    expect(onContinue).toHaveBeenCalledOnce();
  });

  it('shows the synopsis cut at 600 characters with coverage and topics instead of the core chapters', () => {
    const { text } = renderPanel({
      profile: {
        documentId,
        title: 'Renal Physiology',
        authors: [],
        synopsis: 'x'.repeat(700),
        keyTopics: ['Filtration', 'Untitled'],
        chapters: [],
        coverage: { version: 1, documentHash: 'a'.repeat(64), targetLanguage: 'zh-TW', totalPages: 140, processedPages: [0, 1, 2], unreadablePages: [] },
        createdAt: '2026-12-01T00:00:00Z',
        updatedAt: '2026-12-01T00:00:00Z',
      },
      onOpenOverview: () => undefined,
      openingProgress: { done: 5, total: 5, processing: false, blocked: false },
    });
    expect(text()).toContain(`${'x'.repeat(600)}…`);
    expect(text()).toContain('AI 分段概覽 · 已整理 3 / 140 頁');
    expect([...host.querySelectorAll('.book-structure-topics li')].map((item) => item.textContent)).toEqual(['Filtration']);
    expect(text()).not.toContain('核心範圍');
    expect(text()).toContain('查看完整概覽與來源');
    expect(text()).toContain('首章開頭與各章第一頁已可閱讀');
  });
});

describe('BookCoverCanvas', () => {
  it('renders the first page at the cover scale and cancels the render when it leaves', async () => {
    const cancel = vi.fn();
    const render = vi.fn(() => ({ promise: new Promise(() => undefined), cancel }));
    const getViewport = vi.fn(({ scale }: { scale: number }) => ({ width: 600 * scale, height: 800 * scale }));
    const source = { getPage: vi.fn(async () => ({ pageNumber: 1, render, getViewport })) } as unknown as CoverSource;
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({} as CanvasRenderingContext2D);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await act(async () => root.render(<BookCoverCanvas document={source} title="Renal Physiology" />));
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    const canvas = host.querySelector('canvas')!;
    expect(canvas.getAttribute('aria-label')).toBe('Renal Physiology 封面');
    expect(getViewport).toHaveBeenCalledWith({ scale: 0.48 });
    expect(render).toHaveBeenCalledOnce();
    // Not drawn yet: the title stands on the cover in place of a blank page.
    expect(host.querySelector('.book-cover-frame')!.hasAttribute('data-drawn')).toBe(false);
    expect(host.querySelector('.book-cover-placeholder')?.textContent).toBe('Renal Physiology');
    act(() => root.render(<div />));
    expect(cancel).toHaveBeenCalled();
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(warn).not.toHaveBeenCalled();
  });

  it('shows the page in place of the title once it is drawn', async () => {
    const render = vi.fn(() => ({ promise: Promise.resolve(), cancel: vi.fn() }));
    const getViewport = ({ scale }: { scale: number }) => ({ width: 600 * scale, height: 800 * scale });
    const source = { getPage: async () => ({ pageNumber: 1, render, getViewport }) } as unknown as CoverSource;
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({} as CanvasRenderingContext2D);
    await act(async () => root.render(<BookCoverCanvas document={source} title="Renal Physiology" />));
    await vi.waitFor(() => expect(host.querySelector('.book-cover-frame')!.hasAttribute('data-drawn')).toBe(true));
    expect(host.querySelector('.book-cover-placeholder')).toBeNull();
  });
});
