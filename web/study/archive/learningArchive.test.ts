import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ReaderStore, type DocumentRecord } from '../../store';
import { mergeIntoBookGlossary } from '../../translation';
import { saveFlashcardsSerialized } from '../flashcards/saveFlashcardsSerialized';
import { scheduleReview } from '../flashcards/scheduleReview';
import { anchor, books, documentRecord, flashcard, note, override, term } from '../testing/learningFixtures';
import { buildLearningArchive, summarizeLearningBooks } from './buildLearningArchive';
import { ArchiveImportStoppedError, importLearningArchive, type ArchiveImportStore } from './importLearningArchive';
import { LearningArchiveError, learningArchiveLimits } from './learningArchiveFormat';
import { parseLearningArchive } from './parseLearningArchive';
import { validateLearningArchive } from './validateLearningArchive';

const [bookA, bookB] = books;
const identity = (book = bookA) => ({ ...book });

function archive(bookEntries: unknown[] = [entry()], overrides: Record<string, unknown> = {}) {
  return { kind: 'quillmere-learning-archive', version: 2, exportedAt: '2026-03-01T08:00:00.000Z', books: bookEntries, ...overrides };
}

function entry(overrides: Record<string, unknown> = {}, book = bookA) {
  return { document: identity(book), notes: [], flashcards: [], glossary: [], userOverrides: [], ...overrides };
}

const refusal = (value: unknown) => {
  try {
    validateLearningArchive(value);
  } catch (error) {
    expect(error).toBeInstanceOf(LearningArchiveError);
    return (error as Error).message;
  }
  return 'passed';
};

describe('validateLearningArchive', () => {
  it.each([
    ['a list', [], '這不是有效的 Quillmere 學習資料。'],
    ['a version-1 settings backup of another kind', { kind: 'other', version: 1, settings: {} }, '這是舊版設定備份，只包含設定；為保護 API 金鑰，不會匯入。'],
    ['version 3', archive([], { version: 3 }), '不支援的學習資料版本。'],
    ['an empty export time', archive([], { exportedAt: '' }), '匯出時間 格式不正確。'],
    ['"1" as export time', archive([], { exportedAt: '1' }), '匯出時間 日期不正確。'],
    ['30 February', archive([], { exportedAt: '2026-02-30T00:00:00Z' }), '匯出時間 日期不正確。'],
    ['books not a list', archive([], { books: {} }), '書籍 必須是陣列。'],
    ['51 books', archive(Array.from({ length: 51 }, () => entry())), '書籍 數量超過上限。'],
    ['a book that is a text', archive(['book']), '第 1 本書格式不正確。'],
    ['a document that is a list', archive([entry({ document: [] })]), '書籍資料格式不正確。'],
    ['a document without a page count', archive([entry({ document: { ...identity(), pageCount: 0 } })]), '書籍識別資料不正確。'],
    ['notes not a list', archive([entry(), entry({ notes: null }, bookB)]), '第 2 本書的筆記 必須是陣列。'],
    ['2,001 cards', archive([entry({ flashcards: Array.from({ length: 2_001 }, (_, n) => flashcard(bookA, n % 100)) })]), '第 1 本書的記憶卡 數量超過上限。'],
    ['5,001 terms', archive([entry({ glossary: Array.from({ length: 5_001 }, () => term(bookA, 1)) })]), '第 1 本書的術語 數量超過上限。'],
    ['overrides not a list', archive([entry({ userOverrides: 'x' })]), '第 1 本書的修訂 必須是陣列。'],
    ['a note without a body', archive([entry({ notes: [note(bookA, 1), { ...note(bookA, 2), body: ' ' }] })]), '第 2 則筆記格式不正確。'],
    ['a note of another book', archive([entry({ notes: [note(bookB, 1)] })]), '第 1 則筆記的書籍不一致。'],
    ['a note on page 120 of 120', archive([entry({ notes: [note(bookA, 120, { sourceAnchor: undefined })] })]), '第 1 則筆記 超出書籍頁面範圍。'],
    ['a note anchored in another book', archive([entry({ notes: [note(bookA, 3, { sourceAnchor: anchor(bookB, 3) })] })]), '第 1 則筆記 的來源錨點不屬於這本書。'],
    ['a note anchored past the last page', archive([entry({ notes: [note(bookA, 3, { sourceAnchor: anchor(bookA, 200) })] })]), '第 1 則筆記 的來源錨點 超出書籍頁面範圍。'],
    ['a note anchored on another page', archive([entry({ notes: [note(bookA, 3, { sourceAnchor: anchor(bookA, 4) })] })]), '筆記與來源錨點頁碼不一致。'],
    ['a card without a front', archive([entry({ flashcards: [{ ...flashcard(bookA, 1), front: '' }] })]), '第 1 張記憶卡格式不正確。'],
    ['a card of another book', archive([entry({ flashcards: [flashcard(bookB, 1)] })]), '第 1 張記憶卡的書籍不一致。'],
    ['a card on page 120', archive([entry({ flashcards: [flashcard(bookA, 120)] })]), '第 1 張記憶卡 超出書籍頁面範圍。'],
    ['a card anchored in another book', archive([entry({ flashcards: [flashcard(bookA, 2, { sourceAnchor: anchor(bookB, 2) })] })]), '第 1 張記憶卡 的來源錨點不屬於這本書。'],
    ['a card anchored past the last page', archive([entry({ flashcards: [flashcard(bookA, 2, { sourceAnchor: anchor(bookA, 120) })] })]), '第 1 張記憶卡 的來源錨點 超出書籍頁面範圍。'],
    ['a card anchored on another page', archive([entry({ flashcards: [flashcard(bookA, 2, { sourceAnchor: anchor(bookA, 5) })] })]), '記憶卡與來源錨點頁碼不一致。'],
    ['a term without a rendering', archive([entry({ glossary: [{ ...term(bookA, 1), targetTerm: '' }] })]), '第 1 個術語格式不正確。'],
    ['a term of another book', archive([entry({ glossary: [term(bookA, 1), term(bookB, 2)] })]), '第 2 個術語的書籍不一致。'],
    ['an override without a value', archive([entry({ userOverrides: [{ ...override(bookA, 1), value: '' }] })]), '第 1 筆修訂格式不正確。'],
    ['an override of another book', archive([entry({ userOverrides: [override(bookB, 1)] })]), '第 1 筆修訂的書籍版本不一致。'],
    ['an override of another book version', archive([entry({ userOverrides: [override(bookA, 1, { baseDocumentHash: bookB.contentHash })] })]), '第 1 筆修訂的書籍版本不一致。'],
    ['an override on page 120', archive([entry({ userOverrides: [override(bookA, 120)] })]), '第 1 筆修訂 超出書籍頁面範圍。'],
    ['a repeated book', archive([entry(), entry()]), '學習資料含有重複書籍。'],
    ['a note id repeated across books', archive([entry({ notes: [note(bookA, 1)] }), entry({ notes: [note(bookB, 1, { noteId: note(bookA, 1).noteId })] }, bookB)]), '學習資料含有重複筆記識別碼。'],
    ['an override id repeated', archive([entry({ userOverrides: [override(bookA, 1), override(bookA, 2, { overrideId: override(bookA, 1).overrideId })] })]), '學習資料含有重複修訂識別碼。'],
    ['a card id repeated across books', archive([entry({ flashcards: [flashcard(bookA, 1)] }), entry({ flashcards: [flashcard(bookB, 1, { cardId: flashcard(bookA, 1).cardId })] }, bookB)]), 'passed'],
    ['page 119 of 120', archive([entry({ notes: [note(bookA, 119)] })]), 'passed'],
  ])('%s', (_, value, message) => {
    expect(refusal(value)).toBe(message);
  });

  it('gives the identity trimmed and reduced to its four fields, and records normalised', () => {
    const result = validateLearningArchive(
      archive([entry({ document: { ...identity(), title: '  第 1 本書 ', shelfTitle: 'x' }, glossary: [{ ...term(bookA, 1), sourceBlockIds: undefined }] })]),
    );
    expect(result.books[0].document).toEqual(identity());
    expect(result.books[0].glossary[0].sourceBlockIds).toEqual([]);
  });

  it('ends arrays nested a million deep as a malformed book, without overflowing the stack', () => {
    const depth = 1_000_000;
    const text = `{"kind":"quillmere-learning-archive","version":2,"exportedAt":"2026-03-01T08:00:00Z","books":[${'['.repeat(depth)}${']'.repeat(depth)}]}`;
    expect(() => parseLearningArchive(text)).toThrow('第 1 本書格式不正確。');
  });
});

describe('parseLearningArchive', () => {
  it.each([
    ['8,388,609 bytes', 'x'.repeat(learningArchiveLimits.maxJsonBytes + 1), '檔案太大，無法匯入。'],
    ['8,388,609 bytes of Chinese, fewer units', '書'.repeat(2_796_203), '檔案太大，無法匯入。'],
    ['not a text', 42, '檔案太大，無法匯入。'],
    ['invalid JSON', '{"kind":', '檔案不是有效的 JSON 學習資料。'],
    ['a valid archive with an empty book list', JSON.stringify(archive([])), undefined],
  ])('%s', (_, text, message) => {
    if (message) expect(() => parseLearningArchive(text)).toThrow(new LearningArchiveError(message));
    else expect(parseLearningArchive(text).books).toEqual([]);
  });
});

let store: ReaderStore;
beforeEach(async () => {
  store = await ReaderStore.open(new IDBFactory());
});
afterEach(() => store.close());

async function seedLibrary(target: ReaderStore, withPdf = [true, true]) {
  for (const [index, book] of books.entries()) {
    await target.putDocument(documentRecord(book, { title: `書 ${index + 1}`, shelfTitle: `架上 ${index + 1}` }));
    if (withPdf[index]) await target.putSourcePdf({ contentHash: book.contentHash, fileName: 'a.pdf', data: new Blob(['%PDF']) });
  }
}

async function seedLearning(target: ReaderStore) {
  for (const book of books) {
    for (const n of [1, 2, 3]) await target.putStudyNote(note(book, n, { updatedAt: `2026-03-0${n}T08:00:00.000Z` }));
    await target.putFlashcards({ documentId: book.documentId, cards: [flashcard(book, 1), flashcard(book, 2)], updatedAt: '2026-03-01T08:00:00Z' });
    await target.putGlossary({ documentId: book.documentId, terms: [term(book, 1), term(book, 2)], updatedAt: '2026-03-01T08:00:00Z' });
    await target.putUserOverride(override(book, 1));
    await target.putUserOverride(override(book, 2, { kind: 'glossary', language: undefined }));
  }
}

async function learningRecords(target: ReaderStore) {
  return Promise.all(
    books.map(async (book) => ({
      notes: await target.listStudyNotes(book.documentId),
      cards: (await target.getFlashcards(book.documentId))?.cards,
      terms: (await target.getGlossary(book.documentId))?.terms,
      overrides: await target.listUserOverrides(book.documentId),
    })),
  );
}

describe('buildLearningArchive and summarizeLearningBooks', () => {
  it('builds the chosen books with their own titles and refuses no choice', async () => {
    await seedLibrary(store);
    await seedLearning(store);
    const documents = await store.listDocuments();
    const built = await buildLearningArchive(store, documents, [bookB.documentId], new Date('2026-03-05T01:02:03Z'));
    expect(built.exportedAt).toBe('2026-03-05T01:02:03.000Z');
    expect(built.books.map((book) => book.document)).toEqual([{ ...identity(bookB), title: '書 2' }]);
    expect(built.books[0]).toMatchObject({ notes: { length: 3 }, flashcards: { length: 2 }, glossary: { length: 2 }, userOverrides: { length: 2 } });
    await expect(buildLearningArchive(store, documents, ['none'])).rejects.toThrow('請至少選擇一本書。');
  });

  it('refuses an archive over 8 MB', async () => {
    await seedLibrary(store);
    const long = '長'.repeat(12_000);
    for (let n = 0; n < 119; n += 1) await store.putStudyNote(note(bookA, n, { body: long, sourceExcerpt: long }));
    await expect(buildLearningArchive(store, await store.listDocuments(), [bookA.documentId])).rejects.toThrow(
      '學習資料超過 8 MB，請分批選擇書籍匯出。',
    );
  });

  it('summarises each book with its two newest excerpts and whether its PDF is stored', async () => {
    await seedLibrary(store, [true, false]);
    await seedLearning(store);
    const summaries = await summarizeLearningBooks(store, [documentRecord(bookA), documentRecord(bookB)]);
    expect(summaries.map(({ excerpts, sourceAvailable, noteCount, flashcardCount, glossaryCount, overrideCount }) => ({
      excerpts, sourceAvailable, counts: [noteCount, flashcardCount, glossaryCount, overrideCount],
    }))).toEqual([
      { excerpts: ['第 3 段原文', '第 2 段原文'], sourceAvailable: true, counts: [3, 2, 2, 2] },
      { excerpts: ['第 3 段原文', '第 2 段原文'], sourceAvailable: false, counts: [3, 2, 2, 2] },
    ]);
  });
});

describe('importLearningArchive', () => {
  it('round-trips two books into a fresh store and skips everything the second time', async () => {
    await seedLibrary(store);
    await seedLearning(store);
    const built = await buildLearningArchive(store, await store.listDocuments(), books.map((book) => book.documentId));
    const text = JSON.stringify(built);
    const fresh = await ReaderStore.open(new IDBFactory());
    try {
      await seedLibrary(fresh);
      const first = await importLearningArchive(fresh, parseLearningArchive(text));
      expect(first.imported).toEqual({ notes: 6, flashcards: 4, glossary: 4, overrides: 4 });
      expect(first.skipped).toEqual({ notes: 0, flashcards: 0, glossary: 0, overrides: 0, books: 0 });
      expect(await learningRecords(fresh)).toEqual(await learningRecords(store));
      const second = await importLearningArchive(fresh, parseLearningArchive(text));
      expect(second.imported).toEqual({ notes: 0, flashcards: 0, glossary: 0, overrides: 0 });
      expect(second.skipped).toEqual({ notes: 6, flashcards: 4, glossary: 4, overrides: 4, books: 0 });
    } finally {
      fresh.close();
    }
  });

  it.each<[string, Partial<DocumentRecord> | undefined, boolean, string]>([
    ['another content hash under the same id', { contentHash: books[1].contentHash, documentId: bookA.documentId }, true, 'document-mismatch'],
    ['the book absent', undefined, true, 'missing-pdf'],
    ['the same book without its PDF', {}, false, 'missing-pdf'],
    ['another page count under the same id', { pageCount: 90 }, true, 'document-mismatch'],
  ])('skips a book with %s', async (_, local, withPdf, reason) => {
    if (local) {
      await store.putDocument(documentRecord(bookA, local));
      if (withPdf) await store.putSourcePdf({ contentHash: local.contentHash ?? bookA.contentHash, fileName: 'a.pdf', data: new Blob(['%PDF']) });
    }
    const report = await importLearningArchive(store, archive([entry({ notes: [note(bookA, 1)], glossary: [term(bookA, 1)] })]));
    expect(report.books[0]).toMatchObject({ skippedReason: reason, skipped: { notes: 1, glossary: 1 } });
    expect(report.skipped.books).toBe(1);
    expect(await store.listStudyNotes(bookA.documentId)).toEqual([]);
  });

  it('skips a correction whose target is already corrected in that language, and repeats inside the archive', async () => {
    await seedLibrary(store);
    await store.putUserOverride(override(bookA, 1));
    const report = await importLearningArchive(
      store,
      archive([
        entry({
          userOverrides: [
            override(bookA, 5, { targetKey: 'block-1' }),
            override(bookA, 6, { targetKey: 'block-1', language: 'en' }),
            override(bookA, 7, { targetKey: 'block-1', language: 'en' }),
          ],
          glossary: [term(bookA, 1), term(bookA, 1)],
        }),
      ]),
    );
    expect(report.books[0].imported).toMatchObject({ overrides: 1, glossary: 1 });
    expect(report.books[0].skipped).toMatchObject({ overrides: 2, glossary: 1 });
  });

  it('writes nothing when the archive fails validation', async () => {
    await seedLibrary(store);
    const bad = archive([entry({ notes: [note(bookA, 1)] }), entry({ notes: [note(bookB, 1, { pageIndex: 500 })] }, bookB)]);
    await expect(importLearningArchive(store, bad)).rejects.toThrow('第 1 則筆記 超出書籍頁面範圍。');
    expect(await store.listStudyNotes(bookA.documentId)).toEqual([]);
  });

  it('keeps and counts the writes made before a store failure and passes the failure on', async () => {
    await seedLibrary(store);
    const failure = new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    let notesWritten = 0;
    const failing: ArchiveImportStore = Object.assign(Object.create(store) as ReaderStore, {
      putStudyNote: (record: Parameters<ReaderStore['putStudyNote']>[0]) => (++notesWritten > 2 ? Promise.reject(failure) : store.putStudyNote(record)),
    });
    const value = archive([
      entry({ notes: [note(bookA, 1)], flashcards: [flashcard(bookA, 1)], userOverrides: [override(bookA, 1)] }),
      entry({ notes: [note(bookB, 1), note(bookB, 2)], flashcards: [flashcard(bookB, 1)] }, bookB),
    ]);
    const stopped = await importLearningArchive(failing, value).catch((error: unknown) => error);
    expect(stopped).toBeInstanceOf(ArchiveImportStoppedError);
    const { report, cause } = stopped as ArchiveImportStoppedError;
    expect(cause).toBe(failure);
    expect(report.imported).toEqual({ notes: 2, flashcards: 1, glossary: 0, overrides: 1 });
    expect(report.books.map((book) => book.imported.notes)).toEqual([1, 1]);
    expect((await store.listStudyNotes(bookA.documentId)).length).toBe(1);
    expect((await store.listStudyNotes(bookB.documentId)).length).toBe(1);
    expect((await store.getFlashcards(bookA.documentId))?.cards.length).toBe(1);
    expect(await store.getFlashcards(bookB.documentId)).toBeUndefined();
  });

  it('keeps a rating saved during the import and the imported cards', async () => {
    await seedLibrary(store);
    const stored = [flashcard(bookA, 1)];
    await store.putFlashcards({ documentId: bookA.documentId, cards: stored, updatedAt: '2026-03-01T08:00:00Z' });
    const rated = { ...stored[0], ...scheduleReview(stored[0], 'good', new Date('2026-03-02T00:00:00Z')) };
    const rating = saveFlashcardsSerialized(store, bookA.documentId, stored, [rated], () => undefined);
    const imported = importLearningArchive(store, archive([entry({ flashcards: [flashcard(bookA, 2), flashcard(bookA, 1)] })]));
    await Promise.all([rating, imported]);
    const cards = (await store.getFlashcards(bookA.documentId))?.cards ?? [];
    expect(cards.map((card) => [card.cardId, card.repetitions])).toEqual([
      [rated.cardId, rated.repetitions],
      [flashcard(bookA, 2).cardId, 0],
    ]);
  });

  it('keeps terms merged into the glossary during the import and the imported terms', async () => {
    await seedLibrary(store);
    // Each glossary write lingers, so the import reads while the open book's merge is still writing
    // unless both wait their turn on the book's glossary chain.
    const slow = Object.assign(Object.create(store) as ReaderStore, {
      putGlossary: async (record: Parameters<ReaderStore['putGlossary']>[0]) => {
        await new Promise((resolve) => setTimeout(resolve, 30));
        return store.putGlossary(record);
      },
    });
    const merge = mergeIntoBookGlossary(slow, bookA.documentId, [
      { glossaryAdditions: [{ term: 'Nephron', rendering: '腎元' }], sections: [] },
    ]);
    const imported = importLearningArchive(slow, archive([entry({ glossary: [term(bookA, 1)] })]));
    await Promise.all([merge, imported]);
    const terms = (await store.getGlossary(bookA.documentId))?.terms.map((item) => item.sourceTerm);
    expect(terms?.sort()).toEqual(['Nephron', 'term 1']);
  });
});
