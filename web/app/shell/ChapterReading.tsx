// Chapter reading: the chapter desk, loaded on demand behind its placeholder, with what the shell
// hands it and what it does on the desk's callbacks.
import { lazy, Suspense, useEffect, type ReactNode } from 'react';
import type { PageUsage } from '../../api';
import { isCardDue, type ChapterStudyView } from '../../study';
import { translationOverrideState } from '../../translation';
import { loadStoredSettings } from '../readerSettings';
import type { Shell } from './createShell';
import { readyDocument, withPanels, type ShellState } from './shellState';
import type { useBookRuns } from './useBookRuns';

const ChapterDesk = lazy(() => import('./ShellChapterDesk'));

export interface ChapterReadingProps {
  shell: Shell;
  state: ShellState;
  runs: ReturnType<typeof useBookRuns>;
  study: ChapterStudyView;
  usage: PageUsage | null;
  needsSignIn: boolean;
  arrival: ReactNode;
}

export function ChapterReading({ shell, state, runs, study, usage, needsSignIn, arrival }: ChapterReadingProps) {
  const set = shell.shell.set;
  // A review request is for the desk that is about to show: once chapter reading is left (page
  // mode, the workspace, the shelf), a desk shown later does not take it as new.
  useEffect(() => () => set({ reviewRequest: 0 }), [set]);
  const open = readyDocument(state);
  if (!open) return null;
  const { actions, assistant, opener } = shell;
  // The desk reports its scrolling a frame late; a report that arrives after page mode was entered
  // (or another book opened) belongs to a view that is gone and must not move the page.
  const whileShown = (run: () => void) => {
    const current = shell.shell.get();
    if (!current.pageMode && readyDocument(current) === open) run();
  };
  const openPanel = (name: 'flashcards' | 'glossary') => set((current) => ({ panels: withPanels(current.panels, [name], true) }));
  return (
    <Suspense fallback={<div className="viewer-loading" role="status">正在準備書籍目錄</div>}>
      <ChapterDesk
        documentState={open}
        sections={runs.sections}
        outlineTitles={runs.outlineTitles}
        bookMap={runs.bookMap}
        glossaryTerms={state.book.glossary}
        outlineStatus={state.outlineStatus === 'ready' ? 'ready' : 'loading'}
        pageIndex={state.pageIndex}
        pageCount={open.handle.document.numPages}
        notes={runs.notes}
        translatedChapterIds={runs.translatedIds}
        savedChapters={runs.chapters}
        pageUsage={usage}
        autoNotes={state.authorization === 'authorized'}
        translationNeedsSignIn={needsSignIn}
        userOverrides={state.book.overrides}
        onEditTranslation={(target) =>
          set((current) => ({
            translationEdit: { target, revision: translationOverrideState(current.book.overrides, open.documentHash, target).revision },
            panels: withPanels(current.panels, ['correction'], true),
          }))
        }
        translationLanguage={loadStoredSettings().targetLanguage}
        query={state.chapterQuery}
        onQueryChange={(chapterQuery) => set({ chapterQuery })}
        chapterSheetOpen={state.panels.chapterSheet}
        onChapterSheetOpenChange={(value) => set((current) => ({ panels: withPanels(current.panels, ['chapterSheet'], value) }))}
        sectionSheetOpen={state.panels.sectionSheet}
        onSectionSheetOpenChange={(value) => set((current) => ({ panels: withPanels(current.panels, ['sectionSheet'], value) }))}
        resumeOffset={state.resumeOffset}
        onVisiblePosition={(page, offset) =>
          whileShown(() =>
            set((current) => ({ visiblePosition: { documentId: open.documentId, navigationPage: current.pageIndex, pageIndex: page, offset } })),
          )
        }
        onPageChange={(page) => whileShown(() => set({ resumeOffset: 0, pageIndex: page }))}
        onOpenChapter={(section) => opener.openSection(section)}
        reviewRequest={state.reviewRequest}
        study={study.study}
        studyLoading={study.loading}
        studyError={study.error}
        studyErrorCode={study.errorCode}
        onRetryStudy={study.retry}
        onEnsureStudy={study.ensure}
        onOpenFlashcards={() => openPanel('flashcards')}
        onOpenStudyNotes={() => set((current) => ({ capture: { source: undefined, mode: 'note' }, panels: withPanels(current.panels, ['studyCapture'], true) }))}
        onAddFlashcard={(card) => actions.saveFlashcards([...state.book.cards, card])}
        dueFlashcardCount={state.book.cards.filter((card) => isCardDue(card)).length}
        savedFlashcardCount={state.book.cards.length}
        studyNoteCount={state.book.notes.length}
        onLoadQuizProgress={actions.loadQuizProgress}
        onSaveQuizProgress={actions.saveQuizProgress}
        onOpenSource={(page) => set({ pageIndex: page, resumeOffset: 0, zoom: 1, view: 'page', pageMode: true })}
        onOpenReadableSource={(page) => set({ sourceReading: true, pageIndex: page, resumeOffset: 0, zoom: 1, view: 'reflow', pageMode: true })}
        onCaptureExcerpt={(page, text, blockId) => void actions.captureExcerpt(page, text, blockId, 'note')}
        onCreateCard={(page, text, blockId) => void actions.captureExcerpt(page, text, blockId, 'card')}
        onExplainExcerpt={(page, text) => {
          const anchor = actions.textAnchor(page, text);
          if (anchor) void assistant.selectionAction('explain', anchor);
        }}
        onOpenGlossary={() => openPanel('glossary')}
        onOpenAuth={shell.openSignInToTranslate}
        onToggleAutoNotes={() => set((current) => ({ authorization: current.authorization === 'authorized' ? 'not-authorized' : 'authorized' }))}
        arrival={arrival}
      />
    </Suspense>
  );
}
