// @vitest-environment jsdom
import { act } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { useTestRoot } from '../testing/renderedDialog';
import { BookShelfManager } from './BookShelfManager';
import type { ShelfBook } from './shelfBook';

const { render } = useTestRoot();

const book = (title: string, n: number, hidden = false): ShelfBook => ({
  contentHash: String(n).repeat(64),
  documentId: `00000000-0000-4000-8000-00000000000${n}`,
  title,
  pageCount: 10,
  lastPageIndex: n,
  updatedAt: '2026-01-01T00:00:00.000Z',
  translatedChapters: 0,
  dueFlashcards: 0,
  hidden,
});

function show(books: ShelfBook[], hiddenBooks: ShelfBook[]) {
  const changes = { onRename: vi.fn(async () => undefined), onHide: vi.fn(async () => undefined), onRestore: vi.fn(async () => undefined) };
  render(<BookShelfManager books={books} hiddenBooks={hiddenBooks} isOpen accountKey="anonymous" onClose={() => undefined} onOpenBook={() => undefined} {...changes} />);
}

const text = (selector: string) => document.querySelector(selector)?.textContent;
const search = (value: string) =>
  act(() => {
    const input = document.querySelector<HTMLInputElement>('.shelf-manager-search input')!;
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });

describe('BookShelfManager', () => {
  it('lists visible and hidden books, and a search filters both and unfolds the hidden ones', () => {
    show([book('Cell Biology', 1), book('Renal Physiology', 2)], [book('Old Notes', 3, true)]);
    expect(text('.reader-sheet-eyebrow')).toBe('BOOKSHELF');
    expect(text('.reader-sheet h2')).toBe('管理書櫃');
    expect(text('.shelf-manager-explain')).toBe('隱藏書籍不會刪除資料；原始 PDF、閱讀進度、筆記、翻譯和記憶卡都會保留，日後可隨時恢復。');
    expect(text('.shelf-manager-search span')).toBe('搜尋書籍');
    expect(document.querySelector('.shelf-manager-search input')?.getAttribute('placeholder')).toBe('輸入書名');
    expect(text('.shelf-manager-section h3')).toBe('書櫃中的書籍 2');
    expect(text('summary')).toBe('已隱藏書籍 1');
    expect(document.querySelector('details')?.open).toBe(false);
    expect([...document.querySelectorAll('.shelf-manager-row .entry-detail')].map((node) => node.textContent)).toEqual(['讀到第 2 頁', '讀到第 3 頁', '讀到第 4 頁']);

    search('  RENAL ');
    expect([...document.querySelectorAll('.shelf-manager-open')].map((node) => node.getAttribute('aria-label'))).toEqual(['開啟 Renal Physiology']);
    expect(document.querySelector('details')?.open).toBe(true);
    expect(document.querySelectorAll('.shelf-manager-empty')[0].textContent).toBe('沒有符合搜尋的書籍。');

    search('zzz');
    expect([...document.querySelectorAll('.shelf-manager-empty')].map((node) => node.textContent)).toEqual(['沒有符合搜尋的書籍。', '沒有符合搜尋的書籍。']);
  });

  it('says when there are no books at all', () => {
    show([], []);
    expect([...document.querySelectorAll('.shelf-manager-empty')].map((node) => node.textContent)).toEqual(['目前書櫃沒有書籍。', '沒有已隱藏的書籍。']);
  });
});
