import { randomUUID } from 'node:crypto';
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { createAnchor, ReaderStore, type ContentBlock, type SourceAnchor } from '../../store';
import { contentHash, documentId, otherContentHash } from '../../store/testing/testFixtures';
import type { LocalPdf } from '../../pdf';
import { BookGeneration } from './bookGuard';
import { createBookActions, sourceStatusMessages, termSourceMissingMessage, type BookActions } from './bookActions';
import { ScopeBlockCache, scopeBlockCacheLimit } from './scopeBlockCache';
import { createShellStore, type ReadyDocument, type ShellStore } from './shellState';

const paragraph = (pageIndex: number, text: string): ContentBlock => ({
  blockId: randomUUID(),
  documentId,
  pageIndex,
  kind: 'paragraph',
  source: 'pdf-text-layer',
  text,
  rect: { x: 0.1, y: 0.2, width: 0.8, height: 0.1 },
  readingOrder: 0,
  confidence: 1,
});

const pageTwo = [paragraph(2, 'First passage on page three.'), paragraph(2, 'Second passage on page three.')];

let shell: ShellStore;
let store: ReaderStore;
let generation: BookGeneration<ReadyDocument>;
let userId: string | null;
let actions: BookActions;
let storeAvailable: boolean;
/** The first page of every range read from the PDF. */
let reads: number[];
const book: ReadyDocument = { title: 'Book', documentId, documentHash: contentHash, handle: {} as LocalPdf };

beforeEach(async () => {
  store = await ReaderStore.open(new IDBFactory());
  shell = createShellStore();
  shell.set({ document: { status: 'ready', value: book } });
  generation = new BookGeneration();
  userId = 'user-1';
  storeAvailable = true;
  reads = [];
  generation.observe(book, userId);
  actions = createBookActions({
    shell,
    generation,
    openDocument: () => (shell.get().document.status === 'ready' ? book : undefined),
    userId: () => userId,
    store: async () => (storeAvailable ? store : undefined),
    blocks: new ScopeBlockCache(),
    readParagraphs: async (_, first) => {
      reads.push(first);
      return first === 2 ? pageTwo : [];
    },
    recordMilestone: () => undefined,
    successHaptic: () => undefined,
  });
});

afterEach(() => store.close());

const source = { pageIndex: 2, excerpt: 'First passage on page three.' };

describe('saving under the guard', () => {
  test.each([
    ['no book is open', () => shell.set({ document: { status: 'empty' } }), 'Book changed', 'Book changed'],
    ['the store is unavailable', () => (storeAvailable = false), 'Local storage unavailable', 'Local storage unavailable or book changed'],
  ])('when %s', async (_, arrange, noteMessage, cardMessage) => {
    arrange();
    await expect(actions.saveNote(source, 'my note')).rejects.toThrow(noteMessage);
    await expect(actions.saveCard(source, 'front', 'back')).rejects.toThrow(cardMessage);
  });

  test('a note saved after an account switch fails with "Book or account changed" and is not shown', async () => {
    const saving = actions.saveNote(source, 'my note');
    userId = 'user-2';
    generation.observe(book, userId);
    await expect(saving).rejects.toThrow('Book or account changed');
    expect(shell.get().book.notes).toEqual([]);
  });

  test('a note and a card are stored and shown first', async () => {
    await actions.saveNote(source, 'my note');
    await actions.saveCard({ ...source, excerpt: 'x'.repeat(400), blockId: pageTwo[0]!.blockId }, 'front', 'back');
    expect(shell.get().book.notes.map((note) => note.body)).toEqual(['my note']);
    expect(await store.listStudyNotes(documentId)).toHaveLength(1);
    const [card] = shell.get().book.cards;
    expect(card).toMatchObject({ front: 'front', easeFactor: 2.5, evidenceBlockIds: [pageTwo[0]!.blockId] });
    expect(card!.sourceExcerpt).toBe(`${'x'.repeat(279)}…`);
  });

  test.each([
    ['a plain excerpt is cut to 280 units with its ellipsis', 'x'.repeat(400), `${'x'.repeat(279)}…`],
    ['an excerpt of exactly 280 units is kept whole, without an ellipsis', 'x'.repeat(280), 'x'.repeat(280)],
    ['a pair across the cut is left out whole', `${'x'.repeat(278)}𝑥𝑦`, `${'x'.repeat(278)}…`],
    ['a pair ending at the cut is kept', `${'x'.repeat(277)}𝑥𝑦`, `${'x'.repeat(277)}𝑥…`],
  ])('a card excerpt: %s', async (_, excerpt, stored) => {
    await actions.saveCard({ ...source, excerpt }, 'front', 'back');
    const [card] = (await store.getFlashcards(documentId))!.cards;
    expect(card!.sourceExcerpt).toBe(stored);
    expect(card!.sourceExcerpt!.isWellFormed()).toBe(true);
  });
});

describe('quiz progress', () => {
  const key = 'chapter-quiz:book:chapter:questions';
  const progress = { version: 1 as const, questionSetKey: 'questions', currentIndex: 1, answers: {}, isCompleted: false, addedCards: {} };
  const switchAccount = () => {
    userId = 'user-2';
    generation.observe(book, userId);
  };

  test.each([
    ['no book is open', () => shell.set({ document: { status: 'empty' } }), () => undefined, 'Book changed'],
    ['the store is unavailable', () => (storeAvailable = false), () => undefined, 'Local storage unavailable'],
    ['the account changes while it is saved', () => undefined, switchAccount, 'Book or account changed'],
  ])('is not saved when %s', async (_, before, during, message) => {
    before();
    const saving = actions.saveQuizProgress(key, progress);
    during();
    await expect(saving).rejects.toThrow(message);
    expect(await store.getQuizProgress(key)).toBeUndefined();
  });

  test('is stored and read back for the open book; a read that outlives the account fails', async () => {
    await actions.saveQuizProgress(key, progress);
    expect(await actions.loadQuizProgress(key)).toEqual(progress);
    const loading = actions.loadQuizProgress(key);
    switchAccount();
    await expect(loading).rejects.toThrow('Book or account changed');
  });
});

describe('captures', () => {
  test.each([
    ['one source keeps its block and anchor', [{ pageIndex: 2, excerpt: pageTwo[0]!.text, blockId: pageTwo[0]!.blockId }], pageTwo[0]!.text, true],
    [
      'several sources become one excerpt of their pages',
      [
        { pageIndex: 2, excerpt: 'First passage on page three.' },
        { pageIndex: 3, excerpt: 'A passage on page four.' },
      ],
      '第 3 頁：\nFirst passage on page three.\n\n第 4 頁：\nA passage on page four.',
      false,
    ],
  ])('the toolbar note: %s', async (_, sources, excerpt, anchored) => {
    await actions.captureSelection({ text: 'chosen', kind: 'translation', sources });
    const { source, mode } = shell.get().capture;
    expect(mode).toBe('note');
    expect(source?.excerpt).toBe(excerpt);
    expect(source?.sourceAnchor !== undefined).toBe(anchored);
    expect(source?.selectedQuote).toEqual(anchored ? undefined : { text: 'chosen', kind: 'translation' });
    expect(shell.get().panels.studyCapture).toBe(true);
  });
});

describe('the source page', () => {
  const anchor = (hash: string): SourceAnchor =>
    createAnchor({ documentId, documentHash: hash, pageIndex: 2, selectedText: 'x', contextHash: hash, rects: [{ x: 0, y: 0, width: 1, height: 1 }] });

  test.each([
    ['a matching anchor', () => anchor(contentHash), sourceStatusMessages.marked, true],
    ['an anchor of another version', () => anchor(otherContentHash), sourceStatusMessages.otherVersion, false],
    ['no anchor', (): SourceAnchor | undefined => undefined, sourceStatusMessages.pageOnly, false],
  ])('%s', (_, make, message, marked) => {
    const given = make();
    actions.openSourcePage(2, 'block', given);
    expect(shell.get()).toMatchObject({ sourceStatus: message, view: 'page', pageMode: true, sourceReading: true, pageIndex: 2 });
    expect(shell.get().markedAnchor).toBe(marked ? given : undefined);
  });

  test.each([
    ['found by id and text', pageTwo[1]!.blockId, pageTwo[1]!.text, sourceStatusMessages.marked],
    ['not found', pageTwo[1]!.blockId, 'changed text', sourceStatusMessages.passageUnmatched],
  ])('a workspace passage %s', async (_, blockId, excerpt, message) => {
    await actions.showPassage({ contentHash, pageIndex: 2, blockId, excerpt });
    expect(shell.get().sourceStatus).toBe(message);
    expect(shell.get().markedAnchor !== undefined).toBe(message === sourceStatusMessages.marked);
  });

  test('evidence whose block cannot be found opens its page with the unmarked message', async () => {
    await actions.jumpToEvidence({ blockId: randomUUID(), pageIndex: 2 });
    expect(shell.get()).toMatchObject({ sourceStatus: sourceStatusMessages.evidenceUnmarked, pageIndex: 2 });
  });

  test.each([
    ['read', true, sourceStatusMessages.marked, undefined],
    ['not read yet', false, undefined, termSourceMissingMessage],
  ])('a term whose source page was %s', async (_, read, status, glossaryMessage) => {
    if (read) await actions.pageBlocks(2);
    await actions.jumpToTermSource({ sourceBlockIds: [pageTwo[0]!.blockId] });
    expect(shell.get().sourceStatus).toBe(status);
    expect(shell.get().glossaryMessage).toBe(glossaryMessage);
  });

  test('the cache keeps the most recent ranges; a term whose page was dropped is read again and marked', async () => {
    await actions.pageBlocks(2);
    for (let page = 3; page < 3 + scopeBlockCacheLimit; page += 1) await actions.pageBlocks(page);
    expect(reads.filter((page) => page === 2)).toHaveLength(1);
    await actions.jumpToTermSource({ sourceBlockIds: [pageTwo[1]!.blockId] });
    expect(reads.filter((page) => page === 2)).toHaveLength(2);
    expect(shell.get()).toMatchObject({ sourceStatus: sourceStatusMessages.marked, pageIndex: 2 });
    expect(shell.get().markedAnchor?.quote?.prefix).toBe(pageTwo[0]!.text);
  });
});

describe('a passage correction', () => {
  const target = { targetKey: 'passage:2:0', pageIndex: 2, modelText: '模型譯文', baseHash: otherContentHash, language: 'zh-Hant' };

  test('is stored and shown, then removed to return to the model text', async () => {
    await actions.saveTranslationCorrection(target, undefined, '  我的譯文 ', false);
    const [saved] = shell.get().book.overrides;
    expect(saved).toMatchObject({ kind: 'translation', targetKey: target.targetKey, baseDocumentHash: contentHash, value: '我的譯文' });
    expect(await store.listUserOverrides(documentId)).toHaveLength(1);
    await actions.saveTranslationCorrection(target, saved, '', true);
    expect(shell.get().book.overrides).toEqual([]);
    expect(await store.listUserOverrides(documentId)).toEqual([]);
  });

  test.each([
    ['no book is open', () => shell.set({ document: { status: 'empty' } }), 'Book changed'],
    ['the store is unavailable', () => (storeAvailable = false), 'Local storage unavailable'],
  ])('fails when %s', async (_, arrange, message) => {
    arrange();
    await expect(actions.saveTranslationCorrection(target, undefined, '我的譯文', false)).rejects.toThrow(message);
    expect(shell.get().book.overrides).toEqual([]);
  });

  test('saved after an account switch is not shown for the new account', async () => {
    const saving = actions.saveTranslationCorrection(target, undefined, '我的譯文', false);
    userId = 'user-2';
    generation.observe(book, userId);
    await expect(saving).rejects.toThrow('Book or account changed');
    expect(shell.get().book.overrides).toEqual([]);
  });
});
