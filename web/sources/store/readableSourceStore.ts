import { hashBlob, compareNewestFirst, isRecord } from '../../store';
import {
  checkDraftBody,
  draftKeyOf,
  draftSourceVersionMessage,
  validateNote,
  validateStoredDraft,
  type ReadableDraft,
  type ReadableDraftInput,
  type ReadableNote,
  type ReadableNoteInput,
  type StoredReadableDraft,
} from '../notes/noteRecords';
import { blocksByLocator, checkLocator, isBlank, isStoredTime, validateReadableDocument } from './documentValidation';
import { KeyedWriteQueue } from './keyedWriteQueue';
import type { ReadableBlock, ReadableDocument, ReadableLocator } from './readableDocument';
import {
  notesByDocumentIndex,
  readableAccountKey,
  readableSourcesDatabaseName,
  readableSourcesVersion,
  upgradeReadableSources,
  type ReadableObjectStore,
} from './readableSourcesLayout';
import { ReadableStorageError } from './readableStorageError';

/** The stored form of a readable source: the document, its reading position and, for EPUB, the file. */
export interface ReadableSourceRecord {
  accountKey: string;
  documentId: string;
  document: ReadableDocument;
  lastLocator?: ReadableLocator;
  originalBlob?: Blob;
  updatedAt: string;
}

export interface PutSourceOptions {
  lastLocator?: ReadableLocator;
  originalBlob?: Blob;
}

/** The sources that passed validation, newest first, and how many stored records were refused. */
export interface SourceListing {
  sources: ReadableSourceRecord[];
  refusedCount: number;
}

export interface PutNoteOptions {
  /** Delete the block's draft in the same write, after every pending draft write of that block. */
  clearDraft?: boolean;
}

type TransactionWork<T> = (transaction: IDBTransaction) => () => T;

function now(): string {
  return new Date().toISOString();
}

function closedError(): ReadableStorageError {
  return new ReadableStorageError('storage-closed', '本機來源儲存已關閉。');
}

/** The hash of a stored file; a file whose data the platform can no longer read is refused. */
async function storedFileHash(file: Blob): Promise<string> {
  try {
    return await hashBlob(file);
  } catch {
    throw new ReadableStorageError('source-blob-unreadable', 'EPUB 原始檔已無法讀取，請重新加入同一份原檔。');
  }
}

/**
 * The readable-sources database of one account: documents with their reading positions, notes
 * and drafts. Everything read back is validated again before it is handed out.
 */
export class ReadableSourceStore {
  readonly accountKey: string;
  private readonly database: IDBDatabase;
  private readonly positionWrites = new KeyedWriteQueue();
  private readonly draftWrites = new KeyedWriteQueue();
  private readonly validatedSources = new Map<string, ReadableSourceRecord>();
  private readonly pendingWrites = new Set<Promise<unknown>>();
  private closed = false;
  private closePromise: Promise<void> | undefined;

  private constructor(database: IDBDatabase, accountKey: string) {
    this.database = database;
    this.accountKey = accountKey;
  }

  /** Opens (creating or upgrading when needed) the database of the account. */
  static open(accountId: string, factory: IDBFactory | undefined = globalThis.indexedDB): Promise<ReadableSourceStore> {
    return new Promise((resolve, reject) => {
      let accountKey: string;
      let request: IDBOpenDBRequest;
      try {
        accountKey = readableAccountKey(accountId);
        request = factory.open(readableSourcesDatabaseName(accountKey), readableSourcesVersion);
      } catch (error) {
        reject(error);
        return;
      }
      request.onupgradeneeded = () => upgradeReadableSources(request.result);
      request.onsuccess = () => {
        const database = request.result;
        database.onversionchange = () => database.close();
        resolve(new ReadableSourceStore(database, accountKey));
      };
      request.onerror = () => reject(request.error ?? new Error('Could not open readable source storage'));
    });
  }

  // Sources

  getSource(documentId: string): Promise<ReadableSourceRecord | undefined> {
    return this.guard(() => this.readSource(documentId));
  }

  listSources(): Promise<SourceListing> {
    return this.guard(async () => {
      const stored = await this.run('sources', 'readonly', (transaction) => {
        const read = transaction.objectStore('sources').getAll();
        return () => read.result as unknown[];
      });
      const sources: ReadableSourceRecord[] = [];
      let refusedCount = 0;
      // One record that fails, however it fails, is one refused record: the others are still listed.
      // EPUB files are not read here; their hash is checked when the source is opened.
      for (const record of stored) {
        try {
          sources.push(await this.validateRecord(record, false));
        } catch {
          refusedCount += 1;
        }
      }
      sources.sort((a, b) => compareNewestFirst(a.updatedAt, b.updatedAt));
      return { sources, refusedCount };
    });
  }

  /**
   * Stores a document. Writing it again keeps its reading position and EPUB file; it runs in the
   * document's position chain, so it never restores a position older than one saved before it.
   */
  putSource(document: ReadableDocument, options: PutSourceOptions = {}): Promise<ReadableSourceRecord> {
    return this.track(() => {
      const checked = validateReadableDocument(document);
      if (options.lastLocator !== undefined) checkLocator(checked, options.lastLocator);
      return this.positionWrites.run(checked.id, () => this.writeSource(checked, options));
    });
  }

  /**
   * Records the reading position. While one position write of the document runs, only the
   * newest position called meanwhile is written next.
   */
  savePosition(documentId: string, documentHash: string, locator: ReadableLocator): Promise<void> {
    return this.track(() =>
      this.positionWrites.runLatest(documentId, async () => {
        const record = this.validatedSources.get(documentId) ?? (await this.readSource(documentId));
        if (!record) throw new ReadableStorageError('source-not-found', '找不到要保存位置的來源。');
        if (record.document.hash !== documentHash) {
          throw new ReadableStorageError('hash-mismatch', '閱讀位置的來源版本不一致。');
        }
        checkLocator(record.document, locator);
        const written: ReadableSourceRecord = { ...record, lastLocator: locator, updatedAt: now() };
        await this.putRecord('sources', written);
        this.validatedSources.set(documentId, written);
      }),
    );
  }

  // Notes

  /** Stores a note; with `clearDraft` the block's draft is deleted in the same transaction. */
  putNote(note: ReadableNoteInput, options: PutNoteOptions = {}): Promise<ReadableNote> {
    return this.track(() => {
      const write = async () => {
        const source = await this.readSource(note.documentId);
        if (!source) throw new ReadableStorageError('source-not-found', '找不到筆記所屬的來源。');
        return this.writeNote(note, source.document, options);
      };
      if (!options.clearDraft) return write();
      return this.draftWrites.run(draftKeyOf(note.documentId, note.documentHash, note.locator), write);
    });
  }

  /**
   * Stores notes of one document in order, each in its own write, reading and checking the
   * source once for all of them (an EPUB is not hashed again per note). A failure ends the run;
   * the notes written before it stay.
   */
  putNotes(notes: readonly ReadableNoteInput[]): Promise<ReadableNote[]> {
    return this.track(async () => {
      const written: ReadableNote[] = [];
      if (notes.length === 0) return written;
      const source = await this.readSource(notes[0].documentId);
      if (!source) throw new ReadableStorageError('source-not-found', '找不到筆記所屬的來源。');
      const blocks = blocksByLocator(source.document);
      for (const note of notes) written.push(await this.writeNote(note, source.document, {}, blocks));
      return written;
    });
  }

  /** Every note id the account holds, whatever source it belongs to. */
  listNoteIds(): Promise<string[]> {
    return this.guard(() =>
      this.run('notes', 'readonly', (transaction) => {
        const read = transaction.objectStore('notes').getAllKeys();
        return () => (read.result as IDBValidKey[]).filter((key): key is string => typeof key === 'string');
      }),
    );
  }

  /** The notes of a stored document, oldest first; none when the document is not stored. */
  listNotes(documentId: string): Promise<ReadableNote[]> {
    return this.guard(async () => {
      const source = await this.readSource(documentId);
      if (!source) return [];
      const stored = await this.run('notes', 'readonly', (transaction) => {
        const read = transaction.objectStore('notes').index(notesByDocumentIndex).getAll(documentId);
        return () => read.result as unknown[];
      });
      const notes = stored.map((note) => {
        if (!isRecord(note)) throw new ReadableStorageError('invalid-record', '筆記缺少必要內容。');
        return validateNote(note, this.accountKey, source.document);
      });
      return notes.sort((a, b) => -compareNewestFirst(a.createdAt, b.createdAt));
    });
  }

  // Drafts

  putDraft(draft: ReadableDraftInput): Promise<void> {
    return this.track(() => {
      const draftKey = draftKeyOf(draft.documentId, draft.documentHash, draft.locator);
      return this.draftWrites.run(draftKey, async () => {
        const record = this.validatedSources.get(draft.documentId) ?? (await this.readSource(draft.documentId));
        if (!record) throw new ReadableStorageError('source-not-found', '找不到草稿所屬的來源。');
        if (record.document.hash !== draft.documentHash) throw new ReadableStorageError('hash-mismatch', draftSourceVersionMessage);
        checkDraftBody(draft.body);
        if (draft.updatedAt !== undefined && !isStoredTime(draft.updatedAt)) {
          throw new ReadableStorageError('invalid-record', '草稿保存時間無效。');
        }
        checkLocator(record.document, draft.locator);
        const stored: StoredReadableDraft = {
          accountKey: this.accountKey,
          draftKey,
          documentId: draft.documentId,
          documentHash: draft.documentHash,
          locator: draft.locator,
          body: draft.body,
          updatedAt: draft.updatedAt ?? now(),
        };
        await this.putRecord('drafts', stored);
      });
    });
  }

  getDraft(documentId: string, documentHash: string, locator: ReadableLocator): Promise<ReadableDraft | undefined> {
    return this.guard(async () => {
      const source = await this.readSource(documentId);
      if (!source) return undefined;
      if (source.document.hash !== documentHash) throw new ReadableStorageError('hash-mismatch', draftSourceVersionMessage);
      checkLocator(source.document, locator);
      const draftKey = draftKeyOf(documentId, documentHash, locator);
      const stored = await this.run('drafts', 'readonly', (transaction) => {
        const read = transaction.objectStore('drafts').get(draftKey);
        return () => read.result as unknown;
      });
      if (stored === undefined) return undefined;
      if (!isRecord(stored)) throw new ReadableStorageError('invalid-record', '草稿定位鍵不一致。');
      return validateStoredDraft(stored, this.accountKey, source.document);
    });
  }

  deleteDraft(documentId: string, documentHash: string, locator: ReadableLocator): Promise<void> {
    return this.track(() => {
      const draftKey = draftKeyOf(documentId, documentHash, locator);
      return this.draftWrites.run(draftKey, async () => {
        const source = await this.readSource(documentId);
        if (!source) throw new ReadableStorageError('source-not-found', '找不到草稿所屬的來源。');
        if (source.document.hash !== documentHash) throw new ReadableStorageError('hash-mismatch', draftSourceVersionMessage);
        checkLocator(source.document, locator);
        await this.run('drafts', 'readwrite', (transaction) => {
          transaction.objectStore('drafts').delete(draftKey);
          return () => undefined;
        });
      });
    });
  }

  // Closing

  /** Closes the connection once every write accepted so far has settled. */
  close(): Promise<void> {
    if (this.closePromise) return this.closePromise;
    this.closed = true;
    const accepted = [...this.pendingWrites];
    this.closePromise = Promise.allSettled(accepted).then(() => {
      this.positionWrites.clear();
      this.draftWrites.clear();
      this.validatedSources.clear();
      this.pendingWrites.clear();
      this.database.close();
    });
    return this.closePromise;
  }

  /** Waits for every pending write (failing with the first that fails) and, when closing, for the close. */
  async flush(): Promise<void> {
    await Promise.all([...this.pendingWrites]);
    if (this.closePromise) await this.closePromise;
  }

  // Internals

  private guard<T>(operation: () => Promise<T>): Promise<T> {
    if (this.closed) return Promise.reject(closedError());
    return operation();
  }

  private track<T>(operation: () => Promise<T>): Promise<T> {
    if (this.closed) return Promise.reject(closedError());
    let write: Promise<T>;
    try {
      write = operation();
    } catch (error) {
      return Promise.reject(error);
    }
    this.pendingWrites.add(write);
    const forget = () => this.pendingWrites.delete(write);
    write.then(forget, forget);
    return write;
  }

  private async readSource(documentId: string): Promise<ReadableSourceRecord | undefined> {
    const stored = await this.run('sources', 'readonly', (transaction) => {
      const read = transaction.objectStore('sources').get(documentId);
      return () => read.result as unknown;
    });
    if (stored === undefined) {
      this.validatedSources.delete(documentId);
      return undefined;
    }
    const record = await this.validateRecord(stored);
    this.validatedSources.set(documentId, record);
    return record;
  }

  /** The stored record checked as it is handed out; `checkFile` also hashes an EPUB's stored file. */
  private async validateRecord(value: unknown, checkFile = true): Promise<ReadableSourceRecord> {
    if (!isRecord(value)) throw new ReadableStorageError('invalid-record', '來源文件資料無效。');
    if (value.accountKey !== this.accountKey) throw new ReadableStorageError('account-mismatch', '來源不屬於目前帳號。');
    if (isBlank(value.updatedAt) || !isStoredTime(value.updatedAt)) {
      throw new ReadableStorageError('invalid-record', '來源保存時間無效。');
    }
    const document = isRecord(value.document) ? value.document : undefined;
    if (value.documentId !== document?.id) {
      throw new ReadableStorageError('document-mismatch', '來源記錄的文件識別不一致。');
    }
    const checked = validateReadableDocument(document);
    if (value.lastLocator !== undefined) checkLocator(checked, value.lastLocator);
    if (checked.format === 'epub') {
      if (!(value.originalBlob instanceof Blob)) throw new ReadableStorageError('source-blob-missing', 'EPUB 缺少原始 ZIP 來源。');
      if (checkFile && (await storedFileHash(value.originalBlob)) !== checked.hash) {
        throw new ReadableStorageError('hash-mismatch', 'EPUB 原始 ZIP 已與文件 hash 不一致。');
      }
    }
    return value as unknown as ReadableSourceRecord;
  }

  private async writeSource(document: ReadableDocument, options: PutSourceOptions): Promise<ReadableSourceRecord> {
    let stored: ReadableSourceRecord | undefined;
    try {
      stored = await this.readSource(document.id);
    } catch (error) {
      // A damaged record is replaced by a document that validates; nothing of it is carried over.
      if (!(error instanceof ReadableStorageError)) throw error;
      this.validatedSources.delete(document.id);
    }
    const record: ReadableSourceRecord = {
      accountKey: this.accountKey,
      documentId: document.id,
      document,
      updatedAt: now(),
    };
    const lastLocator = options.lastLocator ?? stored?.lastLocator;
    if (lastLocator !== undefined) record.lastLocator = lastLocator;
    const originalBlob = options.originalBlob ?? stored?.originalBlob;
    if (originalBlob !== undefined) record.originalBlob = originalBlob;
    if (stored && stored.document.hash !== document.hash) {
      throw new ReadableStorageError('hash-mismatch', '相同文件 id 不可寫入不同來源版本。');
    }
    if (document.format === 'epub') {
      if (!(record.originalBlob instanceof Blob)) throw new ReadableStorageError('source-blob-missing', '儲存 EPUB 需要原始 ZIP 檔案。');
      if ((await hashBlob(record.originalBlob)) !== document.hash) {
        throw new ReadableStorageError('hash-mismatch', 'EPUB 原始 ZIP 與文件 hash 不一致。');
      }
    }
    await this.putRecord('sources', record);
    this.validatedSources.set(document.id, record);
    return record;
  }

  private writeNote(
    note: ReadableNoteInput,
    document: ReadableDocument,
    options: PutNoteOptions,
    blocks?: ReadonlyMap<string, ReadableBlock>,
  ): Promise<ReadableNote> {
    const time = now();
    const record = validateNote(
      { ...note, accountKey: this.accountKey, createdAt: note.createdAt ?? time, updatedAt: note.updatedAt ?? time },
      this.accountKey,
      document,
      blocks,
    );
    const draftKey = draftKeyOf(record.documentId, record.documentHash, record.locator);
    const stores: ReadableObjectStore[] = options.clearDraft ? ['notes', 'drafts'] : ['notes'];
    return this.run(stores, 'readwrite', (transaction) => {
      transaction.objectStore('notes').put(record);
      if (options.clearDraft) transaction.objectStore('drafts').delete(draftKey);
      return () => record;
    });
  }

  private putRecord(name: ReadableObjectStore, record: unknown): Promise<void> {
    return this.run(name, 'readwrite', (transaction) => {
      transaction.objectStore(name).put(record);
      return () => undefined;
    });
  }

  /** One transaction; it settles when the transaction has completed, so a resolved write is committed. */
  private run<T>(names: ReadableObjectStore | ReadableObjectStore[], mode: IDBTransactionMode, work: TransactionWork<T>): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      let transaction: IDBTransaction;
      try {
        transaction = this.database.transaction(names, mode);
      } catch (error) {
        reject(error);
        return;
      }
      let failure: unknown;
      transaction.onerror = (event) => {
        const target = event.target as IDBRequest | IDBTransaction | null;
        if (target && target !== transaction) {
          failure ??= (target as IDBRequest).error ?? new Error('Readable source IndexedDB request failed');
        } else {
          failure ??= transaction.error ?? new Error('Readable source transaction failed');
        }
      };
      transaction.onabort = () => reject(failure ?? transaction.error ?? new Error('Readable source transaction aborted'));
      let outcome: () => T;
      try {
        outcome = work(transaction);
      } catch (error) {
        failure = error;
        transaction.abort();
        return;
      }
      transaction.oncomplete = () => resolve(outcome());
    });
  }
}
