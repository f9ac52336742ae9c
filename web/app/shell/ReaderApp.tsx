// The application shell: it owns what the reader sees and wires the subsystems together. Its logic
// lives in ./shell; this component renders the shell's state and sends the reader's intents. The
// home screen is drawn by the window alone; the open book's layer (the PDF library, the page
// analysis, the chapter runs and the reading views) is loaded when the first book is opened.
import { lazy, Suspense, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from 'react';
import { getCurrentUser, type AuthUser } from '../../account';
import { parseSamplePreviewUrl } from '../sampleBook/samplePreview';
import { applyThemeAndFont, followSystemColorScheme, loadStoredSettings } from '../readerSettings';
import { requestVersion } from '../requestVersion';
import { createShell, type ShellHost } from './createShell';
import { positionRecordOf } from './pageStatus';
import { flushOnPageHide, settleWritesBeforeClose } from './readingPositionWriter';
import { droppedPdf, overlayIsOpen, shortcutFor } from './shellInput';
import { readyDocument, withPanels, type PanelName } from './shellState';
import { ShellFrame, type ShellFrameHome } from './ShellFrame';
import { useModeScrolling } from './useModeScrolling';
import { usePageModeKeys } from './usePageModeKeys';
import { isSampleBook, useShelf } from '../home';
import './shell.css';

const LocalReadingWorkspace = lazy(async () => ({
  default: (await import('../../sources/workspace/LocalReadingWorkspace')).LocalReadingWorkspace,
}));

const BookLayer = lazy(() => import('./BookLayer'));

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
  const retryFailedPages = useRef<(() => void) | undefined>(undefined);
  // The book layer is wanted from the first open on, and stays.
  const [bookLayerWanted, setBookLayerWanted] = useState(false);
  if (!bookLayerWanted && (state.document.status === 'loading' || state.document.status === 'ready')) setBookLayerWanted(true);
  const userId = currentUser?.userId ?? null;
  shell.observe(state);

  const open = readyDocument(state);
  const pageCount = open?.handle.document.numPages ?? 0;
  const set = shell.shell.set;
  const setPanel = (name: PanelName, value: boolean) => set((current) => ({ panels: withPanels(current.panels, [name], value) }));

  // Mount: a sample-preview link in the page's own address opens the sample; the keyboard inset is
  // nothing on the desktop; the current user; theme and fonts, following the system's dark mode;
  // the shelf. This runs before the first frame is painted, so that frame has the reader's theme
  // and the shelf's listing starts without waiting for it.
  useLayoutEffect(() => {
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

  // A notice stays a moment, then goes; a newer one starts its own moment.
  const notice = state.notice;
  useEffect(() => {
    if (notice === undefined) return undefined;
    const timer = setTimeout(() => set({ notice: undefined }), noticeMs);
    return () => clearTimeout(timer);
  }, [notice, set]);

  const onSessionChange = (user: AuthUser | null) => {
    setCurrentUser(user);
    const nextId = user?.userId ?? null;
    if (user && nextId === shell.userId()) {
      retryFailedPages.current?.();
      return;
    }
    const change = shell.changeAccount(nextId);
    if (change === 'unchanged') return;
    // A book opened again for the new account is the page the reader wants: no reload on closing.
    if (change === 'shelf') accountChanged.current = true;
    shelf.resetShelf();
    void shelf.loadShelf();
  };
  const home: ShellFrameHome = {
    shell,
    state,
    shelf,
    currentUser,
    fileInput,
    onSettingsChange: (settings) => {
      applyThemeAndFont(settings);
      setIdentity(readingIdentity());
    },
    onSessionChange,
    closeAccountPanel: () => {
      shell.forgetSignInReturn();
      setPanel('account', false);
      if (accountChanged.current) window.location.reload();
    },
  };

  const workspaceOpen = state.panels.workspace;
  return (
    <>
      {workspaceOpen ? (
        // The local sources workspace takes the whole screen; a change of account starts it afresh.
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
      ) : null}
      {bookLayerWanted ? (
        <Suspense
          fallback={
            workspaceOpen ? null : (
              <ShellFrame
                home={home}
                bookBody={
                  open ? (
                    <div className="viewer-loading" role="status">
                      正在啟動閱讀器
                    </div>
                  ) : null
                }
              />
            )
          }
        >
          <BookLayer
            home={home}
            authResolved={authResolved}
            identity={identity}
            composerRef={composer}
            retryFailedPages={retryFailedPages}
            hidden={workspaceOpen}
          />
        </Suspense>
      ) : workspaceOpen ? null : (
        <ShellFrame home={home} />
      )}
    </>
  );
}
