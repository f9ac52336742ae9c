import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createArticleDocument } from '../importers/articleDocument';
import type { ReadableDocument } from '../store/readableDocument';
import { ReadableSourceStore } from '../store/readableSourceStore';
import { NoteEditor, noteEditorTexts, notesButtonLabel, findNoteBlock, type NoteWorkspace } from './noteEditor';
import type { ReadableNote } from './noteRecords';

let store: ReadableSourceStore;
let document: ReadableDocument;
const blockAt = (index: number) => document.sections[0].blocks[index];

beforeEach(async () => {
  store = await ReadableSourceStore.open('reader', new IDBFactory());
  document = createArticleDocument({ text: 'The first paragraph.\n\nThe second paragraph.', title: 'Essay' });
  await store.putSource(document);
});

afterEach(async () => {
  await store.close();
});

const note = (changes: Record<string, unknown> = {}) => ({
  noteId: crypto.randomUUID(),
  documentId: document.id,
  documentHash: document.hash,
  locator: blockAt(0).locator,
  sourceExcerpt: 'first paragraph',
  body: 'A thought.',
  ...changes,
});

describe('notes and drafts in the store', () => {
  it.each([
    ['another version', { documentHash: 'a'.repeat(64) }, 'hash-mismatch', '筆記所引用的來源版本不一致。'],
    ['a blank body', { body: ' ' }, 'invalid-record', '筆記缺少必要內容。'],
    ['an excerpt of another block', { sourceExcerpt: 'second paragraph' }, 'locator-mismatch', '筆記摘錄不屬於來源定位。'],
    ['a time that is no date', { createdAt: '2026-02-30T00:00:00Z' }, 'invalid-record', '筆記保存時間無效。'],
    ['a time Date.parse would take', { updatedAt: '1' }, 'invalid-record', '筆記保存時間無效。'],
    ['an unknown source', { documentId: crypto.randomUUID() }, 'source-not-found', '找不到筆記所屬的來源。'],
  ])('putNote refuses %s and writes nothing', async (_, changes, code, message) => {
    await expect(store.putNote(note(changes))).rejects.toMatchObject({ code, message });
    expect(await store.listNotes(document.id)).toEqual([]);
  });

  it('lists notes oldest first as instants, and none for a document that is not stored', async () => {
    await store.putNote(note({ body: 'later', createdAt: '2026-01-01T01:00:00Z' }));
    await store.putNote(note({ body: 'earlier', createdAt: '2026-01-01T08:30:00+08:00' }));
    expect((await store.listNotes(document.id)).map((n) => n.body)).toEqual(['earlier', 'later']);
    expect(await store.listNotes(crypto.randomUUID())).toEqual([]);
  });

  it('keeps, replaces and deletes a draft per block and version, and refuses bodies over 12,000 characters', async () => {
    const draft = { documentId: document.id, documentHash: document.hash, locator: blockAt(1).locator };
    await store.putDraft({ ...draft, body: '' });
    await store.putDraft({ ...draft, body: 'typed' });
    expect(await store.getDraft(document.id, document.hash, blockAt(1).locator)).toMatchObject({ body: 'typed' });
    expect(await store.getDraft(document.id, document.hash, blockAt(0).locator)).toBeUndefined();
    await expect(store.putDraft({ ...draft, body: 'x'.repeat(12_001) })).rejects.toMatchObject({ code: 'invalid-record', message: '草稿內容不可超過 12000 個字元。' });
    await expect(store.putDraft({ ...draft, documentHash: 'b'.repeat(64), body: 'x' })).rejects.toMatchObject({ code: 'hash-mismatch', message: '草稿所引用的來源版本不一致。' });
    await expect(store.getDraft(document.id, 'b'.repeat(64), blockAt(1).locator)).rejects.toMatchObject({ code: 'hash-mismatch' });
    await store.deleteDraft(document.id, document.hash, blockAt(1).locator);
    expect(await store.getDraft(document.id, document.hash, blockAt(1).locator)).toBeUndefined();
  });
});

function workspace(changes: Partial<NoteWorkspace> = {}) {
  const state = { generation: 1, message: '', notes: [] as ReadableNote[], visited: [] as string[] };
  const host: NoteWorkspace = {
    store: () => store,
    document: () => document,
    generation: () => state.generation,
    runExclusive: async (work) => {
      try {
        await work();
      } catch (error) {
        state.message = (error as Error).message;
      }
    },
    setMessage: (message) => {
      state.message = message;
    },
    setNotes: (notes) => {
      state.notes = notes;
    },
    goToBlock: (block) => state.visited.push(block.blockId),
    ...changes,
  };
  return { state, editor: new NoteEditor(host) };
}

const settle = () => store.flush();

describe('NoteEditor', () => {
  it('stores every change as a draft in order and restores the last one when the block opens again', async () => {
    const puts = vi.spyOn(store, 'putDraft');
    const { editor, state } = workspace();
    editor.open(blockAt(0));
    expect(state.visited).toEqual([blockAt(0).blockId]);
    for (const text of ['a', 'ab', 'abc']) editor.change(text);
    expect(editor.getState().status).toBe(noteEditorTexts.saving);
    await settle();
    expect(puts.mock.calls.map(([draft]) => draft.body)).toEqual(['a', 'ab', 'abc']);
    expect(editor.getState().status).toBe(noteEditorTexts.saved);
    const reopened = workspace().editor;
    reopened.open(blockAt(0));
    await vi.waitFor(() => expect(reopened.getState()).toMatchObject({ text: 'abc', status: noteEditorTexts.restored }));
  });

  it('drops a restored draft that arrives after the reader typed again', async () => {
    await store.putDraft({ documentId: document.id, documentHash: document.hash, locator: blockAt(0).locator, body: 'old' });
    const stored = await store.getDraft(document.id, document.hash, blockAt(0).locator);
    let answer!: (draft: typeof stored) => void;
    const read = new Promise<typeof stored>((resolve) => (answer = resolve));
    vi.spyOn(store, 'getDraft').mockReturnValueOnce(read);
    const { editor } = workspace();
    editor.open(blockAt(0));
    editor.change('new');
    await settle();
    answer(stored);
    // The editor, waiting on the read first, has taken its answer when this await resumes.
    expect(await read).toMatchObject({ body: 'old' });
    expect(editor.getState().text).toBe('new');
  });

  it('saves the note, deletes its draft in the same write and closes the editor', async () => {
    const { editor, state } = workspace();
    editor.open(blockAt(1));
    editor.change('My note  ');
    expect(editor.canSave(false)).toBe(true);
    expect(editor.canSave(true)).toBe(false);
    await editor.save();
    expect(state.message).toBe(noteEditorTexts.noteSaved);
    expect(state.notes.map((n) => [n.body, n.sourceExcerpt])).toEqual([['My note', 'The second paragraph.']]);
    expect(editor.getState()).toEqual({ block: null, text: '', status: '' });
    expect(await store.getDraft(document.id, document.hash, blockAt(1).locator)).toBeUndefined();
  });

  it('leaves no draft behind when the document and the store close right after the save starts', async () => {
    const factory = new IDBFactory();
    await store.close();
    store = await ReadableSourceStore.open('reader', factory);
    await store.putSource(document);
    const { editor, state } = workspace();
    editor.open(blockAt(0));
    editor.change('Quick');
    const saving = editor.save();
    state.generation += 1;
    await store.close();
    await saving;
    store = await ReadableSourceStore.open('reader', factory);
    expect(await store.getDraft(document.id, document.hash, blockAt(0).locator)).toBeUndefined();
    expect((await store.listNotes(document.id)).map((n) => n.body)).toEqual(['Quick']);
    state.generation += 1;
    editor.open(blockAt(0));
    expect(editor.getState().text).toBe('');
  });

  it('reports a failed draft write in the status line and a save without a store through the workspace', async () => {
    const { editor, state } = workspace({ store: () => null });
    editor.open(blockAt(0));
    editor.change('text');
    expect(editor.getState().status).toBe('');
    await editor.save();
    expect(state.message).toBe(noteEditorTexts.storeMissing);
    vi.spyOn(store, 'putDraft').mockRejectedValue(new Error('disk full'));
    const failing = workspace().editor;
    failing.open(blockAt(0));
    failing.change('x');
    await vi.waitFor(() => expect(failing.getState().status).toBe(noteEditorTexts.unsaved));
  });

  it('finds the block of a note by its locator and labels the notes button', () => {
    expect(findNoteBlock(document, { locator: blockAt(1).locator })).toBe(blockAt(1));
    expect(findNoteBlock(document, { locator: { ...blockAt(1).locator, start: 0 } as never })).toBeUndefined();
    expect([notesButtonLabel(0), notesButtonLabel(3)]).toEqual(['筆記 ', '筆記 3']);
  });
});
