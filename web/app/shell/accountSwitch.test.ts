// An account change as the program makes it: the authentication client stores the new session
// first, then the account panel tells the shell. The last reading position of the book that was
// open goes to the old account's store, and only then does the shell switch stores.
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { LocalPdf } from '../../pdf';
import { MemoryStorage, startTime } from '../../account/testing/authHarness';
import { contentHash, documentId, documentRecord } from '../../store/testing/testFixtures';
import type { PositionRecord } from './readingPositionWriter';

const sessionKey = 'quillmere_auth-auth-token';
const book = { title: 'Book', documentId, documentHash: contentHash, handle: { document: { numPages: 40 } } as unknown as LocalPdf };
const position: PositionRecord = {
  documentId,
  contentHash,
  title: 'Book',
  pageCount: 40,
  lastPageIndex: 17,
  lastReadingView: 'reflow',
  lastReadingMode: 'chapter',
  lastPageOffset: 0,
};

const sessionOf = (userId: string) => ({
  access_token: `access-${userId}`,
  refresh_token: `refresh-${userId}`,
  token_type: 'bearer',
  expires_in: 3600,
  expires_at: startTime / 1000 + 3600,
  user: { id: userId, email: `${userId}@quillmere.test` },
});

let factory: IDBFactory;
let storage: MemoryStorage;

beforeEach(() => {
  vi.resetModules();
  factory = new IDBFactory();
  storage = new MemoryStorage();
  vi.stubGlobal('indexedDB', factory);
  vi.stubGlobal('localStorage', storage);
  vi.stubGlobal(
    'fetch',
    vi.fn(async () => new Response(JSON.stringify(sessionOf('reader-b')), { status: 200, headers: { 'Content-Type': 'application/json' } })),
  );
  vi.useFakeTimers({ now: startTime, toFake: ['Date'] });
  storage.setItem(sessionKey, JSON.stringify(sessionOf('reader-a')));
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

test("signing in to another account writes the old account's last reading position into the old account's store", async () => {
  const account = await import('../../account');
  const store = await import('../../store');
  const { createShell } = await import('./createShell');
  const before = await store.currentReaderStore();
  await before!.putDocument(documentRecord({ lastPageIndex: 2 }) as never);
  const shell = createShell({
    reloadShelf: () => undefined,
    sampleOnShelf: () => false,
    openFilePicker: () => undefined,
    clearFileInput: () => undefined,
    successHaptic: () => undefined,
    nextFrame: (run) => run(),
    focusComposer: () => undefined,
  });
  try {
    shell.setUserId('reader-a');
    shell.shell.set({ document: { status: 'ready', value: book } });
    shell.observe(shell.shell.get());
    shell.positionWriter.update('reader-a', position);

    await account.signInWithPassword('reader-b@quillmere.test', 'secret');
    expect(shell.changeAccount('reader-b')).toBe(true);
    await shell.queue.flush();

    const old = await store.openReaderStoreForUser('reader-a', factory);
    expect((await old.getDocument(contentHash))?.lastPageIndex).toBe(17);
    old.close();
    const next = await store.currentReaderStore();
    expect(next?.name).toBe('reader-store:reader-b');
    expect(await next?.getDocument(contentHash)).toBeUndefined();
  } finally {
    shell.dispose();
    store.resetReaderStore();
  }
});
