import { IDBFactory, IDBObjectStore } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { hashBlob } from '../../store';
import { createArticleDocument } from '../importers/articleDocument';
import { readableDocumentId, type ReadableDocument, type ReadableLocator } from './readableDocument';
import { ReadableSourceStore } from './readableSourceStore';
import { readableAccountKey, readableSourcesDatabaseName } from './readableSourcesLayout';

let factory: IDBFactory;
let store: ReadableSourceStore;

const text = 'Alpha paragraph.\r\n\r\nBeta paragraph.\r\n\r\nGamma paragraph.';
const article = (title = 'Article') => createArticleDocument({ text, title });
const locatorOf = (document: ReadableDocument, index: number) => document.sections[0].blocks[index].locator;

/** A one-block EPUB document for a stored file of this hash. */
function epubBook(hash: string): ReadableDocument {
  const base = article();
  return {
    ...base,
    id: readableDocumentId('epub', hash),
    hash,
    format: 'epub',
    sourceLocator: { kind: 'file', name: 'b.epub' },
    sourceText: '[]',
    sections: [{ ...base.sections[0], blocks: [{ blockId: 'b', kind: 'paragraph', text: 'x', readingOrder: 0, locator: { kind: 'epub-spine', spineHref: 'a.xhtml', blockIndex: 0 } }] }],
  } as ReadableDocument;
}

function rawPut(record: unknown): Promise<void> {
  return new Promise((resolve, reject) => {
    const request = factory.open(readableSourcesDatabaseName(readableAccountKey('reader-1')));
    request.onsuccess = () => {
      const transaction = request.result.transaction('sources', 'readwrite');
      transaction.objectStore('sources').put(record);
      transaction.oncomplete = () => {
        request.result.close();
        resolve();
      };
      transaction.onerror = () => reject(transaction.error);
    };
  });
}

beforeEach(async () => {
  factory = new IDBFactory();
  store = await ReadableSourceStore.open('reader-1', factory);
});

afterEach(async () => {
  await store.close();
  vi.restoreAllMocks();
});

describe('ReadableSourceStore', () => {
  it.each([[''], ['  ']])('refuses the blank account id %j', async (id) => {
    await expect(ReadableSourceStore.open(id, factory)).rejects.toMatchObject({ code: 'account-mismatch', message: '需要有效的本機帳號識別。' });
  });

  it('the same text pasted twice is one document that keeps its position; the source locator is replaced', async () => {
    const first = article();
    await store.putSource(first, { lastLocator: locatorOf(first, 2) });
    const again = createArticleDocument({ text, title: 'Renamed', label: '剪貼簿' });
    expect(again.id).toBe(first.id);
    const stored = await store.putSource(again);
    expect(stored.lastLocator).toEqual(locatorOf(first, 2));
    expect((await store.getSource(first.id))?.document.title).toBe('Renamed');
  });

  it('lists the records that pass, newest first as instants, and counts the refused ones without touching them', async () => {
    const older = createArticleDocument('Older text.');
    const newer = createArticleDocument('Newer text.');
    await store.putSource(older);
    await store.putSource(newer);
    const damaged = { ...(await store.getSource(older.id))!, accountKey: 'f'.repeat(64) };
    await rawPut(damaged);
    await rawPut({ ...(await store.getSource(newer.id))!, updatedAt: '2099-01-01T08:00:00+08:00' });
    const third = createArticleDocument('Third text.');
    await rawPut({ ...(await store.putSource(third)), updatedAt: '2099-01-01T01:00:00Z' });
    const listing = await store.listSources();
    expect(listing.refusedCount).toBe(1);
    expect(listing.sources.map((record) => record.documentId)).toEqual([third.id, newer.id]);
    await expect(store.getSource(older.id)).rejects.toMatchObject({ code: 'account-mismatch', message: '來源不屬於目前帳號。' });
  });

  it('a document that validates replaces a damaged stored record of its id', async () => {
    const document = article();
    await rawPut({ accountKey: store.accountKey, documentId: document.id, document: { ...document, sourceText: 'tampered' }, updatedAt: '2026-01-01T00:00:00Z', lastLocator: locatorOf(document, 0) });
    const written = await store.putSource(document);
    expect(written.lastLocator).toBeUndefined();
    expect((await store.getSource(document.id))?.document.sourceText).toBe(text);
  });

  it.each([
    ['a time that is no date', () => ({ updatedAt: '2026-02-30T00:00:00Z' }), 'invalid-record', '來源保存時間無效。'],
    ['a document of another id', (d: ReadableDocument) => ({ document: { ...d, id: readableDocumentId('subtitle', d.hash) } }), 'document-mismatch', '來源記錄的文件識別不一致。'],
    ['a foreign position', () => ({ lastLocator: { kind: 'subtitle-cue', cueId: 'x', startMs: 0, endMs: 1 } }), 'locator-mismatch', '字幕定位不能套用在文章來源。'],
  ])('refuses a stored record with %s on read', async (_, change, code, message) => {
    const document = article();
    await rawPut({ ...(await store.putSource(document)), ...change(document) });
    await expect(store.getSource(document.id)).rejects.toMatchObject({ code, message });
  });

  it('stores an EPUB only with its file and refuses it on read once the file no longer hashes to it', async () => {
    const file = new Blob([new Uint8Array([1, 2, 3])]);
    const book = epubBook(await hashBlob(file));
    await expect(store.putSource(book)).rejects.toMatchObject({ code: 'source-blob-missing', message: '儲存 EPUB 需要原始 ZIP 檔案。' });
    await expect(store.putSource(book, { originalBlob: new Blob(['other']) })).rejects.toMatchObject({ code: 'hash-mismatch', message: 'EPUB 原始 ZIP 與文件 hash 不一致。' });
    const written = await store.putSource(book, { originalBlob: file });
    expect((await store.getSource(book.id))?.originalBlob).toBeInstanceOf(Blob);
    await rawPut({ ...written, originalBlob: new Blob(['changed']) });
    await expect(store.getSource(book.id)).rejects.toMatchObject({ code: 'hash-mismatch', message: 'EPUB 原始 ZIP 已與文件 hash 不一致。' });
  });

  it.each([
    ['whose data the platform can no longer read', () => Promise.reject(new DOMException('The file could not be read.', 'NotReadableError')), 'source-blob-unreadable', 'EPUB 原始檔已無法讀取，請重新加入同一份原檔。'],
    ['that no longer hashes to its document', () => Promise.resolve(new Uint8Array([9, 9, 9]).buffer), 'hash-mismatch', 'EPUB 原始 ZIP 已與文件 hash 不一致。'],
  ])('lists an EPUB with a stored file %s beside the others, and refuses it when it is opened', async (_, read, code, message) => {
    const file = new Blob([new Uint8Array([1, 2, 3])]);
    const book = epubBook(await hashBlob(file));
    await store.putSource(book, { originalBlob: file });
    await store.putSource(article());
    const arrayBuffer = vi.spyOn(Blob.prototype, 'arrayBuffer').mockImplementation(read);
    const listing = await store.listSources();
    expect(listing.refusedCount).toBe(0);
    expect(listing.sources.map((record) => record.document.format).sort()).toEqual(['article-text', 'epub']);
    expect(arrayBuffer).not.toHaveBeenCalled();
    await expect(store.getSource(book.id)).rejects.toMatchObject({ code, message });
  });

  it('refuses positions of an unknown source, another version or a foreign block', async () => {
    const document = article();
    await expect(store.savePosition(document.id, document.hash, locatorOf(document, 0))).rejects.toMatchObject({ code: 'source-not-found', message: '找不到要保存位置的來源。' });
    await store.putSource(document);
    await expect(store.savePosition(document.id, 'b'.repeat(64), locatorOf(document, 0))).rejects.toMatchObject({ code: 'hash-mismatch', message: '閱讀位置的來源版本不一致。' });
    const foreign: ReadableLocator = { ...(locatorOf(document, 0) as Extract<ReadableLocator, { kind: 'text-range' }>), start: 1 };
    await expect(store.savePosition(document.id, document.hash, foreign)).rejects.toMatchObject({ code: 'locator-mismatch' });
  });

  it('100 positions saved during one write make at most two writes, and the last locator stays', async () => {
    const document = article();
    await store.putSource(document);
    const puts = vi.spyOn(IDBObjectStore.prototype, 'put');
    const locators = [0, 1, 2].map((index) => locatorOf(document, index));
    const saves = Array.from({ length: 100 }, (_, n) => store.savePosition(document.id, document.hash, locators[n % 3]));
    await Promise.all(saves);
    expect(puts.mock.calls.length).toBeLessThanOrEqual(2);
    expect((await store.getSource(document.id))?.lastLocator).toEqual(locators[99 % 3]);
  });

  it('a re-import queued behind a position write never restores an older position', async () => {
    const document = article();
    await store.putSource(document, { lastLocator: locatorOf(document, 0) });
    const position = store.savePosition(document.id, document.hash, locatorOf(document, 2));
    const reimport = store.putSource(document);
    await Promise.all([position, reimport]);
    expect((await store.getSource(document.id))?.lastLocator).toEqual(locatorOf(document, 2));
  });

  it('after close, reads fail at once while a write accepted before close completes; flush waits for the close', async () => {
    const document = article();
    await store.putSource(document);
    const position = store.savePosition(document.id, document.hash, locatorOf(document, 1));
    const closing = store.close();
    await expect(store.getSource(document.id)).rejects.toMatchObject({ code: 'storage-closed', message: '本機來源儲存已關閉。' });
    await expect(store.putSource(document)).rejects.toMatchObject({ code: 'storage-closed' });
    await expect(position).resolves.toBeUndefined();
    await store.flush();
    await closing;
    store = await ReadableSourceStore.open('reader-1', factory);
    expect((await store.getSource(document.id))?.lastLocator).toEqual(locatorOf(document, 1));
  });

  it('"anonymous" is an account of its own; its connection steps aside for a database deletion', async () => {
    const anonymous = await ReadableSourceStore.open('anonymous', factory);
    await anonymous.putSource(article());
    expect((await store.listSources()).sources).toHaveLength(0);
    const deletion = factory.deleteDatabase(readableSourcesDatabaseName(readableAccountKey('anonymous')));
    await new Promise((resolve, reject) => {
      deletion.onsuccess = resolve;
      deletion.onerror = reject;
      deletion.onblocked = () => reject(new Error('blocked by an open connection'));
    });
  });
});
