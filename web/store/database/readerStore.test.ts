import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import {
  currentReaderStore,
  existingReaderStore,
  openReaderStoreForUser,
  readerStoreKnownUnmade,
  readerStoreName,
  resetReaderStore,
} from './currentReaderStore';
import { setCurrentUserProvider } from './currentUser';
import { ReaderStore, shelfTitleMessage, unknownBookMessage } from './readerStore';
import { readerStoreLayout } from './readerStoreLayout';
import type { StudyDraft } from '../records/storeSchemas';
import {
  cachedResult,
  checkpoint,
  contentHash,
  documentId,
  documentRecord,
  noteId,
  otherContentHash,
} from '../testing/testFixtures';

let factory: IDBFactory;

beforeEach(() => {
  factory = new IDBFactory();
});

afterEach(() => {
  resetReaderStore();
  setCurrentUserProvider();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function withStore<T>(work: (store: ReaderStore) => Promise<T>): Promise<T> {
  const store = await ReaderStore.open(factory);
  try {
    return await work(store);
  } finally {
    store.close();
  }
}

describe('owner rule', () => {
  test('first sign-in claims the shared database; others get their own; signed out gets anonymous', async () => {
    const sequence: [string | null, string][] = [
      ['alice', 'reader-store'],
      [null, 'reader-store:anonymous'],
      ['bob', 'reader-store:bob'],
      ['alice', 'reader-store'],
    ];
    for (const [userId, expected] of sequence) {
      const store = await openReaderStoreForUser(userId, factory);
      expect(store.name).toBe(expected);
      store.close();
    }
    expect(await withStore((store) => store.getOwner())).toBe('alice');
  });

  test('a signed-out reader uses an unowned shared database, which a later sign-in claims with its records', async () => {
    const anonymous = await openReaderStoreForUser(null, factory);
    expect(anonymous.name).toBe('reader-store');
    await anonymous.putDocument(documentRecord());
    anonymous.close();

    const alice = await openReaderStoreForUser('alice', factory);
    expect(alice.name).toBe('reader-store');
    expect(await alice.getOwner()).toBe('alice');
    expect((await alice.getDocument(contentHash))?.title).toBe('Renal Physiology');
    alice.close();
  });

  test('claimOwner writes the owner record; claimOwnerIfUnowned keeps an existing owner', async () => {
    await withStore(async (store) => {
      expect(await store.getOwner()).toBeNull();
      await store.claimOwner('zed');
      expect(await store.claimOwnerIfUnowned('amy')).toBe('zed');
      expect(await store.getOwner()).toBe('zed');
    });
  });

  test.each([
    ['u-1', 'reader-store:u-1'],
    [null, 'reader-store:anonymous'],
  ])('readerStoreName(%s)', (userId, name) => {
    expect(readerStoreName(userId)).toBe(name);
  });
});

/** Creates the database at an older version, shaped and filled by `setUp` in its upgrade. */
function createOldDatabase(version: number, setUp: (db: IDBDatabase, transaction: IDBTransaction) => void): Promise<void> {
  return new Promise<void>((resolve, reject) => {
    const request = factory.open('reader-store', version);
    request.onupgradeneeded = () => setUp(request.result, request.transaction!);
    request.onsuccess = () => {
      request.result.close();
      resolve();
    };
    request.onerror = () => reject(request.error);
  });
}

describe('upgrade', () => {
  test('opening a database of an older version adds the missing stores and keeps every record', async () => {
    await createOldDatabase(12, (db, transaction) => {
      db.createObjectStore('documents', { keyPath: 'contentHash' });
      db.createObjectStore('studyNotes', { keyPath: 'noteId' }).createIndex('byDocument', 'documentId');
      // An old record that today's schema would refuse is still kept untouched.
      transaction.objectStore('documents').put({ contentHash, legacy: true });
      transaction.objectStore('studyNotes').put({ noteId: noteId(1), documentId, body: 'old note' });
    });

    await withStore(async (store) => {
      expect(await store.getDocument(contentHash)).toEqual({ contentHash, legacy: true });
      expect(await store.listStudyNotes(documentId)).toEqual([{ noteId: noteId(1), documentId, body: 'old note' }]);
    });
    const names = await new Promise<string[]>((resolve) => {
      const request = factory.open('reader-store');
      request.onsuccess = () => {
        const db = request.result;
        resolve([...db.objectStoreNames]);
        db.close();
      };
    });
    expect(names.sort()).toEqual(readerStoreLayout.map((store) => store.name).sort());
  });
});

/** Every record of a store as the database holds it, and the store's index names, read without `ReaderStore`. */
function rawStore(name: string): Promise<{ records: unknown[]; indexes: string[] }> {
  return new Promise((resolve, reject) => {
    const request = factory.open('reader-store');
    request.onsuccess = () => {
      const db = request.result;
      const store = db.transaction(name).objectStore(name);
      const read = store.getAll();
      read.onsuccess = () => {
        resolve({ records: read.result, indexes: [...store.indexNames].sort() });
        db.close();
      };
      read.onerror = () => reject(read.error);
    };
    request.onerror = () => reject(request.error);
  });
}

describe('drafts of a page', () => {
  const otherDocumentId = '0b6d2c1e-5b1f-8a3c-9d2e-1f0a2b3c4d60';
  const draftId = (n: number) => `3e9f5a41-8e42-4d6f-9a51-${n.toString(16).padStart(12, '0')}`;
  const draft = (n: number, kind: StudyDraft['kind'], pageIndex: number, updatedAt: string, ofDocument = documentId): StudyDraft => ({
    draftId: draftId(n),
    documentId: ofDocument,
    kind,
    pageIndex,
    sourceExcerpt: `passage ${n}`,
    body: kind === 'note' ? `note ${n}` : '',
    front: kind === 'card' ? `front ${n}` : '',
    back: kind === 'card' ? `back ${n}` : '',
    createdAt: '2024-01-01T00:00:00.000Z',
    updatedAt,
  });
  const drafts = [
    draft(1, 'note', 3, '2024-01-01T00:00:00.000Z'),
    draft(2, 'note', 3, '2024-03-01T00:00:00.000Z'),
    draft(3, 'card', 3, '2024-02-01T00:00:00.000Z'),
    draft(4, 'note', 4, '2024-02-01T00:00:00.000Z'),
    draft(5, 'note', 3, '2024-02-01T00:00:00.000Z', otherDocumentId),
  ];
  // Kept by an older build though today's schema refuses it: no page, so no page lists it.
  const withoutPage = { ...draft(6, 'note', 0, '2024-04-01T00:00:00.000Z'), pageIndex: undefined };
  const lookups: [string, string, StudyDraft['kind'], number, StudyDraft[]][] = [
    ['newest first', documentId, 'note', 3, [drafts[1], drafts[0]]],
    ['of the kind asked for', documentId, 'card', 3, [drafts[2]]],
    ['of the page asked for', documentId, 'note', 4, [drafts[3]]],
    ['of the book asked for', otherDocumentId, 'note', 3, [drafts[4]]],
    ['none on a page without drafts', documentId, 'note', 0, []],
  ];

  test('a version-16 database opens with every draft unchanged, each found through its page', async () => {
    await createOldDatabase(16, (db, transaction) => {
      for (const layout of readerStoreLayout) {
        const keyPath = typeof layout.keyPath === 'string' ? layout.keyPath : [...layout.keyPath];
        const created = db.createObjectStore(layout.name, { keyPath });
        if (layout.byDocument) created.createIndex('byDocument', 'documentId');
      }
      for (const stored of [...drafts, withoutPage]) transaction.objectStore('studyDrafts').put(stored);
    });
    const before = await rawStore('studyDrafts');

    await withStore(async (store) => {
      for (const [lookup, ofDocument, kind, pageIndex, expected] of lookups) {
        expect(await store.listStudyDraftsOnPage(ofDocument, kind, pageIndex), lookup).toEqual(expected);
      }
      expect((await store.listStudyDrafts(documentId)).map((stored) => stored.draftId)).toEqual(
        [withoutPage, drafts[1], drafts[2], drafts[3], drafts[0]].map((stored) => stored.draftId),
      );
    });
    const after = await rawStore('studyDrafts');
    expect(after.records).toStrictEqual(before.records);
    expect(before.indexes).toEqual(['byDocument']);
    expect(after.indexes).toEqual(['byDocument', 'byPage']);
  });

  test('a new database finds each written draft through its page', async () => {
    await withStore(async (store) => {
      for (const stored of drafts) await store.putStudyDraft(stored);
      for (const [lookup, ofDocument, kind, pageIndex, expected] of lookups) {
        expect(await store.listStudyDraftsOnPage(ofDocument, kind, pageIndex), lookup).toEqual(expected);
      }
    });
  });
});

describe('shelf entries', () => {
  const cover = `data:image/jpeg;base64,${'A'.repeat(64)}`;

  test('opening a version-15 database gives each stored book a shelf entry and keeps every record', async () => {
    const books = [
      documentRecord({ coverDataUrl: cover, lastPageIndex: 7 }),
      documentRecord({ contentHash: otherContentHash, title: 'Hidden one', shelfTitle: 'Renamed', shelfHidden: true }),
    ];
    await createOldDatabase(15, (db, transaction) => {
      for (const layout of readerStoreLayout.filter((store) => store.name !== 'shelfEntries')) {
        const keyPath = typeof layout.keyPath === 'string' ? layout.keyPath : [...layout.keyPath];
        const created = db.createObjectStore(layout.name, { keyPath });
        if (layout.byDocument) created.createIndex('byDocument', 'documentId');
      }
      for (const book of books) transaction.objectStore('documents').put(book);
      transaction.objectStore('studyNotes').put({ noteId: noteId(1), documentId, body: 'kept' });
    });

    await withStore(async (store) => {
      expect(await store.getDocument(contentHash)).toEqual(books[0]);
      expect(await store.getDocument(otherContentHash)).toEqual(books[1]);
      expect(await store.listStudyNotes(documentId)).toEqual([{ noteId: noteId(1), documentId, body: 'kept' }]);
      const { coverDataUrl: _cover, ...withoutCover } = books[0];
      const byHash = (a: { contentHash: string }, b: { contentHash: string }) => a.contentHash.localeCompare(b.contentHash);
      expect((await store.listShelfEntries()).sort(byHash)).toEqual([withoutCover, books[1]].sort(byHash));
    });
  });

  test('every book write updates its entry, which never carries the cover', async () => {
    await withStore(async (store) => {
      await store.putDocument(documentRecord({ coverDataUrl: cover }));
      await store.updateDocumentShelf(contentHash, { title: 'Renamed', hidden: true });
      await store.putDocument(documentRecord({ coverDataUrl: cover, lastPageIndex: 40, updatedAt: '2024-05-02T10:00:00Z' }));
      const [entry] = await store.listShelfEntries();
      expect(entry).toMatchObject({ shelfTitle: 'Renamed', shelfHidden: true, lastPageIndex: 40, updatedAt: '2024-05-02T10:00:00Z' });
      expect(entry).not.toHaveProperty('coverDataUrl');
      expect((await store.getDocument(contentHash))?.coverDataUrl).toBe(cover);
    });
  });

  test('a refused book write leaves its entry as it was', async () => {
    await withStore(async (store) => {
      await store.putDocument(documentRecord({ title: 'Kept' }));
      await expect(store.updateDocumentShelf(contentHash, { title: ' ' })).rejects.toMatchObject({ code: 'shelf-title-invalid' });
      await expect(store.putDocument(documentRecord({ pageCount: 0 }))).rejects.toThrow();
      expect((await store.listShelfEntries()).map((entry) => [entry.title, entry.shelfTitle, entry.pageCount])).toEqual([['Kept', undefined, 120]]);
    });
  });
});

describe('book records', () => {
  test('putDocument keeps a stored shelf title and hidden flag unless the record brings its own', async () => {
    await withStore(async (store) => {
      await store.putDocument(documentRecord({ shelfTitle: 'My kidney book', shelfHidden: true }));
      await store.putDocument(documentRecord({ lastPageIndex: 40 }));
      expect(await store.getDocument(contentHash)).toMatchObject({
        lastPageIndex: 40,
        shelfTitle: 'My kidney book',
        shelfHidden: true,
      });
      await store.putDocument(documentRecord({ shelfTitle: 'Renamed', shelfHidden: false }));
      expect(await store.getDocument(contentHash)).toMatchObject({ shelfTitle: 'Renamed', shelfHidden: false });
    });
  });

  test('a source PDF is kept whole and as given', async () => {
    await withStore(async (store) => {
      const bytes = new Uint8Array([0x25, 0x50, 0x44, 0x46, 0x2d]);
      await store.putSourcePdf({ contentHash, fileName: 'kidney.pdf', data: new File([bytes], 'kidney.pdf') });
      const stored = await store.getSourcePdf(contentHash);
      expect(stored?.fileName).toBe('kidney.pdf');
      expect(stored?.data).toBeInstanceOf(Blob);
      expect(new Uint8Array(await stored!.data.arrayBuffer())).toEqual(bytes);
    });
  });

  test('listDocuments orders by updatedAt as instants, newest first', async () => {
    await withStore(async (store) => {
      // As text the +08:00 time sorts after the Z time, but it is three hours earlier.
      await store.putDocument(documentRecord({ updatedAt: '2024-05-01T12:00:00+08:00' }));
      await store.putDocument(
        documentRecord({ contentHash: otherContentHash, updatedAt: '2024-05-01T07:00:00Z', title: 'Later' }),
      );
      expect((await store.listDocuments()).map((record) => record.title)).toEqual(['Later', 'Renal Physiology']);
    });
  });

  test.each([
    ['200 characters after trimming', `  ${'書'.repeat(200)}  `, '書'.repeat(200)],
    ['201 characters', '書'.repeat(201), shelfTitleMessage],
    ['only spaces', '   ', shelfTitleMessage],
  ])('updateDocumentShelf with a title of %s', async (_, title, outcome) => {
    await withStore(async (store) => {
      await store.putDocument(documentRecord());
      const update = store.updateDocumentShelf(contentHash, { title });
      if (outcome === shelfTitleMessage) {
        await expect(update).rejects.toMatchObject({ code: 'shelf-title-invalid', message: shelfTitleMessage });
        expect((await store.getDocument(contentHash))?.shelfTitle).toBeUndefined();
      } else {
        await update;
        const stored = await store.getDocument(contentHash);
        expect(stored?.shelfTitle).toBe(outcome);
        expect(stored?.updatedAt).toBe('2024-05-01T10:00:00.000Z');
      }
    });
  });

  test('updateDocumentShelf with hidden only keeps the title; an unknown book fails', async () => {
    await withStore(async (store) => {
      await store.putDocument(documentRecord({ shelfTitle: 'Kept' }));
      await store.updateDocumentShelf(contentHash, { hidden: true });
      expect(await store.getDocument(contentHash)).toMatchObject({ shelfTitle: 'Kept', shelfHidden: true });
      await expect(store.updateDocumentShelf(otherContentHash, { hidden: true })).rejects.toMatchObject({
        code: 'document-not-found',
        message: unknownBookMessage,
      });
    });
  });
});

describe('cached results', () => {
  const minute = (n: number) => new Date(Date.UTC(2024, 0, 1, 0, n)).toISOString();

  test.each([
    [503, 3],
    [20, 0],
  ])('pruneResults keeps the 500 most recently used of %i results', async (total, deleted) => {
    await withStore(async (store) => {
      for (let n = 0; n < total; n += 1) await store.putResult(cachedResult(n, minute(n)));
      expect(await store.pruneResults(documentId, 500)).toBe(deleted);
      for (let n = 0; n < Math.min(total, 5); n += 1) {
        expect(await store.getResult(cachedResult(n, minute(n)).key)).toEqual(n < deleted ? undefined : expect.anything());
      }
    });
  });

  test('pruneResults never deletes nor counts the results in use', async () => {
    await withStore(async (store) => {
      for (let n = 0; n < 4; n += 1) await store.putResult(cachedResult(n, minute(n)));
      const oldest = cachedResult(0, minute(0)).key;
      expect(await store.pruneResults(documentId, 2, new Set([oldest]))).toBe(1);
      expect(await store.getResult(oldest)).toBeDefined();
      expect(await store.getResult(cachedResult(1, minute(1)).key)).toBeUndefined();
    });
  });

  test('pruneResults compares lastUsedAt as instants', async () => {
    await withStore(async (store) => {
      const older = cachedResult(1, '2024-01-01T10:00:00+08:00');
      const newer = cachedResult(2, '2024-01-01T03:00:00Z');
      await store.putResult(older);
      await store.putResult(newer);
      expect(await store.pruneResults(documentId, 1)).toBe(1);
      expect(await store.getResult(older.key)).toBeUndefined();
      expect(await store.getResult(newer.key)).toBeDefined();
    });
  });
});

describe('validation before writing', () => {
  test('an invalid checkpoint is refused and the stored one stays as it was', async () => {
    await withStore(async (store) => {
      const stored = await store.putChapterCheckpoint(checkpoint());
      const invalid = checkpoint({ pages: [{ pageIndex: 12, status: 'ready' }, { pageIndex: 25, status: 'ready' }] });
      await expect(store.putChapterCheckpoint(invalid)).rejects.toThrow('pageIndex must be inside the checkpoint page window');
      expect(await store.getChapterCheckpoint('checkpoint-1')).toEqual(stored);
    });
  });

  test('a put stores the normalised record: trimmed, defaults filled in, undeclared fields dropped', async () => {
    await withStore(async (store) => {
      await store.putStudyNote({
        noteId: noteId(2),
        documentId,
        pageIndex: 0,
        sourceExcerpt: '  The nephron  ',
        body: 'note',
        createdAt: '2024-05-01T10:00:00Z',
        updatedAt: '2024-05-01T10:00:00Z',
        draft: true,
      } as never);
      const [note] = await store.listStudyNotes(documentId);
      expect(note.sourceExcerpt).toBe('The nephron');
      expect(note).not.toHaveProperty('draft');
    });
  });

  test('records with composite keys are found by their key parts', async () => {
    await withStore(async (store) => {
      const chapter = (chapterId: string, pageStart: number) => ({
        chapterId,
        documentId,
        title: chapterId,
        pageStart,
        pageEnd: pageStart + 5,
        modelId: 'm1',
        provider: 'stand-in',
        sections: [],
        verificationStatus: 'pending' as const,
        createdAt: '2024-05-01T10:00:00Z',
        updatedAt: '2024-05-01T10:00:00Z',
      });
      await store.putTranslatedChapter(chapter('s2', 30));
      await store.putTranslatedChapter(chapter('s1', 10));
      expect((await store.getTranslatedChapter(documentId, 's2'))?.pageStart).toBe(30);
      expect((await store.listTranslatedChapters(documentId)).map((c) => c.chapterId)).toEqual(['s1', 's2']);
    });
  });
});

describe('currentReaderStore', () => {
  test('without IndexedDB it yields nothing and logs once until a reset', async () => {
    vi.stubGlobal('indexedDB', undefined);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(await currentReaderStore()).toBeUndefined();
    expect(await currentReaderStore()).toBeUndefined();
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn).toHaveBeenCalledWith('[Reader store] unavailable: IndexedDB is not available');

    vi.stubGlobal('indexedDB', factory);
    resetReaderStore();
    expect(await currentReaderStore()).toBeInstanceOf(ReaderStore);
  });

  test('opens the database of the current user once and again after a reset', async () => {
    vi.stubGlobal('indexedDB', factory);
    (await openReaderStoreForUser('alice', factory)).close();
    setCurrentUserProvider(async () => ({ id: 'bob' }));
    const first = await currentReaderStore();
    expect(first?.name).toBe('reader-store:bob');
    expect(await currentReaderStore()).toBe(first);

    setCurrentUserProvider(async () => {
      throw new Error('session unreadable');
    });
    resetReaderStore();
    expect((await currentReaderStore())?.name).toBe('reader-store:anonymous');
  });

  test('a store that finishes opening after a reset is closed and handed to nobody', async () => {
    vi.stubGlobal('indexedDB', factory);
    (await openReaderStoreForUser('alice', factory)).close();
    let signIn!: (user: { id: string }) => void;
    setCurrentUserProvider(() => new Promise((resolve) => (signIn = resolve)));
    const late = currentReaderStore();
    resetReaderStore();
    const close = vi.spyOn(ReaderStore.prototype, 'close');
    signIn({ id: 'carol' });
    expect(await late).toBeUndefined();
    expect(close.mock.contexts.map((store) => (store as ReaderStore).name)).toContain('reader-store:carol');

    setCurrentUserProvider(async () => ({ id: 'alice' }));
    expect((await currentReaderStore())?.name).toBe('reader-store');
  });

  test('two accounts opening at once never both claim the shared database', async () => {
    const [alice, bob] = await Promise.all([
      openReaderStoreForUser('alice', factory),
      openReaderStoreForUser('bob', factory),
    ]);
    const owner = await withStore((store) => store.getOwner());
    const [claimant, other] = owner === 'alice' ? [alice, bob] : [bob, alice];
    expect(claimant.name).toBe('reader-store');
    expect(other.name).toBe(readerStoreName(owner === 'alice' ? 'bob' : 'alice'));
    alice.close();
    bob.close();
  });

  const databaseNames = async () => (await factory.databases()).map((database) => database.name);

  test.each([
    ['a first start', false, undefined, undefined],
    ['a database made before', true, undefined, 'reader-store'],
    ['a platform that cannot list its databases', false, 'missing', 'reader-store'],
    ['a platform whose list fails', false, 'failing', 'reader-store'],
  ] as const)('existingReaderStore on %s', async (_case, madeBefore, listing, expected) => {
    vi.stubGlobal('indexedDB', factory);
    if (madeBefore) (await openReaderStoreForUser(null, factory)).close();
    if (listing === 'missing') Object.defineProperty(factory, 'databases', { value: undefined, configurable: true });
    if (listing === 'failing') vi.spyOn(factory, 'databases').mockRejectedValue(new Error('not listed'));
    expect((await existingReaderStore())?.name).toBe(expected);
    vi.restoreAllMocks();
    Reflect.deleteProperty(factory, 'databases');
    expect(await databaseNames()).toEqual(expected ? ['reader-store'] : []);
  });

  test('existingReaderStore gives the store once anything opened it, and looks again after a reset; until then a database found unmade is known at once', async () => {
    vi.stubGlobal('indexedDB', factory);
    expect(readerStoreKnownUnmade()).toBe(false);
    expect(await existingReaderStore()).toBeUndefined();
    expect(readerStoreKnownUnmade()).toBe(true);
    const opened = currentReaderStore();
    expect(readerStoreKnownUnmade()).toBe(false);
    expect(await existingReaderStore()).toBe(await opened);

    resetReaderStore();
    setCurrentUserProvider(async () => ({ id: 'dana' }));
    expect((await existingReaderStore())?.name).toBe('reader-store');
    expect(readerStoreKnownUnmade()).toBe(false);
  });

  test('an open connection closes when the database is deleted', async () => {
    const store = await ReaderStore.open(factory);
    await new Promise<void>((resolve, reject) => {
      const request = factory.deleteDatabase('reader-store');
      request.onsuccess = () => resolve();
      request.onblocked = () => reject(new Error('blocked'));
    });
    await expect(store.getOwner()).rejects.toThrow();
  });
});
