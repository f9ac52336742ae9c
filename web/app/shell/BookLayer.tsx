// The open book's layer of the shell: its runs (sections, book map, opening preparation, chapter
// run), the page allowance, the chapter's study, and the reading views and sheets drawn from them.
// Loaded on demand when the first book is opened, so that the home screen needs none of the PDF
// library, the page analysis or the chapter runs; once loaded it stays mounted, also while the
// workspace takes the screen, so the runs keep their state as they did in the shell component.
import { useEffect, type MutableRefObject, type RefObject } from 'react';
import { isCardDue, useChapterStudy } from '../../study';
import { BookStructureOverview, firstChapterSection } from '../../translation';
import { describeTranslationFailure, pageTranslationState, ReadingSelectionToolbar, ReadingToolHint, ReadingToolsGuide } from '../../reader';
import { BookSheets } from './BookSheets';
import { ChapterReading } from './ChapterReading';
import { PageWorkspace } from './PageWorkspace';
import { pageStatusLine, viewTellsAllowance, type StatusButton } from './pageStatus';
import { ReadingViews } from './ReadingViews';
import { ShellFrame, type ShellFrameHome } from './ShellFrame';
import { readyDocument, withPanels, type PanelName } from './shellState';
import { useBookRuns, type ReadingIdentity } from './useBookRuns';
import { useUsage } from './useUsage';

export interface BookLayerProps {
  home: ShellFrameHome;
  authResolved: boolean;
  identity: ReadingIdentity;
  composerRef: RefObject<HTMLTextAreaElement | null>;
  /** Set to the chapter run's retry of its failed pages, for a sign-in to the same account. */
  retryFailedPages: MutableRefObject<(() => void) | undefined>;
  /** The workspace takes the screen: the runs go on, nothing is drawn. */
  hidden: boolean;
}

export default function BookLayer({ home, authResolved, identity, composerRef, retryFailedPages, hidden }: BookLayerProps) {
  const { shell, state, currentUser } = home;
  const userId = currentUser?.userId ?? null;
  const open = readyDocument(state);
  const pageCount = open?.handle.document.numPages ?? 0;
  const runs = useBookRuns(shell, state, userId, authResolved, identity);
  const { usage, notice: usageNotice } = useUsage(userId, runs.notes);
  const study = useChapterStudy(runs.chapterRecord, { accountId: userId ?? 'anonymous', store: state.book.store ?? null });
  const set = shell.shell.set;
  const setPanel = (name: PanelName, value: boolean) => set((current) => ({ panels: withPanels(current.panels, [name], value) }));
  retryFailedPages.current = runs.notes.retryFailedPages;

  // In page mode with the reflowed page, translation authorised and not reading the source: ask the
  // chapter run for the current page.
  const requestPage = runs.notes.requestPages;
  const wantsPage = state.pageMode && state.view === 'reflow' && state.authorization === 'authorized' && !state.sourceReading && (userId !== null || runs.isSample);
  useEffect(() => {
    if (wantsPage) requestPage([state.pageIndex]);
  }, [wantsPage, state.pageIndex, requestPage]);

  if (hidden) return null;

  const translation = pageTranslationState(runs.notes.pages, state.pageIndex);
  const failure = translation.page?.status === 'unavailable' ? describeTranslationFailure(translation.page) : undefined;
  const needsSignIn = authResolved && userId === null && !runs.isSample;
  const status = pageStatusLine({
    view: state.view,
    sourceStatus: state.sourceStatus,
    sourceReading: state.sourceReading,
    needsSignIn,
    notStarted: state.authorization !== 'authorized' && (userId !== null || runs.isSample),
    failure,
    pageLoading: translation.status === 'loading',
    translationShown: translation.translation !== undefined,
  });
  const allowanceShown =
    usageNotice !== undefined && !viewTellsAllowance({ pageMode: state.pageMode, status, failure, pages: runs.notes.pages, pageIndex: state.pageIndex });
  const onStatusButton = (action: StatusButton) => {
    if (action === 'clear-mark') return set({ sourceStatus: undefined, markedAnchor: undefined });
    if (action === 'start') return shell.opener.openChapter();
    set({ sourceReading: false });
    if (action === 'retry') {
      shell.opener.openChapter();
      runs.notes.retryFailedPages();
      requestPage([state.pageIndex]);
    } else shell.openSignInToTranslate();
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
        sectionsPending={state.outlineStatus === 'loading'}
        onOpenSource={() => set({ view: 'page', pageMode: true, zoom: 1 })}
        onSelectSection={(section) => {
          set({ arrivalCard: false });
          shell.opener.openSection(section);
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

  const bookTop = (
    <>
      {allowanceShown && open ? (
        <p className="allowance-notice" role="status">
          {usageNotice}
        </p>
      ) : null}
      {open ? <ReadingToolHint pageMode={state.pageMode} onExplore={() => setPanel('toolsGuide', true)} /> : null}
    </>
  );
  const bookBody = (
    <>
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
        outlineTitles={runs.outlineTitles}
        composerRef={composerRef}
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
    </>
  );
  return <ShellFrame home={home} bookTop={bookTop} bookBody={bookBody} />;
}
