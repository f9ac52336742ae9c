import type { AgentApiClient } from '../../api';
import { recordFunnelEvent } from '../../app';
import type { ReaderStore } from '../../store';
import type { DownloadOutcome } from '../../study';
import { readNotesBackupFile } from '../backup/notesBackupFile';
import type * as ArchiveModule from '../backup/readableNotesArchive';
import { createCapturedArticleDocument } from '../importers/capturedArticle';
import { createArticleDocument } from '../importers/articleDocument';
import { readSubtitleFile } from '../importers/subtitleDocument';
import { sourceFileKind } from '../importers/sourceFileKind';
import { NoteEditor } from '../notes/noteEditor';
import type { ReadableNote } from '../notes/noteRecords';
import type * as PdfModule from '../pdfSources/pdfResearchSources';
import { pageLimitMessage, passageTargetKey, pdfPageLimit, pdfSourceId, type PdfPassageTarget } from '../pdfSources/pdfResearchTypes';
import type { ConceptRelationStore } from '../research/conceptRelationStore';
import type { ConceptRelation } from '../research/conceptRelations';
import { readableResearchSource, type ResearchSource } from '../research/sourceComparison';
import { locatorKey, readableBlocks, type ReadableBlock, type ReadableDocument, type ReadableLocator } from '../store/readableDocument';
import type { ReadableSourceRecord, ReadableSourceStore } from '../store/readableSourceStore';
import { blockIndexOf, windowSize, windowStartFor } from './readingWindow';

export const workspaceTexts = {
  storeMissing: '本機儲存尚未準備好。',
  relationsUnavailable: '概念連結儲存目前無法開啟，請關閉後再試。',
  storeUnavailable: '本機儲存目前無法開啟，請關閉後再試。',
  positionUnsaved: '閱讀位置尚未保存，請稍後再試。',
  timeout: '連線等候逾時，請稍後重試或直接貼上原文。',
  unfinished: '操作尚未完成，請重試。',
  importClosed: '文章連結匯入尚未開放，請改貼原文。',
  saved: '已保存在此裝置，可離線重開。',
  readdRefused: '重新加入原檔',
  relationsMissing: '概念連結儲存尚未準備好。',
  pdfStoreMissing: 'PDF 本機儲存尚未準備好。',
  tooFewSources: '選取的來源沒有足夠文字，請改選至少兩份可讀的來源。',
  unverifiable: '來源位置無法核對，請重新開啟。',
  backupCancelled: '已取消分享，筆記仍保存在此裝置。',
  backupShared: '系統分享已結束，請確認備份檔案已保存。',
  backupDownloaded: '已啟動下載，請確認備份檔案已保存。',
} as const;

/** The library's line about stored sources that can no longer be read. */
export const refusedSourcesMessage = (count: number) =>
  `有 ${count} 份本機文件已無法讀取，因此沒有列在這裡。重新加入同一份原檔或文章，就能再次閱讀。`;

/** One choice of the comparison picker. */
export interface PickerCandidate {
  id: string;
  title: string;
  /** The book's document id, for a PDF. */
  pdfDocumentId?: string;
  /** Why the choice cannot be loaded, when it never can. */
  refusal?: string;
  /** Processed pages, for a PDF. */
  pageCount?: number;
}

export interface PickerState {
  candidates: PickerCandidate[];
  ticked: string[];
}

export interface ComparisonState {
  sources: ResearchSource[];
  relations: ConceptRelation[];
  unverifiableCount: number;
}

export interface BackupConfirmation {
  text: string;
  fileName: string;
  notes: ReadableNote[];
}

export interface ScrollRequest {
  blockId: string;
  serial: number;
}

export interface WorkspaceState {
  busy: boolean;
  message: string;
  records: ReadableSourceRecord[];
  /** Stored sources the last listing refused (damaged or no longer valid). */
  refusedCount: number;
  document: ReadableDocument | null;
  windowStart: number;
  notes: ReadableNote[];
  addOpen: boolean;
  address: string;
  title: string;
  pasted: string;
  notesOpen: boolean;
  backup: BackupConfirmation | null;
  picker: PickerState | null;
  comparison: ComparisonState | null;
  readAloudOpen: boolean;
  readAloudLanguage: string;
  enlargedTable: ReadableBlock | null;
  scrollRequest: ScrollRequest | null;
}

export interface WorkspaceEnvironment {
  openReadableStore(accountId: string): Promise<ReadableSourceStore>;
  openRelationStore(accountId: string): Promise<ConceptRelationStore>;
  createAgentClient(): Promise<Partial<Pick<AgentApiClient, 'importArticle'>>>;
  currentReaderStore(): Promise<ReaderStore | undefined>;
  loadPdfModule(): Promise<Pick<typeof PdfModule, 'listPdfResearchCandidates' | 'loadPdfResearchSources'>>;
  loadArchiveModule(): Promise<typeof ArchiveModule>;
  readEpubFile(file: File): Promise<ReadableDocument>;
  saveExportFile(text: string, fileName: string): Promise<DownloadOutcome | 'native-share'>;
  recordMilestone(accountId: string, event: 'first_readable' | 'source_check'): void;
  nextFrame(run: () => void): void;
}

export interface WorkspaceOptions {
  accountId: string;
  environment: WorkspaceEnvironment;
  /** Opens a PDF passage in the shell; without it no PDF takes part in comparisons. */
  onOpenPdfSource?: (target: PdfPassageTarget, signal: AbortSignal) => Promise<void>;
}

const initialState: WorkspaceState = {
  busy: false,
  message: '',
  records: [],
  refusedCount: 0,
  document: null,
  windowStart: 0,
  notes: [],
  addOpen: false,
  address: '',
  title: '',
  pasted: '',
  notesOpen: false,
  backup: null,
  picker: null,
  comparison: null,
  readAloudOpen: false,
  readAloudLanguage: 'en-US',
  enlargedTable: null,
  scrollRequest: null,
};

/** The milestone journal of the shell, as the workspace records into it. */
export function recordWorkspaceMilestone(accountId: string, event: 'first_readable' | 'source_check'): void {
  recordFunnelEvent(accountId, event);
}

function failureMessage(error: unknown): string {
  if (error instanceof Error) return error.name === 'TimeoutError' ? workspaceTexts.timeout : error.message;
  return workspaceTexts.unfinished;
}

function isAbort(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'AbortError';
}

/**
 * The local sources workspace of one account: its two stores, the library, the open document
 * and its reading window, the add sheet, notes and their backup, and the comparison across
 * sources. The component renders `getState()` and sends intents here; every asynchronous step
 * is dropped when the generation changed meanwhile.
 */
export class WorkspaceController {
  readonly noteEditor: NoteEditor;
  private state: WorkspaceState = initialState;
  private readonly listeners = new Set<() => void>();
  private generationNumber = 0;
  private readableStore: ReadableSourceStore | null = null;
  /** The opening of this generation's readable store: null once it failed or the workspace moved on. */
  private readableOpening: Promise<ReadableSourceStore | null> = Promise.resolve(null);
  private relationStore: ConceptRelationStore | null = null;
  private importController: AbortController | null = null;
  private researchController: AbortController | null = null;
  private targets = new Map<string, PdfPassageTarget>();
  private scrollSerial = 0;
  /**
   * Set while the view goes to a block: until it has scrolled there (`scrollTop` unknown), and
   * then as long as the area stays where it put it, the observer's reports describe that scroll,
   * not the reader's, and are not saved.
   */
  private scrollHold: { serial: number; scrollTop?: number } | null = null;
  private readonly accountId: string;
  private readonly environment: WorkspaceEnvironment;
  private readonly onOpenPdfSource: WorkspaceOptions['onOpenPdfSource'];

  constructor(options: WorkspaceOptions) {
    this.accountId = options.accountId;
    this.environment = options.environment;
    this.onOpenPdfSource = options.onOpenPdfSource;
    this.noteEditor = new NoteEditor({
      store: () => this.readableStore,
      document: () => this.state.document,
      generation: () => this.generationNumber,
      runExclusive: (work) => this.runExclusive(work),
      setMessage: (message) => this.update({ message }),
      setNotes: (notes) => this.update({ notes }),
      goToBlock: (block) => this.goToBlock(block),
    });
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getState = (): WorkspaceState => this.state;

  generation(): number {
    return this.generationNumber;
  }

  // Start and end

  /** Opens the account's stores (closing any still open) and lists its sources. */
  start(): void {
    void this.end();
    const generation = ++this.generationNumber;
    this.targets = new Map();
    this.noteEditor.clearCache();
    this.noteEditor.close();
    this.update({ ...initialState, readAloudLanguage: this.state.readAloudLanguage });
    const current = () => generation === this.generationNumber;
    this.environment.openRelationStore(this.accountId).then(
      (store) => {
        if (current()) this.relationStore = store;
        else store.close();
      },
      () => {
        if (current()) this.update({ message: workspaceTexts.relationsUnavailable });
      },
    );
    const opening = this.environment.openReadableStore(this.accountId).then(
      async (store) => {
        if (!current()) {
          await store.close();
          return null;
        }
        this.readableStore = store;
        return store;
      },
      () => null,
    );
    this.readableOpening = opening;
    opening
      .then(async (store) => {
        if (!store) throw new Error(workspaceTexts.storeUnavailable);
        const { sources, refusedCount } = await store.listSources();
        if (current()) this.update({ records: sources, refusedCount });
      })
      .catch(() => {
        if (current()) this.update({ message: workspaceTexts.storeUnavailable });
      });
  }

  /**
   * The readable store, once its opening has settled: a reader who saves or opens a source while
   * the store is still opening (a fresh home makes its database first) waits for it instead of
   * being told it is missing; where it could not be opened, they are told so.
   */
  private async openedReadableStore(): Promise<ReadableSourceStore> {
    const store = await this.readableOpening;
    if (!store) throw new Error(workspaceTexts.storeUnavailable);
    return store;
  }

  /** Leaves: late answers are dropped, both stores close (pending writes finish first), work is cancelled. */
  async end(): Promise<void> {
    this.generationNumber += 1;
    const readable = this.readableStore;
    const relations = this.relationStore;
    this.readableStore = null;
    this.readableOpening = Promise.resolve(null);
    this.relationStore = null;
    this.importController?.abort();
    this.researchController?.abort();
    this.importController = null;
    this.researchController = null;
    relations?.close();
    await readable?.close();
  }

  // Exclusive operations

  /** Runs one operation at a time; failures become the message, cancellations are silent. */
  async runExclusive(work: (generation: number) => Promise<void>): Promise<void> {
    if (this.state.busy) return;
    const generation = this.generationNumber;
    this.update({ busy: true, message: '' });
    try {
      await work(generation);
    } catch (error) {
      if (!isAbort(error) && generation === this.generationNumber) this.update({ message: failureMessage(error) });
    } finally {
      if (generation === this.generationNumber) this.update({ busy: false });
    }
  }

  // Library and documents

  back(): 'closed-document' | 'leave' {
    if (!this.state.document) return 'leave';
    this.closeDocument();
    return 'closed-document';
  }

  closeDocument(): void {
    this.generationNumber += 1;
    this.scrollHold = null;
    this.noteEditor.close();
    this.update({
      busy: false,
      document: null,
      notesOpen: false,
      backup: null,
      readAloudOpen: false,
      enlargedTable: null,
      message: '',
    });
  }

  /**
   * Opens a library entry at the position stored for it now: the library's copy was read when the
   * library was listed and may hold an older one.
   */
  openRecord(record: ReadableSourceRecord): Promise<void> {
    return this.runExclusive(async (generation) => {
      const store = await this.openedReadableStore();
      const stored = (await store.getSource(record.documentId)) ?? record;
      if (generation !== this.generationNumber) return;
      await this.openDocument(stored.document, stored.lastLocator);
    });
  }

  /**
   * Opens a document at its start, or at the block of the locator on the next frame. Nothing the
   * view reports is saved until it has been scrolled to that block: the position restored is the
   * stored one, and only the reader's own scrolling moves it.
   */
  async openDocument(document: ReadableDocument, locator?: ReadableLocator): Promise<void> {
    const generation = this.generationNumber;
    const store = await this.openedReadableStore();
    if (generation !== this.generationNumber) return;
    const notes = await store.listNotes(document.id);
    if (generation !== this.generationNumber) return;
    this.environment.recordMilestone(this.accountId, 'first_readable');
    this.noteEditor.close();
    this.scrollHold = locator ? { serial: this.scrollSerial + 1 } : null;
    this.update({ document, windowStart: 0, notes, notesOpen: false, addOpen: false });
    if (!locator) return;
    const key = locatorKey(locator);
    this.environment.nextFrame(() => {
      if (this.state.document !== document || generation !== this.generationNumber) return;
      const block = readableBlocks(document).find((candidate) => locatorKey(candidate.locator) === key);
      if (block) this.goToBlock(block, { save: false });
      else this.scrollHold = null;
    });
  }

  /**
   * Moves the window to the block and asks the view to centre it; saves the block as the position
   * unless it is the one being restored.
   */
  goToBlock(block: ReadableBlock, { save = true }: { save?: boolean } = {}): void {
    const document = this.state.document;
    if (!document) return;
    const index = blockIndexOf(document, block.blockId);
    if (index < 0) return;
    this.scrollSerial += 1;
    this.scrollHold = { serial: this.scrollSerial };
    this.update({ windowStart: windowStartFor(index), scrollRequest: { blockId: block.blockId, serial: this.scrollSerial } });
    if (!save) return;
    // The write copies the whole stored record; it waits until the new window has been drawn.
    const generation = this.generationNumber;
    this.environment.nextFrame(() => {
      if (generation === this.generationNumber && this.state.document === document) this.savePosition(document, block);
    });
  }

  /** The view has carried out the scroll request `serial`, leaving its area at `scrollTop`. */
  scrolledTo(serial: number, scrollTop: number): void {
    if (this.scrollHold?.serial === serial) this.scrollHold = { serial, scrollTop };
  }

  goToIndex(index: number): void {
    const document = this.state.document;
    if (!document) return;
    const block = readableBlocks(document)[index];
    if (block) this.goToBlock(block);
  }

  previousWindow(): void {
    this.goToIndex(Math.max(0, this.state.windowStart - windowSize));
  }

  nextWindow(): void {
    this.goToIndex(this.state.windowStart + windowSize);
  }

  /**
   * The block the reader reached while scrolling, reported by the view's observer with the area's
   * scroll offset at the report.
   */
  blockSeen(blockId: string, generation: number, document: ReadableDocument, scrollTop: number): void {
    if (generation !== this.generationNumber || document !== this.state.document) return;
    const hold = this.scrollHold;
    if (hold) {
      if (hold.scrollTop === undefined || Math.abs(scrollTop - hold.scrollTop) < 1) return;
      this.scrollHold = null;
    }
    const block = readableBlocks(document).find((candidate) => candidate.blockId === blockId);
    if (block) this.savePosition(document, block);
  }

  private savePosition(document: ReadableDocument, block: ReadableBlock): void {
    const store = this.readableStore;
    if (!store) return;
    const generation = this.generationNumber;
    store.savePosition(document.id, document.hash, block.locator).catch(() => {
      if (generation === this.generationNumber) this.update({ message: workspaceTexts.positionUnsaved });
    });
  }

  // Adding sources

  openAddSheet(): void {
    this.update({ addOpen: true });
  }

  /** Closing the add sheet cancels an import in progress, silently. */
  closeAddSheet(): void {
    this.generationNumber += 1;
    this.importController?.abort();
    this.importController = null;
    this.update({ addOpen: false, busy: false });
  }

  setField(field: 'address' | 'title' | 'pasted', value: string): void {
    this.update({ [field]: value } as Partial<WorkspaceState>);
  }

  importAddress(): Promise<void> {
    return this.runExclusive(async (generation) => {
      this.importController?.abort();
      const controller = new AbortController();
      this.importController = controller;
      const client = await this.environment.createAgentClient();
      controller.signal.throwIfAborted();
      if (!client.importArticle) throw new Error(workspaceTexts.importClosed);
      const capture = await client.importArticle(this.state.address, { signal: controller.signal });
      controller.signal.throwIfAborted();
      const opened = await this.saveAndOpen(createCapturedArticleDocument(capture), generation);
      if (opened) this.update({ address: '' });
    });
  }

  savePasted(): Promise<void> {
    return this.runExclusive(async (generation) => {
      await this.saveAndOpen(createArticleDocument({ text: this.state.pasted, title: this.state.title }), generation);
    });
  }

  chooseFile(file: File): Promise<void> {
    return this.runExclusive(async (generation) => {
      if (sourceFileKind(file.name) === 'epub') {
        await this.saveAndOpen(await this.environment.readEpubFile(file), generation, file);
      } else {
        await this.saveAndOpen(await readSubtitleFile(file), generation);
      }
    });
  }

  /** Saves a new document (unless the workspace moved on meanwhile) and opens it at its start. */
  private async saveAndOpen(document: ReadableDocument, generation: number, originalBlob?: Blob): Promise<boolean> {
    const store = await this.openedReadableStore();
    if (generation !== this.generationNumber) return false;
    await store.putSource(document, originalBlob ? { originalBlob } : {});
    if (generation !== this.generationNumber) return false;
    const { sources, refusedCount } = await store.listSources();
    if (generation !== this.generationNumber) return false;
    this.update({ records: sources, refusedCount });
    await this.openDocument(document);
    if (generation !== this.generationNumber) return false;
    this.update({ pasted: '', title: '', message: workspaceTexts.saved });
    return true;
  }

  // Notes and their backup

  openNotes(): void {
    this.update({ notesOpen: true });
  }

  closeNotes(): void {
    this.update({ notesOpen: false });
  }

  setMessage(message: string): void {
    this.update({ message });
  }

  prepareBackup(): Promise<void> {
    return this.runExclusive(async (generation) => {
      const { document, notes } = this.state;
      if (!document || notes.length === 0) return;
      const archive = await this.environment.loadArchiveModule();
      const built = archive.createReadableNotesArchive(document, notes);
      if (generation !== this.generationNumber || this.state.document !== document) return;
      this.update({
        backup: { text: archive.readableNotesArchiveText(built), fileName: archive.readableNotesArchiveFileName(document), notes },
      });
    });
  }

  saveBackup(): Promise<void> {
    return this.runExclusive(async (generation) => {
      const { backup, document } = this.state;
      if (!backup) return;
      const outcome = await this.environment.saveExportFile(backup.text, backup.fileName);
      if (generation !== this.generationNumber || this.state.document !== document) return;
      const message =
        outcome === 'cancelled' ? workspaceTexts.backupCancelled : outcome === 'native-share' ? workspaceTexts.backupShared : workspaceTexts.backupDownloaded;
      this.update({ backup: null, message });
    });
  }

  closeBackup(): void {
    this.update({ backup: null });
  }

  restoreBackup(file: Blob): Promise<void> {
    return this.runExclusive(async (generation) => {
      const { document } = this.state;
      const store = this.readableStore;
      if (!document) return;
      if (!store) throw new Error(workspaceTexts.storeMissing);
      const text = await readNotesBackupFile(file);
      const archive = await this.environment.loadArchiveModule();
      const parsed = archive.parseReadableNotesArchive(text, document);
      const { added, skipped } = await archive.importReadableNotesArchive(store, parsed, document);
      const unchanged = () => generation === this.generationNumber && this.state.document === document;
      if (!unchanged()) return;
      const notes = await store.listNotes(document.id);
      if (!unchanged()) return;
      this.update({ notes, message: `已恢復 ${added} 則筆記，保留 ${skipped} 則既有筆記。` });
    });
  }

  // Read-aloud and tables

  openReadAloud(): void {
    this.update({ readAloudOpen: true });
  }

  closeReadAloud(): void {
    this.update({ readAloudOpen: false });
  }

  setReadAloudLanguage(language: string): void {
    this.update({ readAloudLanguage: language });
  }

  /** A paragraph chosen in the read-aloud sheet: the sheet closes and the block is shown. */
  chooseReadAloudParagraph(blockId: string): void {
    this.update({ readAloudOpen: false });
    this.environment.nextFrame(() => {
      const document = this.state.document;
      const block = document && readableBlocks(document).find((candidate) => candidate.blockId === blockId);
      if (block) this.goToBlock(block);
    });
  }

  enlargeTable(block: ReadableBlock | null): void {
    this.update({ enlargedTable: block });
  }

  // Comparison across sources

  /** Lists the PDF books with processed pages and the stored documents in the picker. */
  openPicker(): Promise<void> {
    return this.runExclusive(async (generation) => {
      this.researchController?.abort();
      const controller = new AbortController();
      this.researchController = controller;
      const candidates: PickerCandidate[] = [];
      const mainStore = this.onOpenPdfSource ? await this.environment.currentReaderStore() : undefined;
      if (mainStore) {
        const pdf = await this.environment.loadPdfModule();
        for (const candidate of await pdf.listPdfResearchCandidates(mainStore, controller.signal)) {
          candidates.push({
            id: pdfSourceId(candidate.contentHash),
            title: `${candidate.title} · ${candidate.processedPageCount} 個已處理頁`,
            pdfDocumentId: candidate.documentId,
            pageCount: candidate.processedPageCount,
            ...(candidate.processedPageCount > pdfPageLimit ? { refusal: pageLimitMessage(candidate.processedPageCount) } : {}),
          });
        }
      }
      if (generation !== this.generationNumber) return;
      for (const record of this.state.records) candidates.push({ id: record.documentId, title: record.document.title });
      this.update({ picker: { candidates, ticked: [] } });
    });
  }

  /**
   * Whether a box can be ticked: at most 3, never a book that can only fail, and never one that
   * would take the ticked books past the pages one load reads.
   */
  canTick(candidate: PickerCandidate): boolean {
    const picker = this.state.picker;
    if (!picker || this.state.busy) return false;
    if (picker.ticked.includes(candidate.id)) return true;
    if (picker.ticked.length >= 3 || candidate.refusal) return false;
    if (candidate.pageCount === undefined) return true;
    const tickedPages = picker.candidates
      .filter((entry) => picker.ticked.includes(entry.id))
      .reduce((sum, entry) => sum + (entry.pageCount ?? 0), 0);
    return tickedPages + candidate.pageCount <= pdfPageLimit;
  }

  togglePick(id: string): void {
    const picker = this.state.picker;
    if (!picker) return;
    const candidate = picker.candidates.find((entry) => entry.id === id);
    if (!candidate) return;
    if (picker.ticked.includes(id)) {
      this.update({ picker: { ...picker, ticked: picker.ticked.filter((entry) => entry !== id) } });
    } else if (this.canTick(candidate)) {
      this.update({ picker: { ...picker, ticked: [...picker.ticked, id] } });
    }
  }

  /** Closing the picker cancels a preparation in progress. */
  closePicker(): void {
    this.researchController?.abort();
    this.update({ picker: null });
  }

  startComparison(): Promise<void> {
    return this.runExclusive(async (generation) => {
      const picker = this.state.picker;
      if (!picker) return;
      this.researchController?.abort();
      const controller = new AbortController();
      this.researchController = controller;
      const relations = this.relationStore;
      if (!relations) throw new Error(workspaceTexts.relationsMissing);
      const ticked = picker.candidates.filter((candidate) => picker.ticked.includes(candidate.id));
      const pdfIds = ticked.flatMap((candidate) => (candidate.pdfDocumentId ? [candidate.pdfDocumentId] : []));
      const sources: ResearchSource[] = [];
      let targets = new Map<string, PdfPassageTarget>();
      if (pdfIds.length > 0) {
        const mainStore = await this.environment.currentReaderStore();
        if (!mainStore) throw new Error(workspaceTexts.pdfStoreMissing);
        const pdf = await this.environment.loadPdfModule();
        const loaded = await pdf.loadPdfResearchSources(mainStore, { signal: controller.signal, documentIds: pdfIds });
        if (generation !== this.generationNumber) return;
        sources.push(...loaded.sources);
        targets = loaded.targets;
      }
      for (const candidate of ticked) {
        if (candidate.pdfDocumentId) continue;
        const record = this.state.records.find((entry) => entry.documentId === candidate.id);
        if (record) sources.push(readableResearchSource(record.document));
      }
      if (sources.length < 2) throw new Error(workspaceTexts.tooFewSources);
      const listing = await relations.list(sources, { scopeToProvidedSources: true });
      if (generation !== this.generationNumber) return;
      this.targets = targets;
      this.update({
        picker: null,
        comparison: { sources, relations: listing.relations, unverifiableCount: listing.unverifiableCount },
      });
    });
  }

  closeComparison(): void {
    this.update({ comparison: null });
  }

  /** The comparison sheet's save: the relation checked against every source of the sheet. */
  async saveRelation(relation: ConceptRelation): Promise<void> {
    const store = this.relationStore;
    const comparison = this.state.comparison;
    if (!store || !comparison) throw new Error(workspaceTexts.storeMissing);
    await store.put(relation, comparison.sources);
  }

  async deleteRelation(id: string): Promise<void> {
    const store = this.relationStore;
    if (!store) throw new Error(workspaceTexts.storeMissing);
    await store.delete(id);
    const comparison = this.state.comparison;
    if (comparison) {
      this.update({ comparison: { ...comparison, relations: comparison.relations.filter((relation) => relation.id !== id) } });
    }
  }

  /** "回到原文" of a comparison passage: a PDF page in the shell, else the readable document at its block. */
  jumpToSource(sourceId: string, passageId: string): Promise<void> {
    this.environment.recordMilestone(this.accountId, 'source_check');
    const target = this.targets.get(passageTargetKey(sourceId, passageId));
    const openPdf = this.onOpenPdfSource;
    if (target && openPdf) {
      this.researchController?.abort();
      const controller = new AbortController();
      this.researchController = controller;
      this.update({ comparison: null });
      return this.runExclusive(() => openPdf(target, controller.signal));
    }
    const record = this.state.records.find((entry) => entry.documentId === sourceId);
    const block = record && readableBlocks(record.document).find((candidate) => candidate.blockId === passageId);
    if (!record || !block) {
      this.update({ message: workspaceTexts.unverifiable });
      return Promise.resolve();
    }
    this.update({ comparison: null });
    return this.runExclusive(() => this.openDocument(record.document, block.locator));
  }

  private update(changes: Partial<WorkspaceState>): void {
    this.state = { ...this.state, ...changes };
    for (const listener of this.listeners) listener();
  }
}
