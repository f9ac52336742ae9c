import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ReaderStore, type StudyDraft } from '../../store';
import { anchor, blockIdOf, books, passage } from '../testing/learningFixtures';
import type { CaptureSource } from './draftIdentity';
import { StudyCapture, type CaptureActions, type DraftStore } from './studyCapture';

const [book] = books;

let store: ReaderStore;
let writes: StudyDraft[];
let deletes: string[];
let recording: DraftStore;

beforeEach(async () => {
  store = await ReaderStore.open(new IDBFactory());
  writes = [];
  deletes = [];
  recording = {
    listStudyDraftsOnPage: (id, kind, pageIndex) => store.listStudyDraftsOnPage(id, kind, pageIndex),
    putStudyDraft: (draft) => {
      writes.push(draft as StudyDraft);
      return store.putStudyDraft(draft);
    },
    deleteStudyDraft: (id) => {
      deletes.push(id);
      return store.deleteStudyDraft(id);
    },
  };
});
afterEach(() => store.close());

function actions(overrides: Partial<CaptureActions> = {}) {
  return {
    saveNote: vi.fn(async () => undefined),
    saveCard: vi.fn(async () => undefined),
    close: vi.fn(),
    ...overrides,
  };
}

/** A sheet over `source` (null: none) and `draftStore` (null: no store), loaded. */
async function opened(source: CaptureSource | null = passage(), draftStore: DraftStore | null = recording, given = actions(), mode: 'note' | 'card' = 'note') {
  const capture = new StudyCapture(book.documentId, draftStore ?? undefined, given);
  capture.setSource(source ?? undefined, mode);
  await vi.waitFor(() => expect(capture.getState().status.kind).not.toBe('loading'));
  return { capture, given };
}

const statusOf = (capture: StudyCapture) => capture.getState().status;
const storedDrafts = () => store.listStudyDrafts(book.documentId);

describe('StudyCapture', () => {
  it('writes one draft per typed character, in order', async () => {
    const { capture } = await opened();
    for (const text of ['腎', '腎元', '腎元過']) capture.edit('body', text);
    await vi.waitFor(() => expect(statusOf(capture).kind).toBe('saved'));
    expect(writes.map((draft) => draft.body)).toEqual(['腎', '腎元', '腎元過']);
    expect(new Set(writes.map((draft) => draft.draftId)).size).toBe(1);
    expect((await storedDrafts()).map((draft) => draft.body)).toEqual(['腎元過']);
  });

  it('restores the draft of the same passage and mode, and starts card mode empty', async () => {
    const first = await opened();
    first.capture.edit('body', '我的理解');
    await vi.waitFor(() => expect(statusOf(first.capture).kind).toBe('saved'));
    first.capture.dispose();
    const again = await opened(passage({ sourceAnchor: anchor(book, 3, { anchorId: blockIdOf(8, 8) }) }));
    expect(again.capture.getState().fields.body).toBe('我的理解');
    expect(statusOf(again.capture).kind).toBe('saved');
    again.capture.setMode('card');
    await vi.waitFor(() => expect(statusOf(again.capture).kind).toBe('idle'));
    expect(again.capture.getState().fields).toEqual({ body: '', front: '', back: '' });
  });

  it('finds the draft of a non-uuid block id through the anchor\'s one block id', async () => {
    const first = await opened(passage({ blockId: blockIdOf(0, 3) }));
    first.capture.edit('body', '同一段');
    await vi.waitFor(() => expect(statusOf(first.capture).kind).toBe('saved'));
    const again = await opened(passage({ blockId: 'p3-b1' }));
    expect(again.capture.getState().fields.body).toBe('同一段');
  });

  it('finds the draft of an excerpt given with surrounding white space', async () => {
    const first = await opened(passage({ excerpt: '\u3000腎元過濾血液。\n' }));
    first.capture.edit('body', '前後有空白');
    await vi.waitFor(() => expect(statusOf(first.capture).kind).toBe('saved'));
    const again = await opened(passage({ excerpt: ' 腎元過濾血液。' }));
    expect(again.capture.getState().fields.body).toBe('前後有空白');
  });

  it('keeps the sheet open with the new text as a draft when typing during a save', async () => {
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const { capture, given } = await opened(passage(), recording, actions({ saveNote: vi.fn(() => held) }));
    capture.edit('body', '第一版');
    const saving = capture.submit();
    capture.edit('body', '第一版，再補充');
    release();
    await saving;
    await vi.waitFor(() => expect(statusOf(capture).kind).toBe('saved'));
    expect(given.close).not.toHaveBeenCalled();
    expect(deletes).toEqual([]);
    expect((await storedDrafts()).map((draft) => draft.body)).toEqual(['第一版，再補充']);
  });

  it('saves, deletes the draft and writes nothing when closed right after', async () => {
    const { capture, given } = await opened();
    capture.edit('body', '存起來');
    await capture.submit();
    expect(given.saveNote).toHaveBeenCalledWith(passage(), '存起來');
    expect(given.close).toHaveBeenCalledTimes(1);
    const written = writes.length;
    capture.dispose();
    // A flush goes to the store as soon as the draft's earlier steps have settled; they have, so
    // before the store answers this read the write would have been handed to it.
    const drafts = await storedDrafts();
    expect(writes.length).toBe(written);
    expect(drafts).toEqual([]);
  });

  it('without a store shows the draft as unavailable and still saves', async () => {
    const { capture, given } = await opened(passage(), null);
    expect(statusOf(capture).kind).toBe('unavailable');
    capture.edit('body', '沒有儲存空間');
    expect(statusOf(capture).kind).toBe('unavailable');
    await capture.submit();
    expect(given.saveNote).toHaveBeenCalled();
    expect(given.close).toHaveBeenCalled();
  });

  it('shows a failed write and writes the remembered text again on retry', async () => {
    let failing = true;
    const flaky: DraftStore = {
      ...recording,
      putStudyDraft: (draft) => (failing ? Promise.reject(new Error('quota')) : recording.putStudyDraft(draft)),
    };
    const { capture } = await opened(passage(), flaky);
    capture.edit('body', '寫不進去');
    await vi.waitFor(() => expect(statusOf(capture)).toMatchObject({ kind: 'error', message: '草稿保存失敗，請重試。', origin: 'write' }));
    failing = false;
    capture.retry();
    await vi.waitFor(() => expect(statusOf(capture).kind).toBe('saved'));
    expect((await storedDrafts()).map((draft) => draft.body)).toEqual(['寫不進去']);
  });

  it('shows a failed load and reloads on retry', async () => {
    let failing = true;
    const flaky: DraftStore = {
      ...recording,
      listStudyDraftsOnPage: (...page) => (failing ? Promise.reject(new Error('gone')) : recording.listStudyDraftsOnPage(...page)),
    };
    const { capture } = await opened(passage(), flaky);
    expect(statusOf(capture)).toMatchObject({ kind: 'error', message: '草稿讀取失敗，請重試。', origin: 'load' });
    failing = false;
    capture.retry();
    await vi.waitFor(() => expect(statusOf(capture).kind).toBe('idle'));
  });

  it('offers a clean-up retry when the draft could not be deleted', async () => {
    let failing = true;
    const flaky: DraftStore = {
      ...recording,
      deleteStudyDraft: (id) => (failing ? Promise.reject(new Error('locked')) : recording.deleteStudyDraft(id)),
    };
    const { capture, given } = await opened(passage(), flaky, actions(), 'card');
    capture.edit('front', '問題');
    capture.edit('back', '答案');
    await capture.submit();
    expect(capture.getState()).toMatchObject({ message: '卡片已儲存，草稿清理失敗', cleanupPending: true, saving: false });
    await capture.retryCleanup();
    expect(capture.getState().cleanupPending).toBe(true);
    failing = false;
    await capture.retryCleanup();
    expect(given.close).toHaveBeenCalledTimes(1);
    expect(await storedDrafts()).toEqual([]);
  });

  it('keeps the text and the draft when the save fails', async () => {
    const { capture, given } = await opened(passage(), recording, actions({ saveNote: vi.fn(() => Promise.reject(new Error('x'))) }));
    capture.edit('body', '留著');
    await capture.submit();
    expect(capture.getState()).toMatchObject({ message: '儲存失敗，請再試一次。', saving: false, fields: { body: '留著' } });
    expect(given.close).not.toHaveBeenCalled();
    await vi.waitFor(async () => expect((await storedDrafts()).length).toBe(1));
  });

  it('flushes the remembered text of the current draft', async () => {
    const { capture } = await opened();
    capture.edit('body', '  ');
    capture.flush();
    capture.edit('body', '最後一版');
    capture.flush();
    await vi.waitFor(() => expect(statusOf(capture).kind).toBe('saved'));
    expect(writes.map((draft) => draft.body)).toEqual(['  ', '最後一版', '最後一版']);
  });

  it('lists the notes without a source and starts over when the passage changes', async () => {
    const { capture } = await opened(null);
    expect(capture.getState().mode).toBe('list');
    capture.setSource(passage(), 'card');
    await vi.waitFor(() => expect(statusOf(capture).kind).toBe('idle'));
    expect(capture.getState().mode).toBe('card');
  });
});
