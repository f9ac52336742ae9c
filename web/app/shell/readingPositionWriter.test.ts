import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, test, vi, type MockInstance } from 'vitest';
import { DocumentWriteQueue, ReaderStore, readingPositionKey } from '../../store';
import { advanceWithStore, timersFakedBesideTheStore } from '../../store/testing/storeClock';
import { contentHash, documentId } from '../../store/testing/testFixtures';
import { BookGeneration } from './bookGuard';
import { POSITION_FLUSH_DELAY_MS, ReadingPositionWriter, type PositionRecord } from './readingPositionWriter';

const position = (page: number): PositionRecord => ({
  documentId,
  contentHash,
  title: 'Book',
  pageCount: 40,
  lastPageIndex: page,
  lastReadingView: 'reflow',
  lastReadingMode: 'page',
  lastPageOffset: 0,
});

let localWrites: string[];
let store: ReaderStore;
let putDocument: MockInstance<ReaderStore['putDocument']>;
let writer: ReadingPositionWriter;

beforeEach(async () => {
  store = await ReaderStore.open(new IDBFactory());
  putDocument = vi.spyOn(store, 'putDocument');
  vi.useFakeTimers({ toFake: [...timersFakedBesideTheStore] });
  localWrites = [];
  vi.stubGlobal('localStorage', {
    getItem: () => null,
    setItem: (key: string, value: string) => void localWrites.push(`${key}=${value}`),
    removeItem: () => undefined,
  });
  let tick = 0;
  writer = new ReadingPositionWriter({
    queue: new DocumentWriteQueue(),
    store: () => store,
    cover: () => 'data:image/jpeg;base64,AA==',
    now: () => new Date(Date.UTC(2026, 0, 1, 0, 0, tick++)).toISOString(),
  });
});

afterEach(() => {
  writer.dispose();
  vi.useRealTimers();
  store.close();
  vi.unstubAllGlobals();
});

describe('reading position writes', () => {
  test('twenty quick page moves write local storage twenty times and the record once, 300 ms after the last', async () => {
    for (let page = 1; page <= 20; page += 1) {
      writer.update('user-1', position(page));
      await advanceWithStore(100);
    }
    expect(localWrites).toHaveLength(20);
    expect(putDocument).not.toHaveBeenCalled();
    await advanceWithStore(POSITION_FLUSH_DELAY_MS - 100 - 1);
    expect(putDocument).not.toHaveBeenCalled();
    await advanceWithStore(1);
    expect(putDocument).toHaveBeenCalledTimes(1);
    expect(putDocument.mock.calls[0]![0]).toMatchObject({ lastPageIndex: 20, coverDataUrl: 'data:image/jpeg;base64,AA==' });
    expect(localWrites.at(-1)).toContain(readingPositionKey('user-1', contentHash));
  });

  test('a plain re-render with an equal position writes nothing and keeps the wait', async () => {
    writer.update('user-1', position(3));
    await advanceWithStore(200);
    writer.update('user-1', { ...position(3) });
    writer.update('user-1', { ...position(3) });
    expect(localWrites).toHaveLength(1);
    await advanceWithStore(100);
    expect(putDocument).toHaveBeenCalledTimes(1);
  });

  test('a flush writes at once and stamps the time of writing', async () => {
    writer.update('user-1', position(5));
    await writer.flush();
    expect(putDocument).toHaveBeenCalledTimes(1);
    expect(putDocument.mock.calls[0]![0].updatedAt).toBe('2026-01-01T00:00:01.000Z');
    await advanceWithStore(POSITION_FLUSH_DELAY_MS);
    expect(putDocument).toHaveBeenCalledTimes(1);
  });
});

describe('the store a position is written to', () => {
  test('is the one current when the position was taken, even when another is current by the flush', async () => {
    const other = await ReaderStore.open(new IDBFactory(), 'reader-store:other');
    let current: ReaderStore = store;
    const bound = new ReadingPositionWriter({ queue: new DocumentWriteQueue(), store: () => current, cover: () => undefined });
    try {
      bound.update('user-1', position(17));
      current = other;
      await bound.flush();
      expect((await store.getDocument(contentHash))?.lastPageIndex).toBe(17);
      expect(await other.getDocument(contentHash)).toBeUndefined();
    } finally {
      bound.dispose();
      other.close();
    }
  });
});

describe('the book-and-account generation', () => {
  test('grows once per change of book or account, not per render', () => {
    const generation = new BookGeneration<object>();
    const book = {};
    const counts = [
      generation.observe(book, null),
      generation.observe(book, null),
      generation.observe(book, null),
      generation.observe(book, 'user-2'),
      generation.observe(book, 'user-2'),
      generation.observe({}, 'user-2'),
    ];
    expect(counts).toEqual([1, 1, 1, 2, 2, 3]);
  });
});
