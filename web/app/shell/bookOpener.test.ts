import { readFileSync } from 'node:fs';
import { IDBFactory } from 'fake-indexeddb';
import { PDFDocument } from 'pdf-lib';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { LocalPdf } from '../../pdf';
import { buildPdf } from '../../pdf/testing/pdfFixtures';
import { deriveDocumentId, hashBlob, ReaderStore, readingPositionKey, saveReadingPosition } from '../../store';
import { nodeOpenerDeps, nodePdfOpening } from './testing/nodeOpening';
import {
  createBookOpener,
  emptyBookMessage,
  missingShelfSourceMessage,
  unreadableSourceMessage,
  workspaceSourceMissingMessage,
  type BookOpener,
  type BookOpenerDeps,
  type PdfOpening,
} from './bookOpener';
import { createShellStore, readyDocument, type ShellStore } from './shellState';
import { waitUntil } from '../../testing/waitUntil';
import { expectConsoleMessage } from '../../testing/expectedConsole';

const sampleHash = 'f'.repeat(64);

async function pdfFile(name: string, title?: string, pages = 3): Promise<File> {
  const bytes = await buildPdf({
    ...(title ? { title } : {}),
    pages: Array.from({ length: pages }, (_, i) => ({ texts: [{ text: `Page ${i + 1} of ${name}`, x: 50, y: 100 }] })),
  });
  return new File([bytes as Uint8Array<ArrayBuffer>], name, { type: 'application/pdf' });
}

interface Harness {
  shell: ShellStore;
  store: ReaderStore;
  deps: BookOpenerDeps;
  opened: { pdf: LocalPdf; closed: boolean }[];
  calls: string[];
  /** Holds every PDF open until released. */
  hold(): () => void;
}

let harness: Harness;
let storage: Map<string, string>;

beforeEach(async () => {
  storage = new Map();
  vi.stubGlobal('localStorage', {
    getItem: (key: string) => storage.get(key) ?? null,
    setItem: (key: string, value: string) => void storage.set(key, value),
    removeItem: (key: string) => void storage.delete(key),
  });
  const store = await ReaderStore.open(new IDBFactory());
  const shell = createShellStore();
  const opened: Harness['opened'] = [];
  const calls: string[] = [];
  let gate: Promise<void> | undefined;
  const analysis: PdfOpening = {
    ...nodePdfOpening,
    async openLocalPdf(file) {
      const held = gate;
      const pdf = await nodePdfOpening.openLocalPdf(file);
      const entry = { pdf, closed: false };
      opened.push(entry);
      const close = pdf.close;
      pdf.close = () => {
        entry.closed = true;
        return close();
      };
      await held;
      return pdf;
    },
  };
  const deps = nodeOpenerDeps(store, {
    shell,
    loadPdf: async () => analysis,
    resetAssistant: () => calls.push('reset-assistant'),
    clearPageCaches: () => calls.push('clear-caches'),
    reloadShelf: () => calls.push('reload-shelf'),
    openFilePicker: () => calls.push('file-picker'),
    clearFileInput: () => calls.push('clear-input'),
    fetchSample: () => pdfFile('sample.pdf'),
    sampleHash,
    recordMilestone: (event) => calls.push(`milestone:${event}`),
    showPassage: async (target) => void calls.push(`passage:${target.blockId}`),
  });
  harness = {
    shell,
    store,
    deps,
    opened,
    calls,
    hold() {
      let release!: () => void;
      gate = new Promise((resolve) => (release = resolve));
      return () => {
        gate = undefined;
        release();
      };
    },
  };
});

afterEach(async () => {
  for (const { pdf, closed } of harness.opened) if (!closed) await pdf.close();
  harness.store.close();
  vi.unstubAllGlobals();
});

/**
 * Waits for an open's work that goes on after it resolved: the outline shown and (for a file the
 * reader chose, not a book from the shelf) the source kept.
 */
const openSettled = (keepsSource = true) =>
  waitUntil(
    async () => {
      const state = harness.shell.get();
      const open = readyDocument(state);
      if (!open || state.outlineStatus !== 'ready') return false;
      const hash = open.documentHash;
      return !keepsSource || (await harness.store.getSourcePdf(hash)) !== undefined;
    },
    { what: 'the open book settled' },
  );

/** Waits until the `count`th PDF has been opened (and, when held, waits at the gate). */
const pdfsOpened = (count: number) => waitUntil(() => harness.opened.length >= count, { what: `PDF ${count} opened` });

describe('openPdfFile', () => {
  test('a new import opens with its arrival card, stores its record and source, and leaves translation waiting', async () => {
    const opener = createBookOpener(harness.deps);
    const file = await pdfFile('book.pdf', 'Resolved <b>Title</b>');
    await opener.openPdfFile(file);
    await openSettled();
    const state = harness.shell.get();
    const open = readyDocument(state)!;
    expect(open.title).toBe('Resolved <b>Title</b>');
    expect(state).toMatchObject({ arrivalCard: true, pageMode: false, authorization: 'not-authorized', outlineStatus: 'ready' });
    const hash = await hashBlob(file);
    expect(open.documentHash).toBe(hash);
    expect(await harness.store.getDocument(hash)).toMatchObject({ title: 'Resolved <b>Title</b>', pageCount: 3, lastReadingMode: 'chapter' });
    expect((await harness.store.getSourcePdf(hash))?.fileName).toBe('book.pdf');
    expect(harness.calls[0]).toBe('clear-input');
  });

  test('overlapping opens leave the last open and close the first PDF', async () => {
    const opener = createBookOpener(harness.deps);
    const release = harness.hold();
    const first = opener.openPdfFile(await pdfFile('first.pdf'));
    await pdfsOpened(1);
    release();
    const second = opener.openPdfFile(await pdfFile('second.pdf'));
    await Promise.all([first, second]);
    await openSettled();
    const open = readyDocument(harness.shell.get())!;
    expect(open.title).toBe('Second');
    expect(harness.opened.map((entry) => entry.closed)).toEqual([true, false]);
    expect(open.handle).toBe(harness.opened[1]!.pdf);
  });

  test('an aborted open ends empty and closes its PDF', async () => {
    const opener = createBookOpener(harness.deps);
    const release = harness.hold();
    const controller = new AbortController();
    const opening = opener.openPdfFile(await pdfFile('book.pdf'), { signal: controller.signal });
    await pdfsOpened(1);
    controller.abort();
    release();
    await opening;
    expect(harness.shell.get()).toMatchObject({ document: { status: 'empty' }, pageMode: false });
    expect(harness.opened.every((entry) => entry.closed)).toBe(true);
  });

  test('a return to the shelf during an open abandons it and closes its PDF', async () => {
    const opener = createBookOpener(harness.deps);
    const release = harness.hold();
    const opening = opener.openPdfFile(await pdfFile('book.pdf'));
    await pdfsOpened(1);
    opener.returnToShelf();
    release();
    await opening;
    expect(harness.shell.get().document).toEqual({ status: 'empty' });
    expect(harness.opened.every((entry) => entry.closed)).toBe(true);
  });

  const encrypted = () => new Uint8Array(readFileSync(new URL('../../pdf/testing/fixtures/password-protected.pdf', import.meta.url)));
  test.each([
    ['a zero-byte file', async () => new Uint8Array(), '請選擇 PDF 檔'],
    ['a text file', async () => new TextEncoder().encode('plain words'), '請選擇 PDF 檔'],
    ['a truncated PDF', async () => (await buildPdf({ pages: [{ texts: [{ text: 'x', x: 10, y: 10 }] }] })).slice(0, 200), '這個檔案無法讀取'],
    ['an encrypted PDF', async () => encrypted(), '這本書有密碼保護，目前還無法開啟'],
    ['a PDF without pages', async () => (await PDFDocument.create()).save({ addDefaultPage: false }), emptyBookMessage],
  ])('%s ends in its message, stores nothing and keeps the previous position', async (_, bytes, message) => {
    // pdf.js warns as it tries to repair the truncated file.
    expectConsoleMessage('warn', /^Warning: /);
    const opener = createBookOpener(harness.deps);
    const previous = await pdfFile('previous.pdf');
    await opener.openPdfFile(previous);
    await openSettled();
    const previousHash = readyDocument(harness.shell.get())!.documentHash;
    const previousPosition = storage.get(readingPositionKey(null, previousHash));
    const stored = await harness.store.listDocuments();
    await opener.openPdfFile(new File([(await bytes()) as Uint8Array<ArrayBuffer>], 'bad.pdf', { type: 'application/pdf' }));
    expect(harness.shell.get()).toMatchObject({ document: { status: 'error', message }, outlineStatus: 'idle' });
    expect(await harness.store.listDocuments()).toEqual(stored);
    expect(storage.get(readingPositionKey(null, previousHash))).toBe(previousPosition);
    expect(harness.opened.every((entry) => entry.closed)).toBe(true);
  });

  test.each([
    ['the file picker: a new import in chapter reading', false, { pageMode: false, arrivalCard: true, authorization: 'not-authorized' }],
    ['the shelf: page mode as last read', true, { pageMode: true, arrivalCard: false, authorization: 'authorized' }],
  ])('the same PDF again through %s, at its restored page', async (_, fromShelf, expected) => {
    const opener = createBookOpener(harness.deps);
    const file = await pdfFile('book.pdf', undefined, 6);
    const hash = await hashBlob(file);
    await harness.store.putDocument({
      documentId: deriveDocumentId(hash),
      contentHash: hash,
      title: 'Stored',
      shelfTitle: 'My shelf name',
      pageCount: 6,
      lastPageIndex: 4,
      lastReadingMode: 'page',
      lastReadingView: 'page',
      lastPageOffset: 0,
      updatedAt: '2026-01-01T00:00:00.000Z',
    });
    await opener.openPdfFile(file, fromShelf ? { fromShelf: true, knownHash: hash } : {});
    await openSettled(!fromShelf);
    const state = harness.shell.get();
    expect(state).toMatchObject({ pageIndex: 4, lastReadPageIndex: 4, view: 'page', ...expected });
    expect(readyDocument(state)!.title).toBe('My shelf name');
    expect(await harness.store.getDocument(hash)).toMatchObject({ title: 'Book', shelfTitle: 'My shelf name' });
  });

  test('a dropped open then a second file: the file input is cleared as soon as each file is taken', async () => {
    const opener = createBookOpener(harness.deps);
    const release = harness.hold();
    const first = opener.openPdfFile(await pdfFile('a.pdf'));
    const second = opener.openPdfFile(await pdfFile('b.pdf'));
    release();
    await Promise.all([first, second]);
    expect(harness.calls.filter((call) => call === 'clear-input')).toHaveLength(2);
  });
});

describe('an account change', () => {
  test.each([
    ['chapter reading', { pageIndex: 4, offset: 0.25, mode: 'chapter', view: 'reflow', sectionId: 'outline-2' }, false],
    ['page-by-page reading', { pageIndex: 2, offset: 0, mode: 'page', view: 'reflow' }, true],
  ] as const)(
    'after a sign-in asked for from the book (%s), the book opens again under the new account where the reader was, translation authorised',
    async (_, place, pageMode) => {
      let account: string | null = null;
      const newStore = await ReaderStore.open(new IDBFactory(), 'reader-store:reader-b');
      const opener = createBookOpener({
        ...harness.deps,
        userId: () => account,
        store: async () => (account === null ? harness.store : newStore),
      });
      const file = await pdfFile('book.pdf', 'Kidney', 6);
      await opener.openPdfFile(file);
      await openSettled();
      const before = readyDocument(harness.shell.get())!;
      const switched: string[] = [];

      expect(
        opener.changeAccount(() => {
          switched.push('switch');
          account = 'reader-b';
        }, place),
      ).toBe(true);
      await waitUntil(async () => readyDocument(harness.shell.get()) !== undefined && (await newStore.getSourcePdf(before.documentHash)) !== undefined, {
        what: 'the book opened again under the new account',
      });

      const state = harness.shell.get();
      expect(switched).toEqual(['switch']);
      expect(readyDocument(state)?.documentHash).toBe(before.documentHash);
      expect(state).toMatchObject({ pageIndex: place.pageIndex, resumeOffset: place.offset, view: place.view, pageMode, authorization: 'authorized', arrivalCard: false });
      expect(state.openedSectionId).toBe('sectionId' in place ? place.sectionId : undefined);
      expect(await newStore.getDocument(before.documentHash)).toMatchObject({ lastPageIndex: place.pageIndex, lastReadingMode: place.mode });
      expect(harness.opened[0].closed).toBe(true);
      newStore.close();
    },
  );

  test('without a place to return to, the reader is back on the shelf', async () => {
    const opener = createBookOpener(harness.deps);
    await opener.openPdfFile(await pdfFile('book.pdf'));
    await openSettled();
    expect(opener.changeAccount(() => undefined)).toBe(false);
    expect(harness.shell.get().document).toEqual({ status: 'empty' });
    expect(harness.opened).toHaveLength(1);
  });
});

describe('shelf books and the workspace hand-off', () => {
  test.each([
    ['checked and missing on this device', false, missingShelfSourceMessage('我的書'), ['milestone:return_reading', 'file-picker']],
    ['not checked and not stored', undefined, unreadableSourceMessage, ['milestone:return_reading', 'reload-shelf']],
  ])('a shelf book whose source is %s', async (_, sourceSaved, message, calls) => {
    const opener = createBookOpener(harness.deps);
    await opener.openShelfBook({ contentHash: 'a'.repeat(64), title: '我的書', sourceSaved });
    expect(harness.shell.get().document).toEqual({ status: 'error', message });
    expect(harness.calls).toEqual(calls);
  });

  test('a stored shelf book opens from its stored bytes with its position', async () => {
    const opener = createBookOpener(harness.deps);
    const file = await pdfFile('stored.pdf', undefined, 5);
    const hash = await hashBlob(file);
    await harness.store.putSourcePdf({ contentHash: hash, fileName: 'stored.pdf', data: file });
    saveReadingPosition(null, hash, { pageIndex: 2, offset: 0.5, mode: 'chapter', view: 'reflow', updatedAt: '2026-03-01T00:00:00.000Z' });
    await opener.openShelfBook({ contentHash: hash, title: 'stored' });
    expect(harness.shell.get()).toMatchObject({ pageIndex: 2, resumeOffset: 0.5, authorization: 'authorized', document: { status: 'ready' } });
  });

  test('the workspace hand-off fails for a source that is not stored', async () => {
    const opener = createBookOpener(harness.deps);
    const target = { contentHash: 'b'.repeat(64), pageIndex: 0, blockId: 'x', excerpt: 'y' };
    await expect(opener.onOpenPdfSource(target, new AbortController().signal)).rejects.toThrow(workspaceSourceMissingMessage);
  });

  test('the workspace hand-off opens the book, closes the workspace and shows the passage', async () => {
    const opener = createBookOpener(harness.deps);
    const file = await pdfFile('source.pdf');
    const hash = await hashBlob(file);
    await harness.store.putSourcePdf({ contentHash: hash, fileName: 'source.pdf', data: file });
    harness.shell.set((state) => ({ panels: { ...state.panels, workspace: true } }));
    await opener.onOpenPdfSource({ contentHash: hash, pageIndex: 1, blockId: 'block-1', excerpt: 'Page 2' }, new AbortController().signal);
    expect(harness.shell.get().panels.workspace).toBe(false);
    expect(harness.calls).toContain('passage:block-1');
  });
});

describe('the sample', () => {
  test.each([
    ['a preview link', (opener: BookOpener) => opener.handlePreviewLink(), ['milestone:trial_open']],
    ["the home screen's sample button", (opener: BookOpener) => opener.openSampleFromHome(), []],
  ])('%s whose sample cannot be fetched shows "試讀暫時無法開啟，請再試一次。"', async (_, open, calls) => {
    const opener = createBookOpener({ ...harness.deps, fetchSample: () => Promise.reject(new Error('offline')) });
    await open(opener);
    expect(harness.shell.get().document).toEqual({ status: 'error', message: '試讀暫時無法開啟，請再試一次。' });
    expect(harness.calls).toEqual(calls);
  });

  test('a preview opens the sample at page 0 in the reflowed view without the arrival card', async () => {
    const opener = createBookOpener(harness.deps);
    await opener.handlePreviewLink();
    expect(harness.shell.get()).toMatchObject({ pageIndex: 0, view: 'reflow', arrivalCard: false, pageMode: false, document: { status: 'ready' } });
  });
});

describe('opening a chapter', () => {
  test('a section opens by its identity; a page alone, another book or the shelf forget it', async () => {
    const opener = createBookOpener(harness.deps);
    const state = () => harness.shell.get();
    opener.openSection({ sectionId: 'introduction', pageStart: 0 });
    expect(state()).toMatchObject({ authorization: 'authorized', pageIndex: 0, openedSectionId: 'introduction' });
    opener.openChapter();
    expect(state().openedSectionId).toBe('introduction');
    opener.openChapter(2);
    expect(state()).toMatchObject({ pageIndex: 2, openedSectionId: undefined });
    opener.openSection({ sectionId: 'methods', pageStart: 1 });
    await opener.openPdfFile(await pdfFile('other.pdf'));
    await openSettled();
    expect(state().openedSectionId).toBeUndefined();
    opener.openSection({ sectionId: 'methods', pageStart: 1 });
    await opener.returnToShelf();
    expect(state().openedSectionId).toBeUndefined();
  });
});
