// The shell's plain parts, made once for the life of the shell component: its state, the guard, the
// position writer with the one record queue, the scope-block cache, opening a book, the book's
// actions and the reading assistant. The component renders the state and calls these.
import { createAgentClient } from '../../api';
import type { PdfOpening, ReadingPlace } from './bookOpener';
import {
  currentReaderStore,
  DocumentWriteQueue,
  restoreReadingPosition,
  resetReaderStore,
  type ContentBlock,
  type DocumentSection,
} from '../../store';
import { clearPageBlockCache } from '../../translation';
import { filterPlausibleGlossaryTerms } from '../../translation';
import { chapterTargetForPage } from '../../translation';
import { findReadingSections } from '../../pdf';
import { createAssistant } from './assistant/assistantController';
import type { ScopeRange } from '../../study';
import { recordFunnelEvent, type FunnelEvent } from '../funnelJournal';
import { fetchSampleBook, SAMPLE_BOOK_CONTENT_HASH } from '../sampleBook/sampleBook';
import { loadStoredSettings } from '../readerSettings';
import { createBookActions } from './bookActions';
import { BookGeneration } from './bookGuard';
import { createOverviewRunner } from './bookOverview';
import { createBookOpener } from './bookOpener';
import { ReadingPositionWriter } from './readingPositionWriter';
import { ScopeBlockCache } from './scopeBlockCache';
import {
  createShellStore,
  emptyBookData,
  readyDocument,
  withPanels,
  type ReadyDocument,
  type ShellState,
} from './shellState';

export interface ShellHost {
  /** Reloads the bookshelf of the current account. */
  reloadShelf(): void;
  /** Whether the sample is among the shelf's recent books. */
  sampleOnShelf(): boolean;
  openFilePicker(): void;
  clearFileInput(): void;
  successHaptic(): void;
  nextFrame(run: () => void): void;
  focusComposer(): void;
}

async function loadPdfOpening(): Promise<PdfOpening> {
  return (await import('./pdfOpening')).pdfOpening();
}

async function readParagraphs(document: ReadyDocument, first: number, last: number): Promise<ContentBlock[]> {
  return (await import('./pdfOpening')).readParagraphs(document, first, last);
}

/**
 * The deepest section holding the page (ties: the later start) and the chapter holding it; the
 * section the reader opened decides while it holds the page.
 */
export function sectionsAt(
  sections: readonly DocumentSection[],
  page: number,
  openedSectionId?: string,
): { section?: DocumentSection; chapter?: DocumentSection } {
  return findReadingSections(sections, page, openedSectionId);
}

/** How long an account change waits for the old account's reading position before closing its store. */
export const ACCOUNT_FLUSH_LIMIT_MS = 2_000;

/** Settles when `work` settles or after `limit` milliseconds, whichever comes first. */
function settledWithin(work: Promise<unknown>, limit: number): Promise<void> {
  return new Promise((done) => {
    const timer = setTimeout(done, limit);
    const finish = () => {
      clearTimeout(timer);
      done();
    };
    work.then(finish, finish);
  });
}

const asRange = (section: DocumentSection | undefined): ScopeRange | undefined => section;

/** What an account change did: nothing (the same account), a return to the shelf, or the same book opened again. */
export type AccountChange = 'unchanged' | 'shelf' | 'book';

/**
 * The place the reader is at, as a sign-in asked for from the book takes it back: in chapter
 * reading the page and the section the chapter was opened at, in page-by-page reading the page shown.
 */
export function readingPlaceOf(state: ShellState): ReadingPlace {
  const place: ReadingPlace = {
    pageIndex: state.pageIndex,
    offset: state.pageMode ? 0 : state.resumeOffset,
    mode: state.pageMode ? 'page' : 'chapter',
    view: state.view,
  };
  return state.openedSectionId === undefined ? place : { ...place, sectionId: state.openedSectionId };
}

export function createShell(host: ShellHost) {
  const shell = createShellStore();
  const generation = new BookGeneration<ReadyDocument>();
  const queue = new DocumentWriteQueue();
  const blocks = new ScopeBlockCache();
  let userId: string | null = null;
  /** The book's sections as the shell chose them (outline, printed contents or detected). */
  let sections: readonly DocumentSection[] = [];
  /** The book and place from which the reader opened the sign-in to have it translated. */
  let signInReturn: { documentHash: string; place: ReadingPlace } | undefined;

  const store = () => currentReaderStore();
  const openDocument = () => readyDocument(shell.get());
  const recordMilestone = (event: FunnelEvent) => recordFunnelEvent(userId, event);

  const positionWriter = new ReadingPositionWriter({ queue, store, cover: () => shell.get().coverDataUrl });

  const actions = createBookActions({
    shell,
    generation,
    openDocument,
    userId: () => userId,
    store,
    blocks,
    readParagraphs,
    recordMilestone,
    successHaptic: host.successHaptic,
  });

  const assistant = createAssistant({
    shell,
    documentId: () => openDocument()?.documentId,
    noteGeneration: () => {
      const holds = generation.noted();
      const noted = userId;
      return () => holds() && userId === noted;
    },
    store,
    readPages: (first, last) => actions.rangeBlocks(first, last),
    createClient: createAgentClient,
    settings: () => loadStoredSettings(),
    rangesAt: (page) => {
      const found = sectionsAt(sections, page, shell.get().openedSectionId);
      return { section: asRange(found.section), chapter: asRange(found.chapter) };
    },
    readingPage: () => {
      const state = shell.get();
      return !state.pageMode && state.visiblePosition?.navigationPage === state.pageIndex ? state.visiblePosition.pageIndex : state.pageIndex;
    },
    nextFrame: host.nextFrame,
    focusComposer: host.focusComposer,
  });

  const overview = createOverviewRunner({
    shell,
    generation,
    openDocument,
    store,
    sections: () => sections,
    settings: () => loadStoredSettings(),
    signedIn: () => userId !== null,
  });

  const opener = createBookOpener({
    shell,
    userId: () => userId,
    store,
    loadPdf: loadPdfOpening,
    restorePosition: restoreReadingPosition,
    writeQueue: queue,
    flushPosition: () => positionWriter.flush(),
    resetAssistant: () => {
      assistant.reset();
      blocks.clear();
    },
    clearPageCaches: clearPageBlockCache,
    reloadShelf: host.reloadShelf,
    openFilePicker: host.openFilePicker,
    clearFileInput: host.clearFileInput,
    fetchSample: () => fetchSampleBook(),
    sampleHash: SAMPLE_BOOK_CONTENT_HASH,
    sampleOnShelf: host.sampleOnShelf,
    recordMilestone,
    showPassage: actions.showPassage,
  });

  /** Runs on every render: the generation follows the open book and the account. */
  function observe(state: ShellState): number {
    return generation.observe(readyDocument(state), userId);
  }

  /**
   * Loads what the open book brings from its store; run whenever the open book's id or the account
   * changes. Closes the per-book panels and forgets a running overview or concept map first.
   */
  async function loadBookData(): Promise<void> {
    const holds = generation.noted();
    assistant.closeConceptMap();
    overview.abortOverview();
    shell.set((state) => ({
      book: emptyBookData,
      markedAnchor: undefined,
      sourceStatus: undefined,
      glossaryMessage: undefined,
      reviewRequest: 0,
      chapterQuery: '',
      panels: withPanels(state.panels, ['correction', 'glossary', 'termEditor', 'toolsGuide', 'overview', 'notesReview', 'readAloud'], false),
    }));
    const open = openDocument();
    if (!open) return;
    const bookStore = await store();
    if (!bookStore || !holds()) return;
    const id = open.documentId;
    const [glossary, profile, deck, notes, overrides] = await Promise.all([
      bookStore.getGlossary(id).catch(() => undefined),
      bookStore.getBookProfile(id).catch(() => undefined),
      bookStore.getFlashcards(id).catch(() => undefined),
      bookStore.listStudyNotes(id).catch(() => []),
      bookStore.listUserOverrides(id).catch(() => []),
    ]);
    if (!holds()) return;
    shell.set({
      book: {
        store: bookStore,
        glossary: glossary ? filterPlausibleGlossaryTerms(glossary.terms) : [],
        profile,
        cards: deck?.cards ?? [],
        notes,
        overrides,
      },
    });
  }

  /**
   * The sign-in the reader asks for from the open book to have it translated ("登入並開始翻譯",
   * "重新登入"): the account panel opens, and a sign-in to an account brings the reader back here.
   */
  function openSignInToTranslate(): void {
    const state = shell.get();
    const open = readyDocument(state);
    signInReturn = open ? { documentHash: open.documentHash, place: readingPlaceOf(state) } : undefined;
    shell.set((current) => ({ panels: withPanels(current.panels, ['account'], true) }));
  }

  /** The account panel closed: a sign-in made later from elsewhere does not come back to the book. */
  function forgetSignInReturn(): void {
    signInReturn = undefined;
  }

  /**
   * The account panel's session change: the same account again retries the chapter's failed pages
   * (the caller does that); another account leaves the book under the old account first and opens
   * the new account's store. A sign-in asked for from the open book then opens that book again
   * under the new account, where the reader was, with its translation started; any other change
   * returns to the shelf.
   */
  function changeAccount(nextUserId: string | null): AccountChange {
    if (nextUserId === userId) return 'unchanged';
    const asked = signInReturn;
    signInReturn = undefined;
    const resume = nextUserId !== null && asked && openDocument()?.documentHash === asked.documentHash ? asked.place : undefined;
    const reopened = opener.changeAccount((flushed) => {
      userId = nextUserId;
      // The old account's store stays open until its reading position is written, or the wait ends.
      resetReaderStore(settledWithin(flushed, ACCOUNT_FLUSH_LIMIT_MS));
    }, resume);
    shell.set((state) => ({ panels: withPanels(state.panels, ['shelfManager'], false) }));
    return reopened ? 'book' : 'shelf';
  }

  function setUserId(next: string | null): void {
    userId = next;
  }

  function setSections(next: readonly DocumentSection[]): void {
    sections = next;
  }

  function chapterTarget(state: ShellState) {
    const open = readyDocument(state);
    return open ? chapterTargetForPage(sections, state.pageIndex, open.handle.document.numPages, state.openedSectionId) : undefined;
  }

  function dispose(): void {
    assistant.abortTask();
    assistant.closeConceptMap();
    overview.abortOverview();
    positionWriter.dispose();
    opener.dispose();
  }

  return {
    shell,
    generation,
    queue,
    blocks,
    positionWriter,
    actions,
    assistant,
    overview,
    opener,
    observe,
    loadBookData,
    openSignInToTranslate,
    forgetSignInReturn,
    changeAccount,
    setUserId,
    userId: () => userId,
    setSections,
    chapterTarget,
    dispose,
  };
}

export type Shell = ReturnType<typeof createShell>;
