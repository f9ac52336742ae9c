// @vitest-environment jsdom
import { Blob as NodeBlob, File as NodeFile } from 'node:buffer';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { parseEpubDocument } from '../epub/epubDocument';
import { buildBook } from '../epub/testing/epubFixtures';
import { createArticleDocument } from '../importers/articleDocument';
import type { ReadableDocument } from '../store/readableDocument';
import { ReadableSourceStore } from '../store/readableSourceStore';
import {
  createReadableNotesArchive,
  importReadableNotesArchive,
  parseReadableNotesArchive,
  readableNotesArchiveFileName,
  readableNotesArchiveText,
} from './readableNotesArchive';
import { readNotesBackupFile } from './notesBackupFile';

Object.assign(globalThis, { Blob: NodeBlob, File: NodeFile });

const text = 'The first paragraph.\n\nThe second paragraph.';
const essay = createArticleDocument({ text, title: 'Essay' });
const block = (document: ReadableDocument, index = 0) => document.sections[0].blocks[index];

const note = (document: ReadableDocument, changes: Record<string, unknown> = {}) => ({
  noteId: crypto.randomUUID(),
  documentId: document.id,
  documentHash: document.hash,
  locator: block(document).locator,
  sourceExcerpt: block(document).text.slice(4, 9),
  body: 'A thought.',
  createdAt: '2026-03-01T10:00:00Z',
  updatedAt: '2026-03-01T10:00:00Z',
  ...changes,
});

const archiveOf = (notes: unknown[], document: ReadableDocument = essay) => ({
  version: 1,
  kind: 'quillmere-readable-notes',
  document: { id: document.id, hash: document.hash, format: document.format },
  notes,
});

describe('parseReadableNotesArchive', () => {
  const other = createArticleDocument({ text: `${text}\n\nA third paragraph.`, title: 'Essay' });

  it.each([
    ['a list', [], 'invalid-archive', '這不是有效的 Quillmere 閱讀筆記匯出。'],
    ['another kind', { ...archiveOf([]), kind: 'notes' }, 'invalid-archive', '不支援的閱讀筆記匯出格式。'],
    ['version 2', { ...archiveOf([]), version: 2 }, 'unsupported-version', '不支援的閱讀筆記匯出版本。'],
    ['another document', archiveOf([], other), 'document-mismatch', '筆記匯出的文件不屬於目前來源。'],
    ['another version', { ...archiveOf([]), document: { ...archiveOf([]).document, hash: other.hash } }, 'hash-mismatch', '筆記匯出的來源版本不一致。'],
    ['another format', { ...archiveOf([]), document: { ...archiveOf([]).document, format: 'epub' } }, 'format-mismatch', '筆記匯出的來源格式不一致。'],
    ['no note list', { ...archiveOf([]), notes: {} }, 'invalid-archive', '閱讀筆記匯出缺少筆記陣列。'],
    ['1,001 notes', archiveOf(Array.from({ length: 1001 }, () => note(essay))), 'too-many-notes', '閱讀筆記數量超過 1000 則上限。'],
    ['a version-8 note id', archiveOf([note(essay, { noteId: '1b4e28ba-2fa1-8d2b-883f-0016d3cca427' })]), 'invalid-note', '第 1 則筆記識別碼不是 UUID。'],
    ['a blank note id', archiveOf([note(essay), note(essay, { noteId: ' ' })]), 'invalid-note', '第 2 則筆記識別碼 不可為空。'],
    ['a note of another version', archiveOf([note(essay, { documentHash: other.hash })]), 'hash-mismatch', '第 1 則筆記的來源版本不一致。'],
    ['a start given as text', archiveOf([note(essay, { locator: { ...block(essay).locator, start: '0' } })]), 'invalid-note', '筆記的來源定位格式不受支援。'],
    ['a locator of no block', archiveOf([note(essay, { locator: { ...block(essay).locator, start: 1 } })]), 'invalid-note', '第 1 則筆記的來源定位不屬於目前文件。'],
    ['an excerpt of another block', archiveOf([note(essay, { sourceExcerpt: 'second' })]), 'invalid-note', '第 1 則筆記來源摘錄與定位段落不一致。'],
    ['a body over 12,000 characters', archiveOf([note(essay, { body: 'x'.repeat(12_001) })]), 'invalid-note', '第 1 則筆記內容超過 12000 個字元。'],
    ['a time that is no date', archiveOf([note(essay, { updatedAt: '2026-02-30T00:00:00Z' })]), 'invalid-note', '第 1 則筆記更新時間 日期不正確。'],
    ['a repeated note id', archiveOf([note(essay, { noteId: '0f3a9c21-0000-4000-8000-000000000000' }), note(essay, { noteId: '0F3A9C21-0000-4000-8000-000000000000' }), note(essay, { noteId: '0f3a9c21-0000-4000-8000-000000000000' })]), 'duplicate-note', '閱讀筆記匯出含有重複識別碼。'],
    ['text that is not JSON', '{"version":1', 'invalid-json', '筆記匯入檔不是有效的 JSON。'],
    ['text over 2 MiB', `"${'x'.repeat(2_097_151)}"`, 'archive-too-large', '筆記匯入檔超過 2 MB 上限。'],
  ])('refuses %s', (_, archive, code, message) => {
    expect(() => parseReadableNotesArchive(archive, essay)).toThrow(expect.objectContaining({ name: 'ReadableNotesArchiveError', code, message }));
  });

  it('refuses a current document whose id does not follow from its hash', () => {
    expect(() => parseReadableNotesArchive(archiveOf([]), { ...essay, id: crypto.randomUUID() })).toThrow('目前來源文件的識別資料無效。');
  });

  it('drops fields the format does not declare, in the archive, a note and a locator', () => {
    const kept = note(essay);
    const parsed = parseReadableNotesArchive(
      JSON.stringify({ ...archiveOf([{ ...kept, accountKey: 'x', extra: 1, locator: { ...kept.locator, extra: 2 } }]), extra: true }),
      essay,
    );
    expect(parsed).toEqual(archiveOf([kept]));
    expect(Object.keys(parsed.notes[0])).toEqual(['noteId', 'documentId', 'documentHash', 'locator', 'sourceExcerpt', 'body', 'createdAt', 'updatedAt']);
  });

  it('writes the archive indented under the name taken from the hash', () => {
    const archive = createReadableNotesArchive(essay, [{ ...note(essay), createdAt: undefined }]);
    expect(archive.notes[0].createdAt).toBe('2026-03-01T10:00:00Z');
    expect(readableNotesArchiveText(archive)).toBe(JSON.stringify(archive, null, 2));
    expect(readableNotesArchiveFileName({ hash: `0f3a9c21${'0'.repeat(56)}` })).toBe('quillmere-notes-0f3a9c21.json');
  });
});

describe('importReadableNotesArchive', () => {
  let store: ReadableSourceStore;

  beforeEach(async () => {
    store = await ReadableSourceStore.open('reader', new IDBFactory());
    await store.putSource(essay);
  });

  afterEach(async () => {
    await store.close();
    vi.restoreAllMocks();
  });

  it('keeps every note when restored into the same source', async () => {
    const notes = [note(essay), note(essay, { locator: block(essay, 1).locator, sourceExcerpt: 'second' })];
    for (const entry of notes) await store.putNote(entry);
    const archive = createReadableNotesArchive(essay, await store.listNotes(essay.id));
    expect(await importReadableNotesArchive(store, readableNotesArchiveText(archive), essay)).toEqual({ added: 0, skipped: 2 });
  });

  it('skips a note id the account holds for another source and adds the rest', async () => {
    const other = createArticleDocument({ text: 'Another text entirely.', title: 'Other' });
    await store.putSource(other);
    const held = note(other);
    await store.putNote(held);
    const archive = archiveOf([note(essay, { noteId: held.noteId }), note(essay)]);
    expect(await importReadableNotesArchive(store, archive, essay)).toEqual({ added: 1, skipped: 1 });
    expect((await store.listNotes(other.id)).map((entry) => entry.noteId)).toEqual([held.noteId]);
    expect(await store.listNotes(essay.id)).toHaveLength(1);
  });

  it.each([
    ['a source not stored', createArticleDocument({ text: 'Never stored.', title: 'X' }), 'source-not-found', '必須先在本機保存這份來源，才能匯入筆記。'],
  ])('refuses %s', async (_, document, code, message) => {
    await expect(importReadableNotesArchive(store, archiveOf([], document), document)).rejects.toMatchObject({ code, message });
  });

  it('keeps the notes written before a failure', async () => {
    const notes = [note(essay), note(essay), note(essay)];
    const target = store as unknown as { writeNote: (...args: unknown[]) => Promise<unknown> };
    const write = target.writeNote.bind(store);
    let writes = 0;
    vi.spyOn(target, 'writeNote').mockImplementation((...args: unknown[]) => {
      writes += 1;
      return writes === 2 ? Promise.reject(new Error('disk full')) : write(...args);
    });
    await expect(importReadableNotesArchive(store, archiveOf(notes), essay)).rejects.toThrow('disk full');
    vi.restoreAllMocks();
    expect((await store.listNotes(essay.id)).map((entry) => entry.noteId)).toEqual([notes[0].noteId]);
    expect(await importReadableNotesArchive(store, archiveOf(notes), essay)).toEqual({ added: 2, skipped: 1 });
  });

  it('restores 1,000 notes into an EPUB reading and hashing the book once', async () => {
    const bytes = buildBook({ chapters: [{ href: 'c1.xhtml', body: '<p>One paragraph of the book.</p><p>Another paragraph.</p>' }] });
    const book = await parseEpubDocument(bytes);
    await store.putSource(book, { originalBlob: new Blob([bytes as Uint8Array<ArrayBuffer>]) });
    const reads = vi.spyOn(store as unknown as { readSource: () => Promise<unknown> }, 'readSource');
    const archive = archiveOf(Array.from({ length: 1000 }, () => note(book, { sourceExcerpt: 'paragraph' })), book);
    expect(await importReadableNotesArchive(store, archive, book)).toEqual({ added: 1000, skipped: 0 });
    expect(reads).toHaveBeenCalledTimes(2);
  });
});

describe('readNotesBackupFile', () => {
  it.each([
    [2_097_152, true],
    [2_097_153, false],
  ])('a file of %i bytes is read: %s', async (size, read) => {
    const file = new Blob([new Uint8Array(size).fill(0x20)]);
    const text = vi.spyOn(file, 'text');
    const result = readNotesBackupFile(file);
    if (read) await expect(result).resolves.toHaveLength(size);
    else await expect(result).rejects.toThrow('筆記備份超過 2 MB，請選取較小的檔案。');
    expect(text).toHaveBeenCalledTimes(read ? 1 : 0);
  });
});
