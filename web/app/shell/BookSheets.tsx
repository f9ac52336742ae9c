// The sheets of the open book, each shown while its flag is set: the reading assistant, the concept
// map, the study capture, the notes review and the flashcards.
import { lazy, Suspense, type RefObject } from 'react';
import { FlashcardReviewDialog } from '../../study';
import { NoteReviewSheet } from '../../study';
import { StudyCaptureSheet } from '../../study';
import type { ChapterStudyView } from '../../study';
import type { StudyNote, TranslatedChapter } from '../../store';
import { AssistantSheet } from './assistant/AssistantSheet';
import { ConceptMapSheet } from './assistant/ConceptMapSheet';
import { conceptMapTitle } from './assistant/conceptMapTitle';
import { scopeMenuEntries } from './assistant/scopeMenu';
import type { ChapterNotes } from '../../translation';
import { sectionsAt, type Shell } from './createShell';
import { readyDocument, withPanels, type ShellState, type PanelName } from './shellState';
import { ReadAloudSheet } from '../../reader';
import { GlossaryPanel, GlossaryTermEditSheet, isResumableBookProfile, TranslationEditSheet } from '../../translation';

const BookOverviewSheet = lazy(() => import('../../translation/overview/BookOverviewSheet'));
import { ReaderSheet } from '../sheets';
import { loadStoredSettings } from '../readerSettings';
import { readAloudParagraphs, speechLanguage } from './readAloudParagraphs';
import type { DocumentSection } from '../../store';

export interface BookSheetsProps {
  shell: Shell;
  state: ShellState;
  sections: readonly DocumentSection[];
  notes: ChapterNotes;
  chapterRecord: TranslatedChapter | undefined;
  study: ChapterStudyView;
  /** Translated section titles by section id. */
  outlineTitles: Readonly<Record<string, string>> | undefined;
  composerRef: RefObject<HTMLTextAreaElement | null>;
}

export function BookSheets({ shell, state, sections, notes, chapterRecord, study, outlineTitles, composerRef }: BookSheetsProps) {
  const open = readyDocument(state);
  if (!open) return null;
  const set = shell.shell.set;
  const close = (name: PanelName) => set((current) => ({ panels: withPanels(current.panels, [name], false) }));
  const { actions, assistant } = shell;
  const scope = state.task?.scope ?? assistant.currentScope();
  const ranges = sectionsAt(sections, state.pageIndex, state.openedSectionId);
  const setActiveBlock = (block: { blockId: string; source: 'notes' | 'reader' }) => set({ activeBlock: block });
  const closeOverview = () => {
    shell.overview.abortOverview();
    close('overview');
  };
  // A sheet's sign-in closes the sheet first and opens the account panel on the next frame.
  const signInAfterClosing = (name: PanelName) => {
    close(name);
    requestAnimationFrame(shell.openSignInToTranslate);
  };
  const jumpToNote = (note: StudyNote) => actions.openSourcePage(note.pageIndex, note.blockId, note.sourceAnchor);
  return (
    <>
      {state.panels.assistant ? (
        <AssistantSheet
          task={state.task}
          bookOpen
          pdf={open.handle.document}
          documentId={open.documentId}
          pageNumber={state.pageIndex + 1}
          scope={scope}
          menuOpen={state.panels.scopeMenu}
          menuEntries={scopeMenuEntries(state.selection, state.task, ranges.section, ranges.chapter, state.outlineStatus)}
          composer={state.composer}
          composerRef={composerRef}
          notes={notes}
          autoNotes={state.authorization === 'authorized'}
          activeBlock={state.activeBlock}
          setActiveBlock={setActiveBlock}
          onClose={assistant.closeSheet}
          onScopeAction={(action) => void assistant.runScopeAction(action)}
          onJump={(evidence) => void actions.jumpToEvidence(evidence)}
          onToggleAutoNotes={() => set((current) => ({ authorization: current.authorization === 'authorized' ? 'not-authorized' : 'authorized' }))}
          onComposer={(composer) => set({ composer })}
          onAsk={(event) => void assistant.askQuestion(event)}
          onMenu={(value) => set((current) => ({ panels: withPanels(current.panels, ['scopeMenu'], value) }))}
          onChooseScope={assistant.chooseScope}
          onSignIn={() => {
            assistant.closeSheet();
            requestAnimationFrame(() => set((current) => ({ panels: withPanels(current.panels, ['account'], true) })));
          }}
        />
      ) : null}
      {state.panels.conceptMap ? (
        <ConceptMapSheet
          state={state.conceptMap}
          title={conceptMapTitle(state.conceptMap, outlineTitles)}
          onClose={assistant.closeConceptMap}
          onSignIn={() => {
            assistant.closeConceptMap();
            requestAnimationFrame(shell.openSignInToTranslate);
          }}
          onJump={(evidence) => {
            assistant.closeConceptMap();
            void actions.jumpToEvidence(evidence);
          }}
        />
      ) : null}
      {state.panels.studyCapture ? (
        <StudyCaptureSheet
          key={`${open.documentId}:${shell.userId() ?? 'anonymous'}`}
          source={state.capture.source}
          initialMode={state.capture.mode}
          notes={state.book.notes}
          documentId={open.documentId}
          store={state.book.store}
          onClose={() => close('studyCapture')}
          onSaveNote={actions.saveNote}
          onSaveCard={actions.saveCard}
          onJumpToNote={(note) => {
            jumpToNote(note);
            close('studyCapture');
          }}
          onOpenNoteReview={() => set((current) => ({ panels: withPanels(withPanels(current.panels, ['studyCapture'], false), ['notesReview'], true) }))}
        />
      ) : null}
      {state.panels.notesReview ? (
        <NoteReviewSheet
          key={`${open.documentId}:${shell.userId() ?? 'anonymous'}`}
          documentId={open.documentId}
          notes={state.book.notes}
          cards={state.book.cards}
          onSave={actions.saveFlashcards}
          onJumpToNote={(note) => {
            close('notesReview');
            jumpToNote(note);
          }}
          onClose={() => close('notesReview')}
        />
      ) : null}
      {state.panels.glossary ? (
        <ReaderSheet title="術語對照" eyebrow="這本書的譯名" onClose={() => set((current) => ({ glossaryMessage: undefined, panels: withPanels(current.panels, ['glossary'], false) }))}>
          {state.glossaryMessage ? <p role="status">{state.glossaryMessage}</p> : null}
          {state.book.glossary.length === 0 ? (
            <p>讀過的章節有術語時，會整理在這裡。你可以修改譯名或保留英文，後續翻譯會參考你的選擇。</p>
          ) : (
            <GlossaryPanel
              terms={state.book.glossary}
              overrides={state.book.overrides}
              documentHash={open.documentHash}
              onSelectTerm={(term) => void actions.jumpToTermSource(term)}
              onEditTerm={(term, revision) =>
                set((current) => ({ termEdit: { term, revision }, panels: withPanels(withPanels(current.panels, ['glossary'], false), ['termEditor'], true) }))
              }
            />
          )}
        </ReaderSheet>
      ) : null}
      {state.panels.termEditor && state.termEdit ? (
        <GlossaryTermEditSheet
          key={state.termEdit.term.termId}
          term={state.termEdit.term}
          revision={state.termEdit.revision}
          onSave={(value) => actions.saveGlossaryCorrection(state.termEdit!.term, state.termEdit!.revision, value, false)}
          onRestore={() => actions.saveGlossaryCorrection(state.termEdit!.term, state.termEdit!.revision, '', true)}
          onClose={() => close('termEditor')}
        />
      ) : null}
      {state.panels.correction && state.translationEdit ? (
        <TranslationEditSheet
          target={state.translationEdit.target}
          revision={state.translationEdit.revision}
          onSave={(value) => actions.saveTranslationCorrection(state.translationEdit!.target, state.translationEdit!.revision, value, false)}
          onRestore={() => actions.saveTranslationCorrection(state.translationEdit!.target, state.translationEdit!.revision, '', true)}
          onClose={() => close('correction')}
        />
      ) : null}
      {state.panels.overview ? (
        <Suspense fallback={null}>
          <BookOverviewSheet
            profile={
              isResumableBookProfile(state.book.profile, {
                documentId: open.documentId,
                documentHash: open.documentHash,
                pageCount: open.handle.document.numPages,
                targetLanguage: loadStoredSettings().targetLanguage,
              })
                ? state.book.profile
                : undefined
            }
            pageCount={open.handle.document.numPages}
            outlineTitles={outlineTitles}
            onGenerate={shell.overview.generateOverview}
            onJumpToSource={(reference) => {
              closeOverview();
              void actions.jumpToEvidence(reference);
            }}
            onOpenPage={(page) => {
              closeOverview();
              set({ pageIndex: page, resumeOffset: 0, zoom: 1, view: 'page', pageMode: true });
            }}
            onOpenChapter={(chapter) => {
              closeOverview();
              set({ arrivalCard: false });
              if (chapter.sectionId === undefined) shell.opener.openChapter(chapter.pageStart);
              else shell.opener.openSection({ sectionId: chapter.sectionId, pageStart: chapter.pageStart });
            }}
            onClose={closeOverview}
            onSignIn={() => {
              closeOverview();
              requestAnimationFrame(shell.openSignInToTranslate);
            }}
          />
        </Suspense>
      ) : null}
      {state.panels.readAloud ? (
        <ReadAloudPanel shell={shell} state={state} notes={notes} onClose={() => close('readAloud')} />
      ) : null}
      {state.panels.flashcards ? (
        <FlashcardReviewDialog
          documentId={open.documentId}
          cards={state.book.cards}
          onSave={actions.saveFlashcards}
          onMergeStudyCards={actions.mergeStudyCards}
          onClose={() => close('flashcards')}
          onJump={(page, blockId, anchor) => {
            actions.openSourcePage(page, blockId, anchor);
            close('flashcards');
          }}
          chapter={chapterRecord}
          studyCards={study.study?.flashcards}
          studyLoading={study.loading}
          studyError={study.error}
          studyErrorCode={study.errorCode}
          onRetryStudy={study.retry}
          onSignIn={() => signInAfterClosing('flashcards')}
        />
      ) : null}
    </>
  );
}

function ReadAloudPanel({ shell, state, notes, onClose }: { shell: Shell; state: ShellState; notes: ChapterNotes; onClose(): void }) {
  const open = readyDocument(state)!;
  const { targetLanguage } = loadStoredSettings();
  const paragraphs = readAloudParagraphs(notes.pages, state.book.overrides, open.documentHash, targetLanguage);
  return (
    <ReadAloudSheet
      paragraphs={paragraphs}
      language={speechLanguage(targetLanguage)}
      onClose={onClose}
      onJumpToParagraph={(id) => {
        const evidence = paragraphs.find((paragraph) => paragraph.id === id)?.evidence;
        if (evidence) void shell.actions.jumpToEvidence(evidence);
      }}
    />
  );
}
