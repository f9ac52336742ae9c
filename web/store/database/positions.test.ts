import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { DocumentWriteQueue } from './documentWriteQueue';
import { readStoredValue, removeStoredValue, storedKeys, userSettingsKey, writeStoredValue } from './localStore';
import { ReaderStore } from './readerStore';
import { readingPositionKey, restoreReadingPosition, saveReadingPosition, type ReadingPosition } from './readingPosition';
import type { DocumentRecord } from '../records/storeSchemas';
import { contentHash, documentRecord } from '../testing/testFixtures';

/** A plain in-memory Storage for tests. */
class MemoryStorage implements Storage {
  private readonly values = new Map<string, string>();
  get length() {
    return this.values.size;
  }
  clear() {
    this.values.clear();
  }
  getItem(key: string) {
    return this.values.get(key) ?? null;
  }
  key(index: number) {
    return [...this.values.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.values.delete(key);
  }
  setItem(key: string, value: string) {
    this.values.set(key, String(value));
  }
}

let storage: MemoryStorage;

beforeEach(() => {
  storage = new MemoryStorage();
  vi.stubGlobal('localStorage', storage);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('key-value wrapper', () => {
  test('a value under the legacy key is moved to the current key on first read', () => {
    storage.setItem('brindova_user_settings', '{"theme":"dark"}');
    expect(readStoredValue(userSettingsKey)).toBe('{"theme":"dark"}');
    expect(storage.getItem(userSettingsKey)).toBe('{"theme":"dark"}');
    expect(storage.getItem('brindova_user_settings')).toBeNull();
  });

  test('removeStoredValue removes the key and its legacy key', () => {
    storage.setItem(userSettingsKey, 'new');
    storage.setItem('brindova_user_settings', 'old');
    removeStoredValue(userSettingsKey);
    expect(storage.length).toBe(0);
  });

  test('without storage reads give nothing and writes do nothing; a full storage reaches the writer', () => {
    vi.stubGlobal('localStorage', undefined);
    expect(readStoredValue(userSettingsKey)).toBeUndefined();
    expect(() => writeStoredValue(userSettingsKey, 'x')).not.toThrow();
    vi.stubGlobal('localStorage', {
      ...storage,
      setItem: () => {
        throw new DOMException('full', 'QuotaExceededError');
      },
    });
    expect(() => writeStoredValue(userSettingsKey, 'x')).toThrow('full');
  });

  test('storedKeys lists the session and the settings', () => {
    expect(storedKeys).toEqual(['quillmere_auth_session', 'quillmere_user_settings']);
  });
});

describe('reading position', () => {
  const record = (overrides: Partial<DocumentRecord> = {}) =>
    ({
      ...documentRecord(),
      lastPageIndex: 7,
      lastPageOffset: 0.25,
      lastReadingMode: 'page',
      lastReadingView: 'page',
      updatedAt: '2024-05-01T10:00:00.000Z',
      ...overrides,
    }) as DocumentRecord;
  const local = (overrides: Record<string, unknown> = {}): ReadingPosition =>
    ({ pageIndex: 12, offset: 0.5, mode: 'chapter', view: 'reflow', updatedAt: '2024-05-01T10:00:00.000Z', ...overrides }) as ReadingPosition;

  test('the key names the account (or anonymous) and the book', () => {
    expect(readingPositionKey('user-1', contentHash)).toBe(`quillmere-reading-position:user-1:${contentHash}`);
    expect(readingPositionKey(null, contentHash)).toBe(`quillmere-reading-position:anonymous:${contentHash}`);
  });

  test.each([
    ['newer than the record', local({ updatedAt: '2024-05-01T10:00:01Z' }), 12],
    ['at the same instant as the record', local({ updatedAt: '2024-05-01T18:00:00+08:00' }), 12],
    ['older than the record', local({ updatedAt: '2024-05-01T09:59:59Z' }), 7],
    ['with an unknown mode', local({ mode: 'scroll', updatedAt: '2025-01-01T00:00:00Z' }), 7],
    ['with a time that is no date', local({ updatedAt: 'yesterday' }), 7],
  ])('a local position %s', (_, position, page) => {
    saveReadingPosition('u', contentHash, position);
    const restored = restoreReadingPosition('u', contentHash, record(), 100);
    expect(restored.pageIndex).toBe(page);
    if (page === 7) expect(restored).toEqual({ pageIndex: 7, offset: 0.25, mode: 'page', view: 'page', updatedAt: '2024-05-01T10:00:00.000Z' });
  });

  test.each([
    [{ pageIndex: 250 }, 100, 99, 0.5],
    [{ offset: 1.7 }, 100, 12, 1],
    [{ offset: -0.2 }, 100, 12, 0],
    [{ pageIndex: 3 }, 0, 0, 0.5],
  ])('clamps %o in a book of %i pages', (overrides, pageCount, page, offset) => {
    saveReadingPosition(null, contentHash, local(overrides));
    expect(restoreReadingPosition(null, contentHash, undefined, pageCount)).toMatchObject({ pageIndex: page, offset });
  });

  test('no record and no local value restore the defaults', () => {
    storage.setItem(readingPositionKey(null, contentHash), 'not json');
    expect(restoreReadingPosition(null, contentHash, null, 10)).toEqual({
      pageIndex: 0,
      offset: 0,
      mode: 'chapter',
      view: 'reflow',
      updatedAt: '1970-01-01T00:00:00.000Z',
    });
  });

  test('signed out and signed in keep separate positions of the same book', () => {
    saveReadingPosition(null, contentHash, local({ pageIndex: 1 }));
    saveReadingPosition('u', contentHash, local({ pageIndex: 2 }));
    expect(restoreReadingPosition(null, contentHash, null, 10).pageIndex).toBe(1);
    expect(restoreReadingPosition('u', contentHash, null, 10).pageIndex).toBe(2);
  });

  test('a position that cannot be written is ignored', () => {
    vi.stubGlobal('localStorage', {
      setItem: () => {
        throw new Error('full');
      },
    });
    expect(() => saveReadingPosition('u', contentHash, local())).not.toThrow();
  });
});

describe('DocumentWriteQueue', () => {
  const cover = (name: string) => `data:image/jpeg;base64,${name}`;
  let store: ReaderStore;

  beforeEach(async () => {
    store = await ReaderStore.open(new IDBFactory());
  });
  afterEach(() => store.close());

  test('writes run in order, and a cover queued between two writes survives', async () => {
    const queue = new DocumentWriteQueue();
    await store.putDocument(documentRecord());
    void queue.write(store, documentRecord({ lastPageIndex: 10 }));
    void queue.updateCover(store, contentHash, cover('first'));
    void queue.write(Promise.resolve(store), documentRecord({ lastPageIndex: 11 }));
    await queue.flush();
    expect(await store.getDocument(contentHash)).toMatchObject({ lastPageIndex: 11, coverDataUrl: cover('first') });
  });

  test('a write without a cover keeps the stored cover; one with a cover replaces it', async () => {
    const queue = new DocumentWriteQueue();
    await queue.write(store, documentRecord({ coverDataUrl: cover('a') }));
    await queue.write(store, documentRecord({ lastPageIndex: 5 }));
    expect((await store.getDocument(contentHash))?.coverDataUrl).toBe(cover('a'));
    await queue.write(store, documentRecord({ coverDataUrl: cover('b') }));
    expect((await store.getDocument(contentHash))?.coverDataUrl).toBe(cover('b'));
  });

  test('a failed write does not stop the queue; without a store nothing is written', async () => {
    const queue = new DocumentWriteQueue();
    const failed = queue.write(store, documentRecord({ title: '   ' }));
    const next = queue.write(store, documentRecord({ lastPageIndex: 9 }));
    await expect(failed).rejects.toThrow();
    await next;
    expect((await store.getDocument(contentHash))?.lastPageIndex).toBe(9);
    await queue.write(undefined, documentRecord({ lastPageIndex: 1 }));
    await queue.updateCover(store, 'f'.repeat(64), cover('x'));
    expect((await store.getDocument(contentHash))?.lastPageIndex).toBe(9);
  });
});
