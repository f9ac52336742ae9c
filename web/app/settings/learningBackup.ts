// The data tab's work: the per-book summaries of one opening of the sheet, the export of the
// chosen books and the import of an archive file. Work started for one opening never touches the
// lists or the status line of a later one.
import type { DocumentRecord, ReaderStore } from '../../store';
import {
  ArchiveImportStoppedError,
  type DownloadOutcome,
  type LearningBookSummary,
  type ArchiveImportReport,
  LearningArchiveError,
  type LearningArchive,
} from '../../study';

/** The largest archive file read; a larger one is refused by its size alone. */
export const MAX_ARCHIVE_FILE_BYTES = 8_388_608;

export const backupMessages = {
  loadFailed: '無法讀取本機學習資料。',
  exporting: '正在整理選取的學習資料…',
  noStore: '本機資料庫目前無法使用。',
  cancelled: '已取消分享，學習資料仍留在本機。',
  saved: '已啟動下載，請確認學習資料檔案已保存。PDF 與設定不會放入檔案。',
  exportFailed: '無法匯出學習資料。',
  importing: '正在檢查學習資料…',
  tooLarge: '檔案太大，無法匯入。',
  importFailed: '檔案格式錯誤，無法匯入。',
} as const;

/** Whether a store failure is the platform's refusal for lack of space. */
function storageFull(cause: unknown): boolean {
  return (cause as { name?: unknown } | null | undefined)?.name === 'QuotaExceededError';
}

/**
 * The sentence shown when a store write failed part-way through an import: a full storage is named
 * as such with what to do about it; any other failure is not passed off as one.
 */
export function importStoppedMessage(report: ArchiveImportReport, cause: unknown): string {
  const { imported } = report;
  const saved = `已儲存筆記 ${imported.notes} 則、卡片 ${imported.flashcards} 張、術語 ${imported.glossary} 個、修訂 ${imported.overrides} 筆`;
  return storageFull(cause)
    ? `本機儲存空間不足，匯入已中途停止。${saved}；請清出裝置空間後再匯入同一個檔案，已儲存的資料會自動略過。`
    : `本機資料庫寫入失敗，匯入已中途停止。${saved}；請稍後再匯入同一個檔案，已儲存的資料會自動略過。`;
}

export interface LearningBackupDeps {
  getStore(): Promise<ReaderStore | undefined>;
  summarize(store: ReaderStore, documents: readonly DocumentRecord[]): Promise<LearningBookSummary[]>;
  build(store: ReaderStore, documents: readonly DocumentRecord[], chosenIds: Iterable<string>, time: Date): Promise<LearningArchive>;
  parse(text: string): LearningArchive;
  importArchive(store: ReaderStore, archive: LearningArchive): Promise<ArchiveImportReport>;
  save(text: string, filename: string): Promise<DownloadOutcome>;
  fileName(time: Date): string;
  now?: () => Date;
}

export interface LearningBackupState {
  summaries: LearningBookSummary[];
  selected: ReadonlySet<string>;
  busy: boolean;
  /** The status line's text; undefined while idle. */
  status?: string;
}

export const emptyBackupState: LearningBackupState = { summaries: [], selected: new Set(), busy: false };

/** The sentence shown after an import. */
export function importReportMessage(report: ArchiveImportReport): string {
  const { imported } = report;
  let message = `已匯入筆記 ${imported.notes} 則、卡片 ${imported.flashcards} 張、術語 ${imported.glossary} 個、修訂 ${imported.overrides} 筆。`;
  if (report.skipped.books > 0) {
    message += ` 略過 ${report.skipped.books} 本書；找不到相同 PDF 或版本不一致的資料不會寫入。`;
  }
  const duplicates = { notes: 0, flashcards: 0, glossary: 0, overrides: 0 };
  for (const book of report.books) {
    if (book.skippedReason) continue;
    for (const key of ['notes', 'flashcards', 'glossary', 'overrides'] as const) duplicates[key] += book.skipped[key];
  }
  if (duplicates.notes + duplicates.flashcards + duplicates.glossary + duplicates.overrides > 0) {
    message += ` 另略過 ${duplicates.notes} 則筆記、${duplicates.flashcards} 張卡片、${duplicates.glossary} 個術語與 ${duplicates.overrides} 筆修訂（重複資料保留原內容）。`;
  }
  return message;
}

/**
 * The archive's own refusals are written for the reader; anything else (the save panel's host
 * text, a database failure) is in the program's words, so the reader gets the fallback instead.
 */
function failureText(error: unknown, fallback: string): string {
  const message = error instanceof LearningArchiveError ? error.message.trim() : '';
  return message || fallback;
}

export interface LearningBackup {
  open(): void;
  close(): void;
  toggle(documentId: string): void;
  exportSelected(): Promise<void>;
  importFile(file: Blob): Promise<void>;
}

export function createLearningBackup(deps: LearningBackupDeps, publish: (state: LearningBackupState) => void): LearningBackup {
  const now = deps.now ?? (() => new Date());
  let state: LearningBackupState = emptyBackupState;
  let opening = 0;
  let isOpen = false;
  let documents: DocumentRecord[] = [];

  const set = (changes: Partial<LearningBackupState>) => {
    state = { ...state, ...changes };
    publish(state);
  };
  const current = (noted: number) => isOpen && noted === opening;

  async function summarize(store: ReaderStore, noted: number): Promise<void> {
    const listed = await store.listDocuments();
    const summaries = await deps.summarize(store, listed);
    if (!current(noted)) return;
    documents = listed;
    set({ summaries, selected: new Set(summaries.map((summary) => summary.document.documentId)) });
  }

  /** Runs one export or import; a second one while it runs is ignored. */
  async function operation(startText: string, failureFallback: string, work: (store: ReaderStore, noted: number) => Promise<string | undefined>) {
    if (state.busy || !isOpen) return;
    const noted = opening;
    set({ busy: true, status: startText });
    let status: string | undefined;
    try {
      const store = await deps.getStore();
      status = store ? await work(store, noted) : backupMessages.noStore;
    } catch (error) {
      status = failureText(error, failureFallback);
    }
    if (current(noted)) set({ busy: false, ...(status === undefined ? {} : { status }) });
  }

  return {
    open() {
      opening += 1;
      isOpen = true;
      documents = [];
      state = emptyBackupState;
      publish(state);
      const noted = opening;
      void (async () => {
        try {
          const store = await deps.getStore();
          if (!store) throw new Error('store unavailable');
          await summarize(store, noted);
        } catch {
          if (current(noted)) set({ status: backupMessages.loadFailed });
        }
      })();
    },
    close() {
      opening += 1;
      isOpen = false;
      documents = [];
      state = emptyBackupState;
      publish(state);
    },
    toggle(documentId) {
      const selected = new Set(state.selected);
      if (selected.has(documentId)) selected.delete(documentId);
      else selected.add(documentId);
      set({ selected });
    },
    exportSelected() {
      if (state.selected.size === 0) return Promise.resolve();
      const chosen = [...state.selected];
      const chosenDocuments = documents;
      return operation(backupMessages.exporting, backupMessages.exportFailed, async (store) => {
        const time = now();
        const archive = await deps.build(store, chosenDocuments, chosen, time);
        const outcome = await deps.save(JSON.stringify(archive), deps.fileName(time));
        return outcome === 'cancelled' ? backupMessages.cancelled : backupMessages.saved;
      });
    },
    importFile(file) {
      return operation(backupMessages.importing, backupMessages.importFailed, async (store, noted) => {
        if (file.size > MAX_ARCHIVE_FILE_BYTES) return backupMessages.tooLarge;
        const archive = deps.parse(await file.text());
        let message: string;
        try {
          message = importReportMessage(await deps.importArchive(store, archive));
        } catch (error) {
          if (!(error instanceof ArchiveImportStoppedError)) throw error;
          message = importStoppedMessage(error.report, error.cause);
        }
        // What was written shows in the summaries, also after a stopped import.
        if (current(noted)) await summarize(store, noted).catch(() => undefined);
        return message;
      });
    },
  };
}
