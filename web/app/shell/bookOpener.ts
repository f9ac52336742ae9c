// Every way into a book ends in `openPdfFile`: the file picker, a drop, a shelf entry, the sample
// book, a sample-preview link and the local sources workspace's hand-off. Opens may overlap; the open
// counter lets only the last one finish, and every PDF that an overtaken or failed open leaves
// behind is closed.
import type { LocalPdf } from '../../pdf';
import type { DocumentRecord, DocumentSection, DocumentWriteQueue, ReaderStore, ReadingPosition } from '../../store';
import type { FunnelEvent } from '../funnelJournal';
import { cancellation } from './bookGuard';
import { bookPanels, readyDocument, withPanels, type PassageTarget, type ShellStore } from './shellState';

export interface OpenOptions {
  /** The book is known on this device: its position and reading mode are restored and its file is not stored again. */
  fromShelf?: boolean;
  /** The content hash, already known, so the file is not hashed. */
  knownHash?: string;
  signal?: AbortSignal;
  /** The file is the built-in sample; it is stored even when `fromShelf`. */
  builtInSample?: boolean;
  /** Opened through a sample-preview link: start at page 0 in the reflowed view. */
  samplePreview?: boolean;
  /**
   * Opened again after a sign-in the reader asked for from the book: start at this place, with
   * translation authorised, and store the book in the new account's database.
   */
  resume?: ReadingPlace;
}

/**
 * Where the reader is in a book: the page, how far into it, chapter or page-by-page reading, the
 * view, and the section opened by its identity, when one was.
 */
export type ReadingPlace = Pick<ReadingPosition, 'pageIndex' | 'offset' | 'mode' | 'view'> & { sectionId?: string };

/** What an open needs of the PDF analysis, loaded on first use. */
export interface PdfOpening {
  openLocalPdf(file: Blob): Promise<LocalPdf>;
  hashBlob(file: Blob): Promise<string>;
  deriveDocumentId(contentHash: string): string;
  resolvePdfTitle(pdf: LocalPdf, fileName: string): Promise<string>;
  extractDocumentOutline(pdf: LocalPdf, documentId: string): Promise<DocumentSection[]>;
  renderPdfCover(pdf: LocalPdf): Promise<string | undefined>;
  openErrorMessage(error: unknown): string;
}

/** A section as far as opening it goes. */
export type OpenableSection = Pick<DocumentSection, 'sectionId' | 'pageStart'>;

/** A bookshelf entry as far as opening it goes. */
export interface OpenableShelfBook {
  contentHash: string;
  /** The title the shelf shows. */
  title: string;
  /** False when the shelf checked the book and found no source PDF on this device; undefined when not checked. */
  sourceSaved?: boolean;
}

export interface BookOpenerDeps {
  shell: ShellStore;
  userId(): string | null;
  store(): Promise<ReaderStore | undefined>;
  /** Loads the PDF analysis and points pdf.js at its worker. */
  loadPdf(): Promise<PdfOpening>;
  restorePosition(userId: string | null, contentHash: string, record: DocumentRecord | undefined, pageCount: number): ReadingPosition;
  writeQueue: DocumentWriteQueue;
  flushPosition(): Promise<void>;
  /** Aborts and forgets the reading assistant's task, clears the selection and the scope cache. */
  resetAssistant(): void;
  /** Empties the page-block and recognised-text caches. */
  clearPageCaches(): void;
  reloadShelf(): void;
  openFilePicker(): void;
  clearFileInput(): void;
  fetchSample(): Promise<File>;
  sampleHash: string;
  /** Whether the sample is among the shelf's recent books. */
  sampleOnShelf(): boolean;
  recordMilestone(event: FunnelEvent): void;
  /** Shows a stored passage of the open book on its source page (the workspace hand-off's last step). */
  showPassage(target: PassageTarget): Promise<void>;
  now?: () => string;
}

export interface BookOpener {
  openPdfFile(file: File | undefined, options?: OpenOptions): Promise<void>;
  openShelfBook(book: OpenableShelfBook): Promise<void>;
  openSampleBook(direct: boolean): Promise<void>;
  openSampleFromHome(): Promise<void>;
  handlePreviewLink(): Promise<void>;
  onOpenPdfSource(target: PassageTarget, signal: AbortSignal): Promise<void>;
  /** Leaves the book; gives the flush of its reading position under the account it was read in. */
  returnToShelf(): Promise<void>;
  /**
   * An account change: leaves the book under the account it was read in, lets `switchAccount` put
   * the new account in place (it gets that flush), and with `resume` opens the same book again
   * under the new account at that place. Gives whether the book is opened again.
   */
  changeAccount(switchAccount: (flushed: Promise<void>) => void, resume?: ReadingPlace): boolean;
  /** Authorises translation and, given a page, moves to it (for callers that know only a page). */
  openChapter(page?: number): void;
  /** Authorises translation and opens a section by its identity, at its first page. */
  openSection(section: OpenableSection): void;
  /** Closes the open PDF; the shell's unmount. */
  dispose(): void;
}

export const missingShelfSourceMessage = (title: string) =>
  `這台裝置沒有「${title}」的原始 PDF。請重新選取原檔，接續閱讀進度。`;
export const unreadableSourceMessage = '這本書的原檔已不在此裝置，請重新選擇 PDF。';
export const previewFailedMessage = '試讀暫時無法開啟，請再試一次。';
export const emptyBookMessage = '這個 PDF 沒有任何頁面，無法開啟。請選擇其他檔案。';
export const workspaceSourceMissingMessage = '原始 PDF 已不在此裝置，請重新匯入。';
export const workspaceNotOpenedMessage = '原始 PDF 尚未開啟，請重試。';

export function createBookOpener(deps: BookOpenerDeps): BookOpener {
  const { shell } = deps;
  const now = deps.now ?? (() => new Date().toISOString());
  let openCounter = 0;
  /** The PDF the shell holds as the open book (or while it is being made the open one). */
  let openPdf: LocalPdf | undefined;
  /** The open book's file, kept to open it again under another account. */
  let openFile: { file: File; contentHash: string } | undefined;
  let previewRunning = false;

  const closed = new WeakSet<LocalPdf>();
  const closePdf = (pdf: LocalPdf | undefined) => {
    if (!pdf || closed.has(pdf)) return;
    closed.add(pdf);
    void pdf.close().catch(() => undefined);
  };
  const forgetOpenPdf = () => {
    const pdf = openPdf;
    openPdf = undefined;
    openFile = undefined;
    closePdf(pdf);
  };

  async function openPdfFile(file: File | undefined, options: OpenOptions = {}): Promise<void> {
    const { signal } = options;
    if (!file || signal?.aborted) return;
    const pendingFlush = deps.flushPosition().catch(() => undefined);
    const counter = ++openCounter;
    const userId = deps.userId();
    const isCurrent = () => counter === openCounter && deps.userId() === userId && !signal?.aborted;
    const storePromise = deps.store().catch(() => undefined);
    // The file is taken: clearing the input now lets the same file be chosen again even when this
    // open is overtaken later.
    deps.clearFileInput();

    deps.resetAssistant();
    const { resume } = options;
    shell.set((state) => ({
      authorization: options.fromShelf || resume ? 'authorized' : 'not-authorized',
      arrivalCard: false,
      pageMode: false,
      panels: withPanels(state.panels, bookPanels, false),
      view: 'reflow',
      sourceReading: false,
      document: { status: 'loading', fileName: file.name },
      pageIndex: 0,
      openedSectionId: undefined,
      lastReadPageIndex: 0,
      outlineSections: [],
      outlineStatus: 'loading',
      visiblePosition: undefined,
      activeBlock: undefined,
    }));
    deps.clearPageCaches();

    let opened: LocalPdf | undefined;
    let pdfModule: PdfOpening | undefined;
    try {
      forgetOpenPdf();
      if (!isCurrent()) return;
      const analysis = await deps.loadPdf();
      pdfModule = analysis;
      const [pdf, contentHash] = await Promise.all([
        analysis.openLocalPdf(file).then((value) => {
          opened = value;
          return value;
        }),
        options.knownHash ?? analysis.hashBlob(file),
      ]);
      if (!isCurrent()) return;
      // A file without a page has nothing to read: it is refused before anything is stored.
      if (pdf.document.numPages < 1) throw new EmptyBookError();
      const documentId = analysis.deriveDocumentId(contentHash);
      const outline = analysis.extractDocumentOutline(pdf, documentId).catch(() => [] as DocumentSection[]);
      const [resolvedTitle, { store, record }] = await Promise.all([
        analysis.resolvePdfTitle(pdf, file.name),
        storePromise.then(async (store) => {
          await pendingFlush;
          const record = store ? await store.getDocument(contentHash).catch(() => undefined) : undefined;
          return { store, record };
        }),
      ]);
      if (!isCurrent()) return;

      const pageCount = pdf.document.numPages;
      const restored = deps.restorePosition(userId, contentHash, record, pageCount);
      const preview = options.samplePreview === true;
      const start = resume
        ? { pageIndex: Math.min(resume.pageIndex, pageCount - 1), view: resume.view, offset: resume.offset }
        : preview
          ? { pageIndex: 0, view: 'reflow' as const, offset: 0 }
          : { pageIndex: restored.pageIndex, view: restored.view, offset: restored.offset };
      const title = record?.shelfTitle ?? resolvedTitle;
      const storedCover = record?.coverDataUrl;
      const startPage = Math.max(0, start.pageIndex);
      openPdf = pdf;
      shell.set({
        resumeOffset: start.offset,
        openedSectionId: resume?.sectionId,
        visiblePosition: undefined,
        coverDataUrl: storedCover,
        pageIndex: startPage,
        lastReadPageIndex: startPage,
        view: start.view,
      });
      if (!storedCover) {
        void analysis.renderPdfCover(pdf).then((cover) => {
          if (!cover || openPdf !== pdf) return;
          shell.set({ coverDataUrl: cover });
          void deps.writeQueue.updateCover(store, contentHash, cover).then(deps.reloadShelf, () => undefined);
        });
      }
      const restoredMode = resume ? resume.mode : options.fromShelf && !preview ? restored.mode : 'chapter';
      if (store) {
        await store
          .putDocument({
            documentId,
            contentHash,
            title: resolvedTitle,
            pageCount,
            lastPageIndex: startPage,
            lastReadingView: start.view,
            lastReadingMode: restoredMode,
            lastPageOffset: preview ? 0 : start.offset,
            ...(storedCover ? { coverDataUrl: storedCover } : {}),
            updatedAt: now(),
          })
          .catch(() => undefined);
      }
      if (!isCurrent()) return;

      openFile = { file, contentHash };
      shell.set({
        document: { status: 'ready', value: { title, documentId, documentHash: contentHash, handle: pdf } },
        arrivalCard: !options.fromShelf && !resume,
        pageMode: restoredMode === 'page',
      });
      deps.reloadShelf();
      if (store && (!options.fromShelf || options.builtInSample)) {
        void store
          .putSourcePdf({ contentHash, fileName: file.name, data: file })
          .then(deps.reloadShelf, () => undefined);
      }
      void outline.then((sections) => {
        if (openPdf === pdf) shell.set({ outlineSections: sections, outlineStatus: 'ready' });
      });
    } catch (error) {
      if (!isCurrent()) return;
      if (opened !== undefined && opened === openPdf) forgetOpenPdf();
      else closePdf(opened);
      shell.set({
        outlineStatus: 'idle',
        document: { status: 'error', message: openFailureMessage(error, pdfModule) },
      });
    } finally {
      const overtaken = counter !== openCounter || deps.userId() !== userId;
      if (overtaken) {
        // A later open, a return to the shelf or an account change decides what is shown.
        if (opened !== openPdf) closePdf(opened);
      } else if (signal?.aborted) {
        if (opened !== openPdf) closePdf(opened);
        forgetOpenPdf();
        shell.set({ document: { status: 'empty' }, pageMode: false, outlineStatus: 'idle', arrivalCard: false });
      }
    }
  }

  async function openShelfBook(book: OpenableShelfBook): Promise<void> {
    deps.recordMilestone('return_reading');
    if (book.contentHash === deps.sampleHash) {
      const file = await deps.fetchSample();
      return openPdfFile(file, { fromShelf: true, builtInSample: true });
    }
    if (book.sourceSaved === false) {
      shell.set({ document: { status: 'error', message: missingShelfSourceMessage(book.title) } });
      deps.openFilePicker();
      return;
    }
    const store = await deps.store().catch(() => undefined);
    const source = store ? await store.getSourcePdf(book.contentHash).catch(() => undefined) : undefined;
    if (!source) {
      shell.set({ document: { status: 'error', message: unreadableSourceMessage } });
      deps.reloadShelf();
      return;
    }
    const file = new File([source.data], source.fileName, { type: 'application/pdf' });
    return openPdfFile(file, { fromShelf: true, knownHash: book.contentHash });
  }

  async function openSampleBook(direct: boolean): Promise<void> {
    const file = await deps.fetchSample();
    return openPdfFile(file, {
      builtInSample: true,
      samplePreview: direct,
      fromShelf: direct || deps.sampleOnShelf(),
    });
  }

  /** The home screen's sample buttons: a sample that cannot be fetched says so, as the preview path does. */
  async function openSampleFromHome(): Promise<void> {
    try {
      await openSampleBook(false);
    } catch {
      shell.set({ document: { status: 'error', message: previewFailedMessage } });
    }
  }

  async function handlePreviewLink(): Promise<void> {
    if (previewRunning) return;
    deps.recordMilestone('trial_open');
    previewRunning = true;
    try {
      await openSampleBook(true);
    } catch {
      shell.set({ document: { status: 'error', message: previewFailedMessage } });
    } finally {
      previewRunning = false;
    }
  }

  async function onOpenPdfSource(target: PassageTarget, signal: AbortSignal): Promise<void> {
    const userId = deps.userId();
    const counter = openCounter;
    const check = () => {
      signal.throwIfAborted();
      if (deps.userId() !== userId || openCounter !== counter) throw cancellation('Source navigation cancelled');
    };
    check();
    const store = await deps.store();
    check();
    const source = store ? await store.getSourcePdf(target.contentHash) : undefined;
    check();
    if (!source) throw new Error(workspaceSourceMissingMessage);
    const file = new File([source.data], source.fileName, { type: 'application/pdf' });
    await openPdfFile(file, { fromShelf: true, knownHash: target.contentHash, signal });
    signal.throwIfAborted();
    if (deps.userId() !== userId || openCounter !== counter + 1) return;
    const open = readyDocument(shell.get());
    if (!open) throw new Error(workspaceNotOpenedMessage);
    shell.set((state) => ({ pendingPassage: target, panels: withPanels(state.panels, ['workspace'], false) }));
    if (open.documentHash === target.contentHash) await deps.showPassage(target);
  }

  function returnToShelf(): Promise<void> {
    const userId = deps.userId();
    const flushed = deps.flushPosition();
    void flushed.then(() => {
      if (deps.userId() === userId) deps.reloadShelf();
    });
    openCounter += 1;
    deps.resetAssistant();
    forgetOpenPdf();
    shell.set((state) => ({
      panels: withPanels(state.panels, bookPanels, false),
      authorization: 'not-authorized',
      pageMode: false,
      arrivalCard: false,
      document: { status: 'empty' },
      outlineStatus: 'idle',
      outlineSections: [],
      openedSectionId: undefined,
      visiblePosition: undefined,
    }));
    return flushed;
  }

  function changeAccount(switchAccount: (flushed: Promise<void>) => void, resume?: ReadingPlace): boolean {
    const book = resume ? openFile : undefined;
    switchAccount(returnToShelf());
    if (!book || !resume) return false;
    void openPdfFile(book.file, { knownHash: book.contentHash, resume });
    return true;
  }

  function openChapter(page?: number): void {
    shell.set(
      page === undefined
        ? { authorization: 'authorized' }
        : { authorization: 'authorized', resumeOffset: 0, pageIndex: page, openedSectionId: undefined },
    );
  }

  function openSection(section: OpenableSection): void {
    shell.set({ authorization: 'authorized', resumeOffset: 0, pageIndex: section.pageStart, openedSectionId: section.sectionId });
  }

  return {
    openPdfFile,
    openShelfBook,
    openSampleBook,
    openSampleFromHome,
    handlePreviewLink,
    onOpenPdfSource,
    returnToShelf,
    changeAccount,
    openChapter,
    openSection,
    dispose: forgetOpenPdf,
  };
}

const fallbackOpenMessage = '這本書暫時打不開';

/** An opened PDF that has no page. */
class EmptyBookError extends Error {
  override readonly name = 'EmptyBookError';
  readonly code = 'empty-book';
  constructor() {
    super('The PDF has no pages');
  }
}

function openFailureMessage(error: unknown, pdfModule: PdfOpening | undefined): string {
  if (error instanceof EmptyBookError) return emptyBookMessage;
  return pdfModule?.openErrorMessage(error) ?? fallbackOpenMessage;
}
