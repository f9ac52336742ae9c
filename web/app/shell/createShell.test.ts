import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { LocalPdf } from '../../pdf';
import { currentReaderStore, openReaderStoreForUser, ReaderStore, resetReaderStore, setCurrentUserProvider } from '../../store';
import { contentHash, documentId, documentRecord } from '../../store/testing/testFixtures';
import { ACCOUNT_FLUSH_LIMIT_MS, createShell, type Shell } from './createShell';
import type { PositionRecord } from './readingPositionWriter';

const book = { title: 'Book', documentId, documentHash: contentHash, handle: { document: { numPages: 40 } } as unknown as LocalPdf };

const position = (lastPageIndex: number): PositionRecord => ({
  documentId,
  contentHash,
  title: 'Book',
  pageCount: 40,
  lastPageIndex,
  lastReadingView: 'reflow',
  lastReadingMode: 'chapter',
  lastPageOffset: 0,
});

let factory: IDBFactory;
let signedIn: string | null;
let shell: Shell;

beforeEach(async () => {
  factory = new IDBFactory();
  vi.stubGlobal('indexedDB', factory);
  signedIn = 'reader-a';
  setCurrentUserProvider(async () => (signedIn ? { id: signedIn } : null));
  const store = await currentReaderStore();
  await store!.putDocument(documentRecord({ lastPageIndex: 2 }) as never);
  shell = createShell({
    reloadShelf: () => undefined,
    sampleOnShelf: () => false,
    openFilePicker: () => undefined,
    clearFileInput: () => undefined,
    successHaptic: () => undefined,
    nextFrame: (run) => run(),
    focusComposer: () => undefined,
  });
  shell.setUserId('reader-a');
  shell.shell.set({ document: { status: 'ready', value: book } });
  shell.observe(shell.shell.get());
});

afterEach(() => {
  shell.dispose();
  resetReaderStore();
  setCurrentUserProvider();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

async function storedPage(): Promise<number | undefined> {
  const store = await openReaderStoreForUser('reader-a', factory);
  try {
    return (await store.getDocument(contentHash))?.lastPageIndex;
  } finally {
    store.close();
  }
}

describe('an account change', () => {
  test("writes the old account's reading position before the old store closes", async () => {
    const close = vi.spyOn(ReaderStore.prototype, 'close');
    const oldStore = await currentReaderStore();
    shell.positionWriter.update('reader-a', position(17));
    signedIn = 'reader-b';
    expect(shell.changeAccount('reader-b')).toBe('shelf');
    await vi.waitFor(() => expect(close.mock.contexts).toContain(oldStore));
    expect(await storedPage()).toBe(17);
    expect(await currentReaderStore()).not.toBe(oldStore);
  });

  test('closes the old store after the wait even when the write never ends', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const close = vi.spyOn(ReaderStore.prototype, 'close');
    const oldStore = await currentReaderStore();
    void shell.queue.write(new Promise(() => undefined), { contentHash });
    shell.positionWriter.update('reader-a', position(17));
    shell.changeAccount('reader-b');
    await vi.advanceTimersByTimeAsync(ACCOUNT_FLUSH_LIMIT_MS - 1);
    expect(close.mock.contexts).not.toContain(oldStore);
    await vi.advanceTimersByTimeAsync(1);
    expect(close.mock.contexts).toContain(oldStore);
  });
});
