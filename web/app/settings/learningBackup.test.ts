import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it, vi } from 'vitest';
import { deriveDocumentId, ReaderStore, type DocumentRecord } from '../../store';
import { documentRecord, sha256Hex } from '../../store/testing/testFixtures';
import { ArchiveImportStoppedError, ExportSaveError, LearningArchiveError } from '../../study';
import { backupMessages, createLearningBackup, importReportMessage, importStoppedMessage, MAX_ARCHIVE_FILE_BYTES, type LearningBackupDeps, type LearningBackupState } from './learningBackup';

/** A reader store holding two books. */
async function storeWithTwoBooks(): Promise<ReaderStore> {
  const store = await ReaderStore.open(new IDBFactory());
  for (const n of [1, 2]) {
    await store.putDocument(documentRecord({ documentId: deriveDocumentId(`book ${n}`), contentHash: sha256Hex(`book ${n}`), title: `Book ${n}`, pageCount: 10 }));
  }
  return store;
}
const summary = (n: number) => ({
  document: { documentId: `id-${n}`, contentHash: `h${n}`, title: `Book ${n}`, pageCount: 10 },
  noteCount: n,
  flashcardCount: 0,
  glossaryCount: 0,
  overrideCount: 0,
  excerpts: [],
  sourceAvailable: true,
});
const counts = (notes: number, flashcards: number, glossary: number, overrides: number) => ({ notes, flashcards, glossary, overrides });

function setup(overrides: Partial<LearningBackupDeps> = {}) {
  const store = storeWithTwoBooks();
  const deps: LearningBackupDeps = {
    getStore: () => store,
    summarize: async (_, documents) => documents.map((_, n) => summary(n + 1)),
    build: vi.fn(async () => ({ kind: 'quillmere-learning-archive', version: 2, exportedAt: 'x', books: [] }) as never),
    parse: vi.fn(() => ({}) as never),
    importArchive: vi.fn(async () => ({ books: [], imported: counts(1, 2, 3, 4), skipped: { ...counts(0, 0, 0, 0), books: 0 } })),
    save: vi.fn(async () => 'download' as const),
    fileName: () => 'quillmere-learning-2026-01-02.json',
    ...overrides,
  };
  let state!: LearningBackupState;
  const backup = createLearningBackup(deps, (next) => (state = next));
  return { backup, deps, state: () => state, store };
}

const loaded = async (backup: ReturnType<typeof setup>['backup'], state: () => LearningBackupState) => {
  backup.open();
  await vi.waitFor(() => expect(state().summaries).toHaveLength(2));
};

describe('learning backup', () => {
  it('selects every book when the sheet opens and exports the chosen ones', async () => {
    const { backup, deps, state, store } = setup();
    await loaded(backup, state);
    backup.toggle('id-2');
    await backup.exportSelected();
    const books = await (await store).listDocuments();
    expect(books.map((book) => book.title).sort()).toEqual(['Book 1', 'Book 2']);
    expect(deps.build).toHaveBeenCalledWith(expect.anything(), books, ['id-1'], expect.any(Date));
    expect(deps.save).toHaveBeenCalledWith(expect.any(String), 'quillmere-learning-2026-01-02.json');
    expect(state().status).toBe(backupMessages.saved);
  });

  it.each<[string, Partial<LearningBackupDeps>, string]>([
    ['cancelled', { save: async () => 'cancelled' }, backupMessages.cancelled],
    ['refused by the archive', { build: () => Promise.reject(new LearningArchiveError('選擇的書籍數量超過上限。')) }, '選擇的書籍數量超過上限。'],
    ['refused by the save panel in its host words', { save: () => Promise.reject(new ExportSaveError('Invalid export file.', 'export_failed')) }, backupMessages.exportFailed],
    ['failed without a message', { save: () => Promise.reject(new Error(' ')) }, backupMessages.exportFailed],
  ])('an export that was %s says so', async (_, overrides, message) => {
    const { backup, state } = setup(overrides);
    await loaded(backup, state);
    await backup.exportSelected();
    expect(state()).toMatchObject({ status: message, busy: false });
  });

  it('refuses a file over 8 MiB by its size, without reading it', async () => {
    const { backup, deps, state } = setup();
    await loaded(backup, state);
    const file = new Blob([new Uint8Array(MAX_ARCHIVE_FILE_BYTES + 1)]);
    const read = vi.spyOn(file, 'text');
    await backup.importFile(file);
    expect(read).not.toHaveBeenCalled();
    expect(deps.parse).not.toHaveBeenCalled();
    expect(state().status).toBe('檔案太大，無法匯入。');
  });

  it('shows the archive’s own refusal and writes nothing', async () => {
    const { backup, deps, state } = setup({
      parse: () => {
        throw new LearningArchiveError('學習資料格式不正確。');
      },
    });
    await loaded(backup, state);
    await backup.importFile(new Blob(['{"kind":"x"}']));
    expect(deps.importArchive).not.toHaveBeenCalled();
    expect(state().status).toBe('學習資料格式不正確。');
  });

  it.each([
    ['a full storage', new DOMException('The quota has been exceeded.', 'QuotaExceededError'), '本機儲存空間不足，匯入已中途停止。'],
    ['another store failure', new DOMException('The transaction was aborted.', 'AbortError'), '本機資料庫寫入失敗，匯入已中途停止。'],
    ['a failure that is no store error', new TypeError('x is undefined'), '本機資料庫寫入失敗，匯入已中途停止。'],
  ])('says %s stopped an import, counts what was written and reloads the summaries', async (_name, cause, opening) => {
    const written = { books: [], imported: counts(2, 1, 0, 0), skipped: { ...counts(0, 0, 0, 0), books: 0 } };
    const summarize = vi.fn(async (_: ReaderStore, documents: readonly DocumentRecord[]) => documents.map((__, n) => summary(n + 1)));
    const { backup, state } = setup({
      summarize,
      importArchive: () => Promise.reject(new ArchiveImportStoppedError(written, cause)),
    });
    await loaded(backup, state);
    await backup.importFile(new Blob(['{}']));
    expect(state()).toMatchObject({ status: importStoppedMessage(written, cause), busy: false });
    expect(state().status!.startsWith(opening)).toBe(true);
    expect(state().status).toContain('已儲存筆記 2 則、卡片 1 張、術語 0 個、修訂 0 筆');
    expect(state().status).not.toBe(backupMessages.importFailed);
    expect(summarize).toHaveBeenCalledTimes(2);
  });

  it('says the store is unavailable', async () => {
    const { backup, state } = setup({ getStore: async () => undefined });
    backup.open();
    await vi.waitFor(() => expect(state().status).toBe(backupMessages.loadFailed));
    await backup.importFile(new Blob(['{}']));
    expect(state().status).toBe(backupMessages.noStore);
  });

  it('drops the result of work started for an earlier opening', async () => {
    let release!: () => void;
    const { backup, state } = setup({ save: () => new Promise((resolve) => (release = () => resolve('download'))) });
    await loaded(backup, state);
    const exporting = backup.exportSelected();
    await vi.waitFor(() => expect(release).toBeTypeOf('function'));
    backup.close();
    backup.open();
    release();
    await exporting;
    expect(state().status).toBeUndefined();
    expect(state().busy).toBe(false);
  });

  it('reports skipped books and duplicates of imported books apart', () => {
    const book = (skipped: ReturnType<typeof counts>, skippedReason?: 'missing-pdf') => ({ documentId: 'd', title: 't', imported: counts(0, 0, 0, 0), skipped, skippedReason });
    expect(
      importReportMessage({
        books: [book(counts(5, 5, 5, 5), 'missing-pdf'), book(counts(1, 2, 0, 1))],
        imported: counts(3, 4, 5, 6),
        skipped: { ...counts(6, 7, 5, 6), books: 1 },
      }),
    ).toBe(
      '已匯入筆記 3 則、卡片 4 張、術語 5 個、修訂 6 筆。 略過 1 本書；找不到相同 PDF 或版本不一致的資料不會寫入。 另略過 1 則筆記、2 張卡片、0 個術語與 1 筆修訂（重複資料保留原內容）。',
    );
  });
});
