// The application shell: it owns what the reader sees and wires the subsystems together. Its logic
// lives in ./shell; this component renders the shell's state and sends the reader's intents.
import { lazy, Suspense, useEffect, useRef, useState, useSyncExternalStore, type ChangeEvent } from 'react';
import { accountServices, getCurrentUser, type AuthUser } from '../../account';
import { AuthOverlayView } from '../../account/panel';
import { isLocalDevelopment } from '../../buildConfig';
import { parseSamplePreviewUrl } from '../sampleBook/samplePreview';
import { applyThemeAndFont, followSystemColorScheme, loadStoredSettings } from '../readerSettings';
import { requestVersion } from '../requestVersion';
import { createShell, type ShellHost } from './createShell';
import { OpeningCard } from './OpeningCard';
import { PageWorkspace } from './PageWorkspace';
import { pageStatusLine, positionRecordOf, type StatusButton } from './pageStatus';
import { flushOnPageHide, settleWritesBeforeClose } from './readingPositionWriter';
import { droppedPdf, overlayIsOpen, shortcutFor } from './shellInput';
import { readyDocument, withPanels, type PanelName } from './shellState';
import { ShellHeader } from './ShellHeader';
import { BookSheets } from './BookSheets';
import { StatusToast } from '../sheets';
import { isCardDue, useChapterStudy } from '../../study';
import { BookStructureOverview } from '../../translation';
import { firstChapterSection } from '../../translation';
import { useBookRuns } from './useBookRuns';
import { useModeScrolling } from './useModeScrolling';
import { usePageModeKeys } from './usePageModeKeys';
import { ReadingViews } from './ReadingViews';
import { ChapterReading } from './ChapterReading';
import { describeTranslationFailure, pageTranslationState, ReadingSelectionToolbar, ReadingToolHint, ReadingToolsGuide } from '../../reader';
import { useUsage } from './useUsage';
import { BookShelfManager, isSampleBook, LandingStage, useShelf, type ShelfBook } from '../home';
import { SettingsModal } from '../settings';
import { recordFunnelEvent } from '../funnelJournal';
import './shell.css';

const LocalReadingWorkspace = lazy(async () => ({
  default: (await import('../../sources/workspace/LocalReadingWorkspace')).LocalReadingWorkspace,
}));

const FILE_INPUT_ID = 'reader-file-input';
/** How long a notice at the foot of the window stays. */
const noticeMs = 2_500;

function readingIdentity() {
  const settings = loadStoredSettings();
  return { requestVersion: requestVersion(settings), readingMode: settings.readingMode, readingInstruction: settings.readingInstruction };
}

export function ReaderApp() {
  const fileInput = useRef<HTMLInputElement>(null);
  const composer = useRef<HTMLTextAreaElement | null>(null);
  const shelf = useShelf();
  const shelfRef = useRef(shelf);
  shelfRef.current = shelf;
  const accountChanged = useRef(false);
  const [shell] = useState(() => {
    const host: ShellHost = {
      reloadShelf: () => void shelfRef.current.loadShelf(),
      sampleOnShelf: () => shelfRef.current.recentBooks.some(isSampleBook),
      openFilePicker: () => fileInput.current?.click(),
      clearFileInput: () => {
        if (fileInput.current) fileInput.current.value = '';
      },
      successHaptic: () => undefined,
      nextFrame: (run) => requestAnimationFrame(run),
      focusComposer: () => composer.current?.focus(),
    };
    return createShell(host);
  });
  const state = useSyncExternalStore(shell.shell.subscribe, shell.shell.get);
  const [identity, setIdentity] = useState(readingIdentity);
  const [currentUser, setCurrentUser] = useState<AuthUser | null>(null);
  const [authResolved, setAuthResolved] = useState(false);
  const userId = currentUser?.userId ?? null;
  shell.observe(state);

  const open = readyDocument(state);
  const pageCount = open?.handle.document.numPages ?? 0;
  const runs = useBookRuns(shell, state, userId, authResolved, identity);
  const { usage, notice: usageNotice } = useUsage(userId, runs.notes);
  const study = useChapterStudy(runs.chapterRecord, { accountId: userId ?? 'anonymous', store: state.book.store ?? null });
  const set = shell.shell.set;
  const setPanel = (name: PanelName, value: boolean) => set((current) => ({ panels: withPanels(current.panels, [name], value) }));

  // Mount: a sample-preview link in the page's own address opens the sample; the keyboard inset is
  // nothing on the desktop; the current user; theme and fonts, following the system's dark mode.
  useEffect(() => {
    if (parseSamplePreviewUrl(window.location.href, window.location.origin)) void shell.opener.handlePreviewLink();
    document.documentElement.style.setProperty('--reader-keyboard-inset', '0px');
    let live = true;
    getCurrentUser()
      .catch(() => null)
      .then((user) => {
        if (!live) return;
        shell.setUserId(user?.userId ?? null);
        setCurrentUser(user);
        setAuthResolved(true);
      });
    applyThemeAndFont(loadStoredSettings());
    void shelfRef.current.loadShelf();
    const stopFollowing = followSystemColorScheme();
    const stopHide = flushOnPageHide(window, () => void shell.positionWriter.flush());
    const stopSettle = settleWritesBeforeClose(window, () => shell.positionWriter.flush());
    return () => {
      live = false;
      stopFollowing();
      stopHide();
      stopSettle();
      shell.dispose();
    };
  }, [shell]);

  // Keyboard shortcuts (off while any sheet, modal or the account panel is open) and the drop target.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action = shortcutFor(event, navigator.platform, overlayIsOpen(document));
      if (!action) return;
      event.preventDefault();
      if (action === 'open-file') fileInput.current?.click();
      else setPanel(action === 'settings' ? 'settings' : 'account', true);
    };
    const cancel = (event: DragEvent) => event.preventDefault();
    const onDrop = (event: DragEvent) => {
      event.preventDefault();
      const file = droppedPdf(event.dataTransfer?.files);
      if (file) void shell.opener.openPdfFile(file);
    };
    window.addEventListener('keydown', onKey);
    window.addEventListener('dragover', cancel);
    window.addEventListener('drop', onDrop);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('dragover', cancel);
      window.removeEventListener('drop', onDrop);
    };
  }, [shell]);

  // The book's own data whenever the open book or the account changes.
  const documentId = open?.documentId;
  useEffect(() => {
    void shell.loadBookData();
  }, [shell, documentId, userId]);

  // The reading position: the writer compares with the last one taken and writes only on a change.
  useEffect(() => {
    shell.positionWriter.update(userId, positionRecordOf(state));
  });

  useModeScrolling(state.document.status, state.pageMode, state.view);
  usePageModeKeys(open !== undefined && state.pageMode, (step) =>
    set((current) => ({ resumeOffset: 0, zoom: 1, pageIndex: Math.min(Math.max(current.pageIndex + step, 0), Math.max(0, pageCount - 1)) })),
  );

  // In page mode with the reflowed page, translation authorised and not reading the source: ask the
  // chapter run for the current page.
  const requestPage = runs.notes.requestPages;
  const wantsPage = state.pageMode && state.view === 'reflow' && state.authorization === 'authorized' && !state.sourceReading && (userId !== null || runs.isSample);
  useEffect(() => {
    if (wantsPage) requestPage([state.pageIndex]);
  }, [wantsPage, state.pageIndex, requestPage]);

  // A notice stays a moment, then goes; a newer one starts its own moment.
  const notice = state.notice;
  useEffect(() => {
    if (notice === undefined) return undefined;
    const timer = setTimeout(() => set({ notice: undefined }), noticeMs);
    return () => clearTimeout(timer);
  }, [notice, set]);

  const onFileChosen = (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    if (file) void shell.opener.openPdfFile(file);
  };

  const translation = pageTranslationState(runs.notes.pages, state.pageIndex);
  const failure = translation.page?.status === 'unavailable' ? describeTranslationFailure(translation.page) : undefined;
  const needsSignIn = authResolved && userId === null && !runs.isSample;
  const status = pageStatusLine({
    view: state.view,
    sourceStatus: state.sourceStatus,
    sourceReading: state.sourceReading,
    needsSignIn,
    failure,
    pageLoading: translation.status === 'loading',
    translationShown: translation.translation !== undefined,
  });
  const onStatusButton = (action: StatusButton) => {
    if (action === 'clear-mark') return set({ sourceStatus: undefined, markedAnchor: undefined });
    set({ sourceReading: false });
    if (action === 'retry') {
      shell.opener.openChapter();
      runs.notes.retryFailedPages();
      requestPage([state.pageIndex]);
    } else setPanel('account', true);
  };

  const arrivalCard =
    open && state.arrivalCard ? (
      <BookStructureOverview
        title={open.title}
        document={open.handle.document}
        pageCount={pageCount}
        sections={runs.sections}
        outlineTitles={runs.outlineTitles}
        bookMap={runs.bookMap}
        profile={state.book.profile}
        pageUsage={usage}
        openingProgress={runs.opening.progress}
        onOpenSource={() => set({ view: 'page', pageMode: true, zoom: 1 })}
        onSelectSection={(section) => {
          set({ arrivalCard: false });
          shell.opener.openChapter(section.pageStart);
        }}
        onContinue={() => {
          set({ arrivalCard: false });
          const start = state.lastReadPageIndex > 0 ? state.lastReadPageIndex : (firstChapterSection(runs.sections)?.pageStart ?? 0);
          shell.opener.openChapter(start);
        }}
        lastReadPageIndex={state.lastReadPageIndex}
        onDismiss={() => set({ arrivalCard: false })}
        onOpenOverview={() => setPanel('overview', true)}
      />
    ) : null;

  const mainClass = `app-shell${open && state.pageMode ? ' reader-mode' : ''}`;
  const startReview = async (book: ShelfBook) => {
    recordFunnelEvent(userId, 'review_open');
    if (isSampleBook(book)) await shell.opener.openSampleFromHome();
    else await shell.opener.openShelfBook(book);
    if (readyDocument(shell.shell.get())) set((current) => ({ pageMode: false, panels: withPanels(current.panels, ['flashcards'], true) }));
  };
  const onSessionChange = (user: AuthUser | null) => {
    setCurrentUser(user);
    const nextId = user?.userId ?? null;
    if (user && nextId === shell.userId()) {
      runs.notes.retryFailedPages();
      return;
    }
    if (!shell.changeAccount(nextId)) return;
    accountChanged.current = true;
    shelf.resetShelf();
    void shelf.loadShelf();
  };
  const closeAccountPanel = () => {
    setPanel('account', false);
    if (accountChanged.current) window.location.reload();
  };
  if (state.panels.workspace) {
    // The local sources workspace takes the whole screen; a change of account starts it afresh.
    return (
      <Suspense
        fallback={
          <main className="app-shell">
            <p role="status">正在開啟本機文件…</p>
          </main>
        }
      >
        <LocalReadingWorkspace
          key={userId ?? 'anonymous'}
          accountId={userId ?? 'anonymous'}
          onClose={() => setPanel('workspace', false)}
          onOpenPdfSource={shell.opener.onOpenPdfSource}
        />
      </Suspense>
    );
  }
  return (
    <main className={mainClass} data-reader-selection-root="">
      <ShellHeader
        title={open?.title}
        pageMode={state.pageMode}
        pageIndex={state.pageIndex}
        pageCount={pageCount}
        accountLabel={currentUser ? currentUser.displayName || currentUser.email : undefined}
        developmentBuild={isLocalDevelopment}
        workspaceAvailable
        onReturnToShelf={shell.opener.returnToShelf}
        onToggleMode={() => set((current) => ({ pageMode: !current.pageMode }))}
        onOpenTools={() => setPanel('toolsGuide', true)}
        onOpenAccount={() => setPanel('account', true)}
        onOpenSettings={() => setPanel('settings', true)}
        onOpenWorkspace={() => setPanel('workspace', true)}
      />
      {usageNotice && open ? (
        <p className="allowance-notice" role="status">
          {usageNotice}
        </p>
      ) : null}
      {open ? <ReadingToolHint pageMode={state.pageMode} onExplore={() => setPanel('toolsGuide', true)} /> : null}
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
      {open && !state.pageMode ? (
        <ChapterReading shell={shell} state={state} runs={runs} study={study} usage={usage} needsSignIn={needsSignIn} arrival={arrivalCard} />
      ) : null}
      {open && state.pageMode ? (
        <PageWorkspace
          pageIndex={state.pageIndex}
          pageCount={pageCount}
          view={state.view}
          zoom={state.zoom}
          overflowOpen={state.panels.overflow}
          assistantOpen={state.panels.assistant}
          dueCards={state.book.cards.filter((card) => isCardDue(card, new Date())).length}
          noteCount={state.book.notes.length}
          status={status}
          onPage={(step) => set((current) => ({ resumeOffset: 0, zoom: 1, pageIndex: Math.min(Math.max(current.pageIndex + step, 0), pageCount - 1) }))}
          onView={(view) => {
            if (view === 'reflow') shell.opener.openChapter();
            set({ view, zoom: 1 });
          }}
          onZoom={(step) => set((current) => ({ zoom: Math.min(Math.max(current.zoom + step, 1), 3) }))}
          onOverflow={(value) => setPanel('overflow', value)}
          onFlashcards={() => setPanel('flashcards', true)}
          onNotes={() => setPanel('notesReview', true)}
          onAssistant={() => (state.panels.assistant ? shell.assistant.closeSheet() : setPanel('assistant', true))}
          onStatusButton={onStatusButton}
        >
          <ReadingViews shell={shell} state={state} translation={translation} />
        </PageWorkspace>
      ) : null}
      <BookSheets
        shell={shell}
        state={state}
        sections={runs.sections}
        notes={runs.notes}
        chapterRecord={runs.chapterRecord}
        study={study}
        composerRef={composer}
      />
      {open && state.panels.toolsGuide ? (
        <ReadingToolsGuide
          pageMode={state.pageMode}
          onClose={() => setPanel('toolsGuide', false)}
          onAsk={shell.assistant.guideAsk}
          onMap={() => void shell.assistant.guideMap()}
          onOverview={() => setPanel('overview', true)}
          onNotes={() => set((current) => ({ capture: { source: undefined, mode: 'note' }, panels: withPanels(current.panels, ['studyCapture'], true) }))}
          onReview={() => set((current) => ({ pageMode: false, reviewRequest: current.reviewRequest + 1 }))}
          onSwitchMode={() => set((current) => ({ pageMode: !current.pageMode }))}
          onReadAloud={() => setPanel('readAloud', true)}
          onGlossary={() => setPanel('glossary', true)}
          onContents={() => set((current) => ({ pageMode: false, panels: withPanels(current.panels, ['chapterSheet'], true) }))}
        />
      ) : null}
      {open ? (
        <ReadingSelectionToolbar
          key={`${open.documentId}:${state.pageMode}:${state.view}`}
          documentKey={`${open.documentId}:${state.pageMode}:${state.view}`}
          onNote={(selection) => void shell.actions.captureSelection(selection)}
          onExplain={(selection) => void shell.assistant.explainSelection(selection)}
          onOpenPage={(page) => set({ pageIndex: page, resumeOffset: 0, zoom: 1, view: 'page', pageMode: true })}
        />
      ) : null}
      <SettingsModal
        isOpen={state.panels.settings}
        onClose={() => setPanel('settings', false)}
        onSettingsChange={(settings) => {
          applyThemeAndFont(settings);
          setIdentity(readingIdentity());
        }}
      />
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
      <AuthOverlayView account={accountServices} isOpen={state.panels.account} onClose={closeAccountPanel} onSessionChange={onSessionChange} />
    </main>
  );
}
