import type { z } from 'zod';
import { compareNewestFirst } from '../records/instants';
import { ReaderStoreError } from './readerStoreError';
import {
  byDocumentIndex,
  byPageIndex,
  readerStoreDatabaseName,
  readerStoreVersion,
  shelfEntryOf,
  upgradeReaderStore,
  type ObjectStoreName,
} from './readerStoreLayout';
import {
  bookProfileSchema,
  flashcardDeckSchema,
  translatedChapterSchema,
  type BookProfile,
  type FlashcardDeck,
  type TargetLanguage,
  type TranslatedChapter,
} from '../records/schemas';
import {
  cachedLearningResultSchema,
  chapterCheckpointSchema,
  chapterStudySchema,
  documentRecordSchema,
  glossaryRecordSchema,
  learningUnitsRecordSchema,
  outlineTitlesRecordSchema,
  pageLayoutRecordSchema,
  pageOcrRecordSchema,
  quizProgressRecordSchema,
  shelfTitleMaxLength,
  storedBookMapSchema,
  studyDraftSchema,
  studyNoteSchema,
  userOverrideSchema,
  type CachedLearningResult,
  type ChapterCheckpoint,
  type ChapterStudy,
  type DocumentRecord,
  type GlossaryRecord,
  type LearningUnitsRecord,
  type OutlineTitlesRecord,
  type OwnerRecord,
  type PageLayoutRecord,
  type PageOcrRecord,
  type QuizProgressRecord,
  type SourcePdfRecord,
  type StoredBookMap,
  type StudyDraft,
  type StudyNote,
  type UserOverride,
} from '../records/storeSchemas';

export const shelfTitleMessage = '書名不能空白，且最多 200 個字元。';
export const unknownBookMessage = '找不到這本書。';

const ownerKey = 'owner';

export interface ShelfChanges {
  title?: string;
  hidden?: boolean;
}

/**
 * The body of one transaction: it issues its requests on the store and gives
 * back a function that reads the outcome once the transaction has completed.
 * `fail` aborts the transaction with the given error.
 */
type TransactionWork<T> = (
  store: IDBObjectStore,
  fail: (error: unknown) => void,
  transaction: IDBTransaction,
) => () => T;

/** A book record as the shelf lists it: everything but the cover. */
export type ShelfEntry = Omit<DocumentRecord, 'coverDataUrl'>;

/** A book write goes to its record and to its shelf entry in one transaction. */
const bookStores = ['documents', 'shelfEntries'] as const;

type Schema<T> = z.ZodType<T, unknown>;

/**
 * The local database of one account. Every operation is its own transaction
 * over one object store; every put validates its record first and writes
 * nothing when validation fails.
 */
export class ReaderStore {
  readonly name: string;
  /** The database factory it was opened from: with the name, which database this connection is to. */
  readonly factory: IDBFactory;
  private readonly db: IDBDatabase;
  /** Work that must still reach this connection: a close asked for meanwhile waits for it. */
  private readonly held = new Set<Promise<unknown>>();

  private constructor(db: IDBDatabase, name: string, factory: IDBFactory) {
    this.db = db;
    this.name = name;
    this.factory = factory;
  }

  /** Opens (and when needed creates or upgrades) the named database. */
  static open(factory?: IDBFactory, name: string = readerStoreDatabaseName): Promise<ReaderStore> {
    return new Promise((resolve, reject) => {
      const databases = factory ?? globalThis.indexedDB;
      if (!databases) {
        reject(new ReaderStoreError('indexeddb-unavailable', 'IndexedDB is not available'));
        return;
      }
      let request: IDBOpenDBRequest;
      try {
        request = databases.open(name, readerStoreVersion);
      } catch (error) {
        reject(error);
        return;
      }
      request.onupgradeneeded = () => upgradeReaderStore(request.result, request.transaction!);
      request.onsuccess = () => {
        const db = request.result;
        // Another connection (an account purge, a newer version) asks us to step aside.
        db.onversionchange = () => db.close();
        resolve(new ReaderStore(db, name, databases));
      };
      request.onerror = () =>
        reject(request.error ?? new ReaderStoreError('database-open-failed', 'Could not open the Reader database'));
    });
  }

  close(): void {
    this.db.close();
  }

  /**
   * Keeps this connection open for `work`, a write made for this account that may still be
   * waiting for its turn: `closeWhenSettled` lets it finish first.
   */
  hold(work: Promise<unknown>): void {
    this.held.add(work);
    const forget = () => this.held.delete(work);
    work.then(forget, forget);
  }

  /** Closes the connection once `after` and every held write (those held meanwhile too) have settled. */
  async closeWhenSettled(after?: Promise<unknown>): Promise<void> {
    if (after === undefined && this.held.size === 0) return this.close();
    await Promise.allSettled([after]);
    while (this.held.size > 0) await Promise.allSettled([...this.held]);
    this.close();
  }

  // Ownership

  async getOwner(): Promise<string | null> {
    const owner = await this.get<OwnerRecord>('meta', ownerKey);
    return typeof owner?.userId === 'string' ? owner.userId : null;
  }

  async claimOwner(userId: string): Promise<void> {
    const owner: OwnerRecord = { key: ownerKey, userId };
    await this.run('meta', 'readwrite', (store) => {
      store.put(owner);
      return () => undefined;
    });
  }

  /**
   * Claims the database for `userId` unless someone owns it already, in one
   * transaction, so two accounts opening at once never both claim it.
   * Gives the owner after the call.
   */
  async claimOwnerIfUnowned(userId: string): Promise<string> {
    return this.run('meta', 'readwrite', (store) => {
      let owner = userId;
      const read = store.get(ownerKey);
      read.onsuccess = () => {
        const stored = read.result as OwnerRecord | undefined;
        if (typeof stored?.userId === 'string') owner = stored.userId;
        else store.put({ key: ownerKey, userId } satisfies OwnerRecord);
      };
      return () => owner;
    });
  }

  // Books

  getDocument(contentHash: string): Promise<DocumentRecord | undefined> {
    return this.get('documents', contentHash);
  }

  listDocuments(): Promise<DocumentRecord[]> {
    return this.listAll<DocumentRecord>('documents').then((records) => sortByUpdatedAt(records));
  }

  /** Every book without its cover, newest first: what the shelf lists. */
  listShelfEntries(): Promise<ShelfEntry[]> {
    return this.listAll<ShelfEntry>('shelfEntries').then((records) => sortByUpdatedAt(records));
  }

  /**
   * Writes a book record. A shelf title or hidden flag that the new record
   * lacks is carried over from the stored one, so a rename or hide made on
   * the shelf survives every later write of the position or cover.
   */
  async putDocument(record: z.input<typeof documentRecordSchema>): Promise<DocumentRecord> {
    const validated = documentRecordSchema.parse(record);
    return this.run(bookStores, 'readwrite', (store, _fail, transaction) => {
      const written: DocumentRecord = { ...validated };
      const read = store.get(validated.contentHash);
      read.onsuccess = () => {
        const stored = read.result as DocumentRecord | undefined;
        if (written.shelfTitle === undefined && stored?.shelfTitle !== undefined) written.shelfTitle = stored.shelfTitle;
        if (written.shelfHidden === undefined && stored?.shelfHidden !== undefined) {
          written.shelfHidden = stored.shelfHidden;
        }
        store.put(written);
        transaction.objectStore('shelfEntries').put(shelfEntryOf(written));
      };
      return () => written;
    });
  }

  /** Renames or hides a book on the shelf without changing its place in the shelf order. */
  async updateDocumentShelf(contentHash: string, changes: ShelfChanges): Promise<DocumentRecord> {
    const title = changes.title?.trim();
    if (title !== undefined && (title.length === 0 || title.length > shelfTitleMaxLength)) {
      throw new ReaderStoreError('shelf-title-invalid', shelfTitleMessage);
    }
    return this.run(bookStores, 'readwrite', (store, fail, transaction) => {
      let written: DocumentRecord | undefined;
      const read = store.get(contentHash);
      read.onsuccess = () => {
        const stored = read.result as DocumentRecord | undefined;
        if (!stored) return;
        const parsed = documentRecordSchema.safeParse({
          ...stored,
          ...(title !== undefined ? { shelfTitle: title } : {}),
          ...(changes.hidden !== undefined ? { shelfHidden: changes.hidden } : {}),
        });
        if (!parsed.success) {
          fail(parsed.error);
          return;
        }
        written = parsed.data;
        store.put(written);
        transaction.objectStore('shelfEntries').put(shelfEntryOf(written));
      };
      return () => {
        if (!written) throw new ReaderStoreError('document-not-found', unknownBookMessage);
        return written;
      };
    });
  }

  getSourcePdf(contentHash: string): Promise<SourcePdfRecord | undefined> {
    return this.get('sourcePdfs', contentHash);
  }

  /** Stores the original file as given. */
  putSourcePdf(record: SourcePdfRecord): Promise<SourcePdfRecord> {
    return this.putRaw('sourcePdfs', record);
  }

  // Notes, drafts and personal corrections

  listStudyNotes(documentId: string): Promise<StudyNote[]> {
    return this.listByDocument<StudyNote>('studyNotes', documentId).then(sortByUpdatedAt);
  }

  putStudyNote(record: z.input<typeof studyNoteSchema>): Promise<StudyNote> {
    return this.putValidated('studyNotes', studyNoteSchema, record);
  }

  listStudyDrafts(documentId: string): Promise<StudyDraft[]> {
    return this.listByDocument<StudyDraft>('studyDrafts', documentId).then(sortByUpdatedAt);
  }

  /** The book's drafts of one kind on one page, newest first: one index read, however many drafts the book has. */
  listStudyDraftsOnPage(documentId: string, kind: StudyDraft['kind'], pageIndex: number): Promise<StudyDraft[]> {
    return this.run('studyDrafts', 'readonly', (store) => {
      const read = store.index(byPageIndex).getAll([documentId, kind, pageIndex]);
      return () => sortByUpdatedAt(read.result as StudyDraft[]);
    });
  }

  putStudyDraft(record: z.input<typeof studyDraftSchema>): Promise<StudyDraft> {
    return this.putValidated('studyDrafts', studyDraftSchema, record);
  }

  deleteStudyDraft(draftId: string): Promise<void> {
    return this.delete('studyDrafts', draftId);
  }

  listUserOverrides(documentId: string): Promise<UserOverride[]> {
    return this.listByDocument<UserOverride>('userOverrides', documentId).then(sortByUpdatedAt);
  }

  putUserOverride(record: z.input<typeof userOverrideSchema>): Promise<UserOverride> {
    return this.putValidated('userOverrides', userOverrideSchema, record);
  }

  deleteUserOverride(overrideId: string): Promise<void> {
    return this.delete('userOverrides', overrideId);
  }

  getQuizProgress(key: string): Promise<QuizProgressRecord | undefined> {
    return this.get('quizProgress', key);
  }

  putQuizProgress(record: z.input<typeof quizProgressRecordSchema>): Promise<QuizProgressRecord> {
    return this.putValidated('quizProgress', quizProgressRecordSchema, record);
  }

  // Cached learning results

  getResult(key: string): Promise<CachedLearningResult | undefined> {
    return this.get('results', key);
  }

  putResult(record: z.input<typeof cachedLearningResultSchema>): Promise<CachedLearningResult> {
    return this.putValidated('results', cachedLearningResultSchema, record);
  }

  /**
   * Keeps the `keep` most recently used results of a book and deletes the rest, except the results
   * named in `inUse` (the results stored chapters rely on), which are never deleted nor counted;
   * gives the number deleted.
   */
  async pruneResults(documentId: string, keep: number, inUse: ReadonlySet<string> = new Set()): Promise<number> {
    if (!Number.isSafeInteger(keep) || keep < 0) throw new RangeError('keep must be a whole number of 0 or more');
    return this.run('results', 'readwrite', (store) => {
      let deleted = 0;
      const read = store.index(byDocumentIndex).getAll(documentId);
      read.onsuccess = () => {
        const results = (read.result as CachedLearningResult[])
          .filter((result) => !inUse.has(result.key))
          .sort((a, b) => compareNewestFirst(a.lastUsedAt, b.lastUsedAt));
        for (const stale of results.slice(keep)) {
          store.delete(stale.key);
          deleted += 1;
        }
      };
      return () => deleted;
    });
  }

  // Book map, learning units, checkpoints and translated chapters

  getBookMap(documentId: string): Promise<StoredBookMap | undefined> {
    return this.get('bookMaps', documentId);
  }

  putBookMap(record: z.input<typeof storedBookMapSchema>): Promise<StoredBookMap> {
    return this.putValidated('bookMaps', storedBookMapSchema, record);
  }

  getUnits(documentId: string): Promise<LearningUnitsRecord | undefined> {
    return this.get('units', documentId);
  }

  putUnits(record: z.input<typeof learningUnitsRecordSchema>): Promise<LearningUnitsRecord> {
    return this.putValidated('units', learningUnitsRecordSchema, record);
  }

  getChapterCheckpoint(key: string): Promise<ChapterCheckpoint | undefined> {
    return this.get('chapterCheckpoints', key);
  }

  putChapterCheckpoint(record: z.input<typeof chapterCheckpointSchema>): Promise<ChapterCheckpoint> {
    return this.putValidated('chapterCheckpoints', chapterCheckpointSchema, record);
  }

  /** Every stored checkpoint of a book (of any window or request version). */
  listChapterCheckpoints(documentId: string): Promise<ChapterCheckpoint[]> {
    return this.listByDocument<ChapterCheckpoint>('chapterCheckpoints', documentId);
  }

  getTranslatedChapter(documentId: string, chapterId: string): Promise<TranslatedChapter | undefined> {
    return this.get('chapters', [documentId, chapterId]);
  }

  putTranslatedChapter(record: z.input<typeof translatedChapterSchema>): Promise<TranslatedChapter> {
    return this.putValidated('chapters', translatedChapterSchema, record);
  }

  /** The book's translated chapters in page order. */
  listTranslatedChapters(documentId: string): Promise<TranslatedChapter[]> {
    return this.listByDocument<TranslatedChapter>('chapters', documentId).then((chapters) =>
      chapters.sort((a, b) => a.pageStart - b.pageStart),
    );
  }

  // Glossary, overview and cards

  getGlossary(documentId: string): Promise<GlossaryRecord | undefined> {
    return this.get('glossary', documentId);
  }

  putGlossary(record: z.input<typeof glossaryRecordSchema>): Promise<GlossaryRecord> {
    return this.putValidated('glossary', glossaryRecordSchema, record);
  }

  getBookProfile(documentId: string): Promise<BookProfile | undefined> {
    return this.get('bookProfiles', documentId);
  }

  putBookProfile(record: z.input<typeof bookProfileSchema>): Promise<BookProfile> {
    return this.putValidated('bookProfiles', bookProfileSchema, record);
  }

  getFlashcards(documentId: string): Promise<FlashcardDeck | undefined> {
    return this.get('flashcards', documentId);
  }

  putFlashcards(record: z.input<typeof flashcardDeckSchema>): Promise<FlashcardDeck> {
    return this.putValidated('flashcards', flashcardDeckSchema, record);
  }

  // Page analysis

  getPageLayout(documentId: string, pageIndex: number): Promise<PageLayoutRecord | undefined> {
    return this.get('pageLayouts', [documentId, pageIndex]);
  }

  putPageLayout(record: z.input<typeof pageLayoutRecordSchema>): Promise<PageLayoutRecord> {
    return this.putValidated('pageLayouts', pageLayoutRecordSchema, record);
  }

  getPageOcr(documentId: string, pageIndex: number): Promise<PageOcrRecord | undefined> {
    return this.get('ocr', [documentId, pageIndex]);
  }

  putPageOcr(record: z.input<typeof pageOcrRecordSchema>): Promise<PageOcrRecord> {
    return this.putValidated('ocr', pageOcrRecordSchema, record);
  }

  // Chapter study and contents titles

  getChapterStudy(
    documentId: string,
    chapterId: string,
    promptVersion: string,
    targetLanguage: TargetLanguage,
  ): Promise<ChapterStudy | undefined> {
    return this.get('chapterStudies', [documentId, chapterId, promptVersion, targetLanguage]);
  }

  /** Every stored study of one chapter, whatever its version and language (one key-range read). */
  listChapterStudies(documentId: string, chapterId: string): Promise<ChapterStudy[]> {
    return this.run('chapterStudies', 'readonly', (store) => {
      // Arrays sort after every text, so [documentId, chapterId, []] bounds all longer keys.
      const read = store.getAll(IDBKeyRange.bound([documentId, chapterId], [documentId, chapterId, []]));
      return () => read.result as ChapterStudy[];
    });
  }

  putChapterStudy(record: z.input<typeof chapterStudySchema>): Promise<ChapterStudy> {
    return this.putValidated('chapterStudies', chapterStudySchema, record);
  }

  getOutlineTitles(
    documentId: string,
    structureVersion: number,
    targetLanguage: TargetLanguage,
  ): Promise<OutlineTitlesRecord | undefined> {
    return this.get('outlineTitles', [documentId, structureVersion, targetLanguage]);
  }

  putOutlineTitles(record: z.input<typeof outlineTitlesRecordSchema>): Promise<OutlineTitlesRecord> {
    return this.putValidated('outlineTitles', outlineTitlesRecordSchema, record);
  }

  // Transactions

  private get<T>(name: ObjectStoreName, key: IDBValidKey): Promise<T | undefined> {
    return this.run(name, 'readonly', (store) => {
      const read = store.get(key);
      return () => (read.result as T | undefined) ?? undefined;
    });
  }

  private listAll<T>(name: ObjectStoreName): Promise<T[]> {
    return this.run(name, 'readonly', (store) => {
      const read = store.getAll();
      return () => read.result as T[];
    });
  }

  private listByDocument<T>(name: ObjectStoreName, documentId: string): Promise<T[]> {
    return this.run(name, 'readonly', (store) => {
      const read = store.index(byDocumentIndex).getAll(documentId);
      return () => read.result as T[];
    });
  }

  private delete(name: ObjectStoreName, key: IDBValidKey): Promise<void> {
    return this.run(name, 'readwrite', (store) => {
      store.delete(key);
      return () => undefined;
    });
  }

  private async putValidated<T>(name: ObjectStoreName, schema: Schema<T>, record: unknown): Promise<T> {
    return this.putRaw(name, schema.parse(record));
  }

  private putRaw<T>(name: ObjectStoreName, record: T): Promise<T> {
    return this.run(name, 'readwrite', (store) => {
      store.put(record);
      return () => record;
    });
  }

  /**
   * Runs one transaction over one store (or several, the first handed to the
   * work). It settles only when the transaction has completed (or aborted), so
   * a resolved write is a committed write.
   */
  private run<T>(
    scope: ObjectStoreName | readonly [ObjectStoreName, ...ObjectStoreName[]],
    mode: IDBTransactionMode,
    work: TransactionWork<T>,
  ): Promise<T> {
    const name = typeof scope === 'string' ? scope : scope[0];
    return new Promise<T>((resolve, reject) => {
      let failure: unknown;
      let transaction: IDBTransaction;
      try {
        transaction = this.db.transaction(typeof scope === 'string' ? scope : [...scope], mode);
      } catch (error) {
        reject(error);
        return;
      }
      const fail = (error: unknown) => {
        failure ??= error;
        try {
          transaction.abort();
        } catch {
          // Already finishing: the abort or error handlers below report it.
        }
      };
      transaction.onerror = (event) => {
        const target = event.target as { error?: DOMException | null } | null;
        if (target && target !== transaction) {
          failure ??= target.error ?? new ReaderStoreError('indexeddb-request-failed', 'IndexedDB request failed');
        } else {
          failure ??=
            transaction.error ?? new ReaderStoreError('indexeddb-transaction-failed', 'IndexedDB transaction failed');
        }
      };
      transaction.onabort = () =>
        reject(
          failure ?? transaction.error ?? new ReaderStoreError('indexeddb-transaction-aborted', 'IndexedDB transaction aborted'),
        );
      let outcome: () => T;
      try {
        outcome = work(transaction.objectStore(name), fail, transaction);
      } catch (error) {
        fail(error);
        return;
      }
      transaction.oncomplete = () => {
        try {
          resolve(outcome());
        } catch (error) {
          reject(error);
        }
      };
    });
  }
}

function sortByUpdatedAt<T extends { updatedAt: string }>(records: T[]): T[] {
  return records.sort((a, b) => compareNewestFirst(a.updatedAt, b.updatedAt));
}
