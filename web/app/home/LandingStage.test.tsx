// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { pageText, useTestRoot } from '../testing/renderedDialog';
import { LandingStage, type LandingStageProps } from './LandingStage';
import type { ShelfBook } from './shelfBook';

vi.mock('../../../icons/128x128.png', () => ({ default: 'icon.png' }));

const { render } = useTestRoot();

const book = (extra: Partial<ShelfBook> = {}): ShelfBook => ({
  contentHash: 'a'.repeat(64),
  documentId: '00000000-0000-4000-8000-000000000001',
  title: 'Renal Physiology',
  pageCount: 40,
  lastPageIndex: 9,
  updatedAt: '2026-01-01T00:00:00.000Z',
  translatedChapters: 0,
  dueFlashcards: 0,
  sourceSaved: true,
  hidden: false,
  ...extra,
});

function show(props: Partial<LandingStageProps>) {
  const handlers = { onChoosePdf: vi.fn(), onOpenSample: vi.fn(), onOpenBook: vi.fn(), onStartReview: vi.fn(), onManageBooks: vi.fn() };
  render(<LandingStage recentBooks={[]} shelfLoading={false} fileInputId="pdf" today={new Date('2026-03-04T12:00:00Z')} {...handlers} {...props} />);
  return handlers;
}

describe('LandingStage', () => {
  it('shows the loading placeholder while the shelf loads', () => {
    show({ shelfLoading: true, recentBooks: [book()] });
    expect(document.querySelector('[aria-busy="true"]')?.getAttribute('aria-label')).toBe('正在整理書櫃');
    expect(pageText()).toBe('正在整理你的書櫃…');
  });

  it.each<[string, Partial<ShelfBook>[], string[], string]>([
    ['cards due and chapters', [{ dueFlashcards: 2, translatedChapters: 1 }, { dueFlashcards: 1, translatedChapters: 3 }], ['3 張待複習記憶卡', '4 個可回顧章節'], '開始複習'],
    ['chapters only', [{ translatedChapters: 2 }], ['2 個可回顧章節'], '回到章節'],
    ['nothing yet', [{}], ['看到重要的段落，可隨時寫筆記或製成卡片。'], '回到章節'],
  ])('the review card with %s', (_, extras, lines, action) => {
    const books = extras.map((extra, n) => book({ ...extra, contentHash: String(n).repeat(64), title: `Book ${n}` }));
    const { onStartReview } = show({ recentBooks: books });
    const card = document.querySelector('.today-review-card')!;
    for (const line of lines) expect(card.textContent).toContain(line);
    const button = card.querySelector('button')!;
    expect(button.textContent).toBe(action);
    button.click();
    expect(onStartReview).toHaveBeenCalledWith(books[0]);
  });

  it('the today page: date, heading, progress and the book to continue', () => {
    const { onOpenBook } = show({ recentBooks: [book()], notice: '這個檔案不是 PDF。' });
    expect(document.querySelector('.today-date')?.textContent).toMatch(/^3月4日\s?星期三$/);
    expect(document.querySelector('h1')?.textContent).toBe('我的書櫃');
    expect(pageText()).toContain('挑一本書，接續上次的閱讀進度。');
    expect(document.querySelector('[role="alert"]')?.textContent).toBe('這個檔案不是 PDF。');
    expect(document.querySelector('.today-percent')?.textContent).toBe('25%');
    const card = document.querySelector<HTMLButtonElement>('.today-continue-card')!;
    expect(card.getAttribute('aria-label')).toBe('Renal Physiology，接著讀');
    expect(card.querySelector('.today-continue-text')?.textContent).toBe('正在閱讀Renal Physiology讀到第 10 頁繼續閱讀 ');
    expect(card.querySelector('.shelf-cover-generated')?.textContent).toBe('原文書Renal PhysiologyQuillmere');
    card.click();
    expect(onOpenBook).toHaveBeenCalledOnce();
    expect(document.querySelector('.today-recent .today-section-head span')?.textContent).toBe('1 本');
    expect(document.querySelector('.today-sample-entry')?.textContent).toBe('試讀範例PsychologyQuillmerePsychology, Chapter 1OpenStax，CC BY 4.0');
    expect(document.querySelector('.today-add-tile')?.textContent).toBe('加入原文書PDF');
  });

  it('the first-use page with a notice offers to choose again', () => {
    show({ notice: '無法開啟這本書。' });
    expect(document.querySelector('h1')?.innerHTML).toBe('難讀的原文書，<em>從這裡讀懂</em>。');
    expect(document.querySelector('.landing-choose')?.textContent).toBe('重新選擇 PDF');
    expect(document.querySelector('[role="alert"]')?.textContent).toBe('無法開啟這本書。');
    expect(pageText()).toContain('書檔保存在這台裝置，下次從原處接著讀');
    expect(document.querySelector('.landing-sample-card')?.textContent).toBe('先用真正的原文頁面試讀Psychology, Chapter 1OpenStax，CC BY 4.0 · 已有中文譯文開始 3 分鐘試讀 ');
    expect(document.querySelector('.landing-features')?.getAttribute('aria-label')).toBe('Quillmere 閱讀方式');
  });
});
