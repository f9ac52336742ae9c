// What the shell does for the open book on behalf of its views and sheets: captures, saves under
// the book-and-account guard with their exact failures, and the way from any saved passage back to
// its source page with a message that says how exactly it could be located.
import type { StudyChapter } from '../../study';
import { cardSourceExcerpt, mergeStudyFlashcardsSerialized, saveFlashcardsSerialized } from '../../study';
import {
  createAnchor,
  hashText,
  randomId,
  sourceAnchorForBlock,
  type ContentBlock,
  type EvidenceReference,
  type Flashcard,
  type GlossaryTerm,
  type ChapterQuizProgress,
  type SelectedQuote,
  type SourceAnchor,
  type StudyFlashcard,
  type UserOverride,
} from '../../store';
import { passageOverrideRecord, termOverrideRecord, type TranslationOverrideTarget } from '../../translation';
import type { FunnelEvent } from '../funnelJournal';
import { beginBookWrite, BookGuardError, bookOrAccountChanged, type BookGeneration, type GuardContext } from './bookGuard';
import { readyDocument, withPanels, type CaptureSource, type PassageTarget, type ReadyDocument, type ShellStore } from './shellState';
import type { FoundBlock, ScopeBlockCache } from './scopeBlockCache';

export const sourceStatusMessages = {
  otherVersion: '來源文件版本不同，無法精確定位。請核對引文與原頁。',
  marked: '已標出保存時的原文位置。',
  pageOnly: '這筆舊紀錄只保留頁碼，請在原頁核對引文。',
  evidenceUnmarked: '已開啟引用所在的原頁，但無法標示確切位置，請對照引文。',
  passageUnmatched: '已開啟原頁，請對照引文確認位置。',
} as const;
export const termSourceMissingMessage = '尚未取得這個術語的原文位置；請開啟出現此術語的章節後再核對。';

/** A reader's selection over the reading views, as the selection toolbar hands it on. */
export interface NoteSelection {
  text: string;
  kind: SelectedQuote['kind'];
  sources: { pageIndex: number; excerpt: string; blockId?: string }[];
}

export interface BookActionsDeps extends GuardContext<ReadyDocument> {
  shell: ShellStore;
  generation: BookGeneration<ReadyDocument>;
  blocks: ScopeBlockCache;
  /** The paragraph blocks of pages first..last of the open book. */
  readParagraphs(document: ReadyDocument, first: number, last: number): Promise<ContentBlock[]>;
  recordMilestone(event: FunnelEvent): void;
  /** A short success vibration where the platform and the settings allow it. */
  successHaptic(): void;
  now?: () => string;
}

/** What the reader is told once a note is saved, as the local sources tell it. */
export const noteSavedNotices = {
  anchored: '筆記已保存，原文定位也已保留。',
  plain: '筆記已儲存。',
} as const;

export function createBookActions(deps: BookActionsDeps) {
  const { shell } = deps;
  const now = deps.now ?? (() => new Date().toISOString());
  let captureCounter = 0;

  function pageBlocks(page: number): Promise<ContentBlock[]> {
    const open = readyDocument(shell.get());
    if (!open) return Promise.resolve([]);
    return deps.blocks.read(open.documentHash, page, page, () => deps.readParagraphs(open, page, page));
  }

  function rangeBlocks(first: number, last: number): Promise<ContentBlock[]> {
    const open = readyDocument(shell.get());
    if (!open) return Promise.resolve([]);
    return deps.blocks.read(open.documentHash, first, last, () => deps.readParagraphs(open, first, last));
  }

  async function anchorOfBlock(page: number, blockId: string): Promise<SourceAnchor | undefined> {
    const open = readyDocument(shell.get());
    if (!open) return undefined;
    try {
      const blocks = await pageBlocks(page);
      const block = blocks.find((candidate) => candidate.blockId === blockId);
      return block && block.text.trim() ? sourceAnchorForBlock(open.documentHash, block, blocks) : undefined;
    } catch {
      return undefined;
    }
  }

  function openSourcePage(page: number, blockId?: string, anchor?: SourceAnchor): void {
    deps.recordMilestone('source_check');
    const open = readyDocument(shell.get());
    const matches = anchor !== undefined && open !== undefined && anchor.documentId === open.documentId && anchor.documentHash === open.documentHash;
    const sourceStatus = anchor === undefined ? sourceStatusMessages.pageOnly : matches ? sourceStatusMessages.marked : sourceStatusMessages.otherVersion;
    shell.set({
      markedAnchor: matches ? anchor : undefined,
      sourceStatus,
      pageIndex: page,
      resumeOffset: 0,
      zoom: 1,
      ...(blockId ? { activeBlock: { blockId, source: 'notes' as const } } : {}),
      sourceReading: true,
      view: 'page',
      pageMode: true,
    });
  }

  async function jumpToEvidence(evidence: Pick<EvidenceReference, 'blockId' | 'pageIndex'>): Promise<void> {
    const holds = deps.generation.noted();
    const anchor = await anchorOfBlock(evidence.pageIndex, evidence.blockId);
    if (!holds()) return;
    shell.set((state) => ({ panels: withPanels(state.panels, ['assistant'], false) }));
    openSourcePage(evidence.pageIndex, evidence.blockId, anchor);
    if (!anchor) shell.set({ sourceStatus: sourceStatusMessages.evidenceUnmarked });
  }

  async function jumpToTermSource(term: Pick<GlossaryTerm, 'sourceBlockIds'>): Promise<void> {
    if (term.sourceBlockIds.length === 0) return;
    const holds = deps.generation.noted();
    const wanted = new Set(term.sourceBlockIds);
    const found = (await deps.blocks.find(wanted)) ?? (await rereadBlock(wanted));
    if (!holds()) return;
    const open = readyDocument(shell.get());
    if (!found || !open) {
      shell.set({ glossaryMessage: termSourceMissingMessage });
      return;
    }
    shell.set((state) => ({ panels: withPanels(state.panels, ['glossary'], false) }));
    openSourcePage(found.block.pageIndex, found.block.blockId, sourceAnchorForBlock(open.documentHash, found.block, found.blocks));
  }

  /** A wanted block whose page was read once but is no longer kept: its page is read again. */
  async function rereadBlock(wanted: ReadonlySet<string>): Promise<FoundBlock | undefined> {
    const page = deps.blocks.pageOf(wanted);
    if (page === undefined) return undefined;
    const blocks = await pageBlocks(page).catch((): ContentBlock[] => []);
    const block = blocks.find((candidate) => wanted.has(candidate.blockId));
    return block ? { block, blocks } : undefined;
  }

  /** The workspace's passage on its source page: marked when its block is found by id and text. */
  async function showPassage(target: PassageTarget): Promise<void> {
    const holds = deps.generation.noted();
    try {
      const blocks = await pageBlocks(target.pageIndex);
      if (!holds()) return;
      const block = blocks.find((candidate) => candidate.blockId === target.blockId && candidate.text === target.excerpt);
      const open = readyDocument(shell.get());
      shell.set({ pendingPassage: undefined });
      const anchor = block && open ? sourceAnchorForBlock(open.documentHash, block, blocks) : undefined;
      openSourcePage(target.pageIndex, block?.blockId, anchor);
      if (!block) shell.set({ sourceStatus: sourceStatusMessages.passageUnmatched });
    } catch {
      if (!holds()) return;
      shell.set({ pendingPassage: undefined });
      openSourcePage(target.pageIndex);
    }
  }

  async function captureExcerpt(
    page: number,
    excerpt: string,
    blockId?: string,
    mode: 'note' | 'card' = 'note',
    selectedQuote?: SelectedQuote,
  ): Promise<void> {
    const counter = ++captureCounter;
    const holds = deps.generation.noted();
    const sourceAnchor = blockId ? await anchorOfBlock(page, blockId) : undefined;
    if (counter !== captureCounter || !holds()) return;
    const source: CaptureSource = {
      pageIndex: page,
      excerpt,
      ...(blockId ? { blockId } : {}),
      ...(sourceAnchor ? { sourceAnchor } : {}),
      ...(selectedQuote ? { selectedQuote } : {}),
    };
    shell.set((state) => ({ capture: { source, mode }, panels: withPanels(state.panels, ['studyCapture'], true) }));
  }

  /**
   * The selection toolbar's note: one source is captured with its block; several become one excerpt
   * of their pages, without a block, quoting the selection.
   */
  function captureSelection(selection: NoteSelection): Promise<void> | void {
    const [first] = selection.sources;
    if (!first) return;
    if (selection.sources.length === 1) return captureExcerpt(first.pageIndex, first.excerpt, first.blockId, 'note');
    const excerpt = selection.sources.map((source) => `第 ${source.pageIndex + 1} 頁：\n${source.excerpt}`).join('\n\n');
    return captureExcerpt(first.pageIndex, excerpt, undefined, 'note', { text: selection.text, kind: selection.kind });
  }

  /** The anchor of an explain that the chapter desk asks for with a page and a text only. */
  function textAnchor(page: number, text: string): SourceAnchor | undefined {
    const open = readyDocument(shell.get());
    if (!open) return undefined;
    return createAnchor({
      documentId: open.documentId,
      documentHash: open.documentHash,
      pageIndex: page,
      selectedText: text,
      contextHash: hashText(`${page}:${text}`),
      rects: [{ x: 0, y: 0, width: 0.01, height: 0.01 }],
    });
  }

  async function saveNote(source: CaptureSource, body: string): Promise<void> {
    const write = await beginBookWrite(deps);
    const at = now();
    const note = await write.store.putStudyNote({
      noteId: randomId(),
      documentId: write.document.documentId,
      pageIndex: source.pageIndex,
      ...(source.blockId ? { blockId: source.blockId } : {}),
      ...(source.sourceAnchor ? { sourceAnchor: source.sourceAnchor } : {}),
      ...(source.selectedQuote ? { selectedQuote: source.selectedQuote } : {}),
      sourceExcerpt: source.excerpt,
      body,
      createdAt: at,
      updatedAt: at,
    });
    write.check();
    shell.set((state) => ({
      book: { ...state.book, notes: [note, ...state.book.notes] },
      notice: note.sourceAnchor ? noteSavedNotices.anchored : noteSavedNotices.plain,
    }));
    deps.successHaptic();
  }

  async function saveCard(source: CaptureSource, front: string, back: string): Promise<void> {
    const write = await beginBookWrite(deps).catch((error: unknown) => {
      if (error instanceof BookGuardError && error.code === 'storage-unavailable') {
        throw new BookGuardError('storage-unavailable', 'Local storage unavailable or book changed');
      }
      throw error;
    });
    const at = now();
    const card: Flashcard = {
      cardId: randomId(),
      documentId: write.document.documentId,
      pageIndex: source.pageIndex,
      front,
      back,
      sourceExcerpt: cardSourceExcerpt(source.excerpt),
      ...(source.sourceAnchor ? { sourceAnchor: source.sourceAnchor } : {}),
      evidenceBlockIds: source.blockId ? [source.blockId] : [],
      tags: [],
      repetitions: 0,
      intervalDays: 0,
      easeFactor: 2.5,
      createdAt: at,
      updatedAt: at,
    };
    const cards = await saveFlashcardsSerialized(write.store, write.document.documentId, [], [card], write.check);
    if (!write.holds()) return;
    shell.set((state) => ({ book: { ...state.book, cards } }));
    deps.successHaptic();
  }

  async function saveFlashcards(next: Flashcard[]): Promise<void> {
    const write = await beginBookWrite(deps);
    const known = shell.get().book.cards;
    const cards = await saveFlashcardsSerialized(write.store, write.document.documentId, known, next, write.check);
    if (write.holds()) shell.set((state) => ({ book: { ...state.book, cards } }));
  }

  /** The chapter study's cards added to the deck as stored at the save's turn. */
  async function mergeStudyCards(chapter: StudyChapter, studyCards: readonly StudyFlashcard[]): Promise<void> {
    const write = await beginBookWrite(deps);
    const cards = await mergeStudyFlashcardsSerialized(write.store, write.document.documentId, chapter, studyCards, write.check);
    if (write.holds()) shell.set((state) => ({ book: { ...state.book, cards } }));
  }

  /** The stored progress of the open book's quiz; a read that outlives its book or account fails. */
  async function loadQuizProgress(key: string): Promise<ChapterQuizProgress | undefined> {
    const holds = deps.generation.noted();
    const noted = deps.userId();
    const store = await deps.store();
    const progress = (await store?.getQuizProgress(key))?.progress;
    if (!holds() || deps.userId() !== noted) throw bookOrAccountChanged();
    return progress;
  }

  async function saveQuizProgress(key: string, progress: ChapterQuizProgress): Promise<void> {
    const write = await beginBookWrite(deps);
    await write.store.putQuizProgress({ key, progress, updatedAt: now() });
  }

  function replaceOverride(removed: UserOverride | undefined, added: UserOverride | undefined): void {
    shell.set((state) => ({
      book: {
        ...state.book,
        overrides: [
          ...(added ? [added] : []),
          ...state.book.overrides.filter((override) => override.overrideId !== removed?.overrideId && override.overrideId !== added?.overrideId),
        ],
      },
    }));
  }

  /**
   * Stores the reader's correction (or removes it to return to the model's text) under the
   * book-and-account guard; the open book shows it only while the noted book and account hold.
   */
  async function saveCorrection(
    current: UserOverride | undefined,
    returnToModel: boolean,
    record: (document: ReadyDocument) => UserOverride,
  ): Promise<void> {
    const write = await beginBookWrite(deps);
    if (returnToModel) {
      if (current) await write.store.deleteUserOverride(current.overrideId);
      if (write.holds()) replaceOverride(current, undefined);
      return;
    }
    const saved = await write.store.putUserOverride(record(write.document));
    if (write.holds()) replaceOverride(current, saved);
  }

  function saveTranslationCorrection(target: TranslationOverrideTarget, current: UserOverride | undefined, value: string, returnToModel: boolean): Promise<void> {
    return saveCorrection(current, returnToModel, (open) =>
      passageOverrideRecord({ documentId: open.documentId, documentHash: open.documentHash, target, revision: current, value, now: now() }),
    );
  }

  function saveGlossaryCorrection(term: GlossaryTerm, current: UserOverride | undefined, value: string, returnToModel: boolean): Promise<void> {
    return saveCorrection(current, returnToModel, (open) => termOverrideRecord({ term, documentHash: open.documentHash, revision: current, value, now: now() }));
  }

  return {
    pageBlocks,
    rangeBlocks,
    openSourcePage,
    jumpToEvidence,
    jumpToTermSource,
    showPassage,
    captureExcerpt,
    captureSelection,
    textAnchor,
    saveNote,
    saveCard,
    saveFlashcards,
    mergeStudyCards,
    loadQuizProgress,
    saveQuizProgress,
    saveTranslationCorrection,
    saveGlossaryCorrection,
  };
}

export type BookActions = ReturnType<typeof createBookActions>;
