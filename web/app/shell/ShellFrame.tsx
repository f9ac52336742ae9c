// The shell's window: the header, the home screen, the opening card and the sheets that belong to no
// book (settings, the shelf manager, the account panel). The open book's parts come in through
// `bookTop` and `bookBody` from the book layer, which is loaded when the first book is opened.
import type { ChangeEvent, ReactNode, RefObject } from 'react';
import type { AuthUser } from '../../account';
import { accountServices } from '../../account';
import { AuthOverlayView } from '../../account/panel';
import { StatusToast } from '../sheets';
import { BookShelfManager, isSampleBook, LandingStage, type ShelfBook, type ShelfHandle } from '../home';
import { SettingsModal } from '../settings';
import { recordFunnelEvent } from '../funnelJournal';
import type { ReaderSettings } from '../readerSettings';
import type { Shell } from './createShell';
import { OpeningCard } from './OpeningCard';
import { ShellHeader } from './ShellHeader';
import { readyDocument, withPanels, type PanelName, type ShellState } from './shellState';

export const FILE_INPUT_ID = 'reader-file-input';

/** What the window needs of the shell component, whether or not the book layer is loaded. */
export interface ShellFrameHome {
  shell: Shell;
  state: ShellState;
  shelf: ShelfHandle;
  currentUser: AuthUser | null;
  fileInput: RefObject<HTMLInputElement | null>;
  onSettingsChange(settings: ReaderSettings): void;
  onSessionChange(user: AuthUser | null): void;
  closeAccountPanel(): void;
}

export interface ShellFrameProps {
  home: ShellFrameHome;
  /** The open book's notices under the header. */
  bookTop?: ReactNode;
  /** The open book's reading views and sheets. */
  bookBody?: ReactNode;
}

export function ShellFrame({ home, bookTop, bookBody }: ShellFrameProps) {
  const { shell, state, shelf, currentUser, fileInput } = home;
  const set = shell.shell.set;
  const setPanel = (name: PanelName, value: boolean) => set((current) => ({ panels: withPanels(current.panels, [name], value) }));
  const open = readyDocument(state);
  const pageCount = open?.handle.document.numPages ?? 0;
  const userId = currentUser?.userId ?? null;

  const onFileChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    if (file) void shell.opener.openPdfFile(file);
  };
  const startReview = async (book: ShelfBook) => {
    recordFunnelEvent(userId, 'review_open');
    if (isSampleBook(book)) await shell.opener.openSampleFromHome();
    else await shell.opener.openShelfBook(book);
    if (readyDocument(shell.shell.get())) set((current) => ({ pageMode: false, panels: withPanels(current.panels, ['flashcards'], true) }));
  };

  const mainClass = `app-shell${open && state.pageMode ? ' reader-mode' : ''}`;
  return (
    <main className={mainClass} data-reader-selection-root="">
      <ShellHeader
        title={open?.title}
        pageMode={state.pageMode}
        pageIndex={state.pageIndex}
        pageCount={pageCount}
        accountLabel={currentUser ? currentUser.displayName || currentUser.email : undefined}
        workspaceAvailable
        onReturnToShelf={shell.opener.returnToShelf}
        onToggleMode={() => set((current) => ({ pageMode: !current.pageMode }))}
        onOpenTools={() => setPanel('toolsGuide', true)}
        onOpenAccount={() => setPanel('account', true)}
        onOpenSettings={() => setPanel('settings', true)}
        onOpenWorkspace={() => setPanel('workspace', true)}
      />
      {bookTop}
      <input ref={fileInput} id={FILE_INPUT_ID} type="file" accept=".pdf,application/pdf" hidden onChange={onFileChosen} />
      {state.document.status === 'empty' || state.document.status === 'error' ? (
        <LandingStage
          onChoosePdf={() => fileInput.current?.click()}
          onOpenSample={() => void shell.opener.openSampleFromHome()}
          onOpenBook={(book) => void shell.opener.openShelfBook(book)}
          onStartReview={(book) => void startReview(book)}
          onManageBooks={() => setPanel('shelfManager', true)}
          recentBooks={shelf.recentBooks}
          shelfLoading={shelf.shelfLoading}
          fileInputId={FILE_INPUT_ID}
          notice={state.document.status === 'error' ? state.document.message : undefined}
        />
      ) : null}
      {state.document.status === 'loading' ? <OpeningCard fileName={state.document.fileName} /> : null}
      {bookBody}
      <SettingsModal isOpen={state.panels.settings} onClose={() => setPanel('settings', false)} onSettingsChange={home.onSettingsChange} />
      <BookShelfManager
        books={shelf.visibleBooks}
        hiddenBooks={shelf.hiddenBooks}
        isOpen={state.panels.shelfManager}
        accountKey={userId ?? 'anonymous'}
        onClose={() => setPanel('shelfManager', false)}
        onOpenBook={(book) => {
          setPanel('shelfManager', false);
          void shell.opener.openShelfBook(book);
        }}
        onRename={shelf.operations.onRename}
        onHide={shelf.operations.onHide}
        onRestore={shelf.operations.onRestore}
      />
      <StatusToast message={open ? state.notice : undefined} />
      <AuthOverlayView account={accountServices} isOpen={state.panels.account} onClose={home.closeAccountPanel} onSessionChange={home.onSessionChange} />
    </main>
  );
}
