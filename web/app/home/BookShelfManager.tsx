// The shelf manager: search, rename, hide and restore books. The changes themselves are the
// shell's; the manager runs one at a time and drops a result that arrives after it was closed,
// reopened or switched to another account.
import { useEffect, useState, type FormEvent } from 'react';
import { Book } from '@phosphor-icons/react';
import { ReaderSheet } from '../sheets';
import {
  checkShelfTitle,
  createShelfOperationRunner,
  matchingBooks,
  searchKey,
  shelfManagerMessages,
  type PendingOperation,
  type ShelfAction,
} from './shelfManager';
import { readingPage, type ShelfBook } from './shelfBook';
import { shelfTitleMaxLength } from '../../store';
import '../buttons.css';
import './home.css';

export interface BookShelfManagerProps {
  books: readonly ShelfBook[];
  hiddenBooks: readonly ShelfBook[];
  isOpen: boolean;
  accountKey: string;
  onClose: () => void;
  onOpenBook: (book: ShelfBook) => void;
  onRename: (book: ShelfBook, title: string) => Promise<void>;
  onHide: (book: ShelfBook) => Promise<void>;
  onRestore: (book: ShelfBook) => Promise<void>;
}

interface ManagerView {
  pending?: PendingOperation;
  search: string;
  renaming?: { contentHash: string; value: string };
  error?: string;
  notice?: string;
  undo?: ShelfBook;
  hiddenUnfolded: boolean;
}

const freshView: ManagerView = { search: '', hiddenUnfolded: false };

/** A book's mark at the head of its row, as the program's lists mark their entries. */
function BookMark() {
  return (
    <span className="entry-mark" aria-hidden="true">
      <Book size={22} />
    </span>
  );
}

export function BookShelfManager(props: BookShelfManagerProps) {
  const { isOpen, accountKey } = props;
  const [runner] = useState(createShelfOperationRunner);
  const [view, setView] = useState<ManagerView>(freshView);
  const update = (changes: Partial<ManagerView>) => setView((current) => ({ ...current, ...changes }));

  useEffect(() => {
    runner.reset();
    setView(freshView);
    return () => runner.reset();
  }, [isOpen, accountKey, runner]);

  if (!isOpen) return null;

  const busy = view.pending !== undefined;
  const run = (book: ShelfBook, action: ShelfAction, work: () => Promise<void>, onSuccess: () => Partial<ManagerView>) =>
    void runner.run({ contentHash: book.contentHash, action }, work, {
      onStart: () => update({ pending: { contentHash: book.contentHash, action }, error: undefined, notice: undefined }),
      onSuccess: () => setView((current) => ({ ...current, ...onSuccess() })),
      onFailure: (message) => update({ error: message }),
      onSettled: () => update({ pending: undefined }),
    });

  const hide = (book: ShelfBook) => run(book, 'hide', () => props.onHide(book), () => ({ notice: shelfManagerMessages.hidden(book.title), undo: book }));
  const restore = (book: ShelfBook) =>
    run(book, 'restore', () => props.onRestore(book), () => ({
      notice: shelfManagerMessages.restored(book.title),
      ...(view.undo?.contentHash === book.contentHash ? { undo: undefined } : {}),
    }));

  const submitRename = (event: FormEvent, book: ShelfBook) => {
    event.preventDefault();
    if (busy || !view.renaming) return;
    const checked = checkShelfTitle(view.renaming.value);
    if ('error' in checked) {
      update({ error: checked.error });
      return;
    }
    run(book, 'rename', () => props.onRename(book, checked.title), () => ({ notice: shelfManagerMessages.renamed(book.title), renaming: undefined }));
  };

  const isPending = (book: ShelfBook, action: ShelfAction) => view.pending?.contentHash === book.contentHash && view.pending.action === action;
  const searching = searchKey(view.search) !== '';
  const visible = matchingBooks(props.books, view.search);
  const hidden = matchingBooks(props.hiddenBooks, view.search);

  const visibleRow = (book: ShelfBook) => (
    <li key={book.contentHash} className="entry-row shelf-manager-row">
      <BookMark />
      <span className="entry-text">
        <button
          type="button"
          className="shelf-manager-open"
          aria-label={`開啟 ${book.title}`}
          disabled={busy}
          onClick={() => {
            props.onClose();
            props.onOpenBook(book);
          }}
        >
          <strong className="entry-title">{book.title}</strong>
        </button>
        <span className="entry-detail">{`讀到第 ${readingPage(book)} 頁`}</span>
      </span>
      {view.renaming?.contentHash === book.contentHash ? (
        <form className="shelf-manager-rename" onSubmit={(event) => submitRename(event, book)}>
          <label>
            <span>書名</span>
            <input
              autoFocus
              maxLength={shelfTitleMaxLength}
              value={view.renaming.value}
              onChange={(event) => update({ renaming: { contentHash: book.contentHash, value: event.target.value }, error: undefined })}
            />
          </label>
          <button type="submit" className="primary-button" disabled={busy || view.renaming.value === ''}>
            {isPending(book, 'rename') ? '儲存中…' : '儲存名稱'}
          </button>
          <button type="button" className="quiet-button" disabled={busy} onClick={() => update({ renaming: undefined })}>
            取消
          </button>
        </form>
      ) : (
        <span className="shelf-manager-actions">
          <button
            type="button"
            className="quiet-button"
            aria-label={`重新命名 ${book.title}`}
            disabled={busy}
            onClick={() => update({ renaming: { contentHash: book.contentHash, value: book.title }, error: undefined })}
          >
            重新命名
          </button>
          <button type="button" className="quiet-button" disabled={busy} onClick={() => hide(book)}>
            {isPending(book, 'hide') ? '隱藏中…' : '隱藏書籍'}
          </button>
        </span>
      )}
    </li>
  );

  const hiddenRow = (book: ShelfBook) => (
    <li key={book.contentHash} className="entry-row shelf-manager-row">
      <BookMark />
      <span className="entry-text">
        <strong className="entry-title">{book.title}</strong>
        <span className="entry-detail">{`讀到第 ${readingPage(book)} 頁`}</span>
      </span>
      <span className="shelf-manager-actions">
        <button type="button" className="quiet-button" disabled={busy} onClick={() => restore(book)}>
          {isPending(book, 'restore') ? '復原中…' : '恢復至書櫃'}
        </button>
      </span>
    </li>
  );

  const emptyText = (all: readonly ShelfBook[], none: string) => (all.length > 0 ? '沒有符合搜尋的書籍。' : none);

  return (
    <ReaderSheet title="管理書櫃" eyebrow="BOOKSHELF" className="book-shelf-manager-sheet" onClose={props.onClose}>
      <p className="shelf-manager-explain">隱藏書籍不會刪除資料；原始 PDF、閱讀進度、筆記、翻譯和記憶卡都會保留，日後可隨時恢復。</p>
      <label className="shelf-manager-search">
        <span>搜尋書籍</span>
        <input type="search" placeholder="輸入書名" value={view.search} onChange={(event) => update({ search: event.target.value })} />
      </label>
      {view.error ? (
        <p className="shelf-manager-error" role="alert">
          {view.error}
        </p>
      ) : null}
      {view.notice ? (
        <p className="shelf-manager-notice" role="status">
          {view.notice}
          {view.undo ? (
            <button type="button" className="quiet-button" disabled={busy} onClick={() => view.undo && restore(view.undo)}>
              復原
            </button>
          ) : null}
        </p>
      ) : null}
      <section className="shelf-manager-section">
        <h3>{`書櫃中的書籍 ${props.books.length}`}</h3>
        {visible.length > 0 ? <ul className="item-list">{visible.map(visibleRow)}</ul> : <p className="shelf-manager-empty">{emptyText(props.books, '目前書櫃沒有書籍。')}</p>}
      </section>
      <details
        className="shelf-manager-section"
        open={view.hiddenUnfolded || searching}
        onToggle={(event) => {
          const open = (event.currentTarget as HTMLDetailsElement).open;
          if (!searching && open !== view.hiddenUnfolded) update({ hiddenUnfolded: open });
        }}
      >
        <summary>{`已隱藏書籍 ${props.hiddenBooks.length}`}</summary>
        {hidden.length > 0 ? <ul className="item-list">{hidden.map(hiddenRow)}</ul> : <p className="shelf-manager-empty">{emptyText(props.hiddenBooks, '沒有已隱藏的書籍。')}</p>}
      </details>
    </ReaderSheet>
  );
}
