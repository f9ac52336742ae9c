// An account change as the program makes it: the authentication client stores the new session
// first, then the account panel tells the shell. The last reading position of the book that was
// open goes to the old account's store, and only then does the shell switch stores.
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import type { LocalPdf } from '../../pdf';
import { loadStoredSession, signInWithPassword } from '../../account';
import { MemoryStorage } from '../../account/testing/authHarness';
import { currentReaderStore, openReaderStoreForUser, resetReaderStore } from '../../store';
import { contentHash, documentId, documentRecord } from '../../store/testing/testFixtures';
import { createShell } from './createShell';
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
  expires_at: Math.floor(Date.now() / 1000) + 3600,
  user: { id: userId, email: `${userId}@quillmere.test` },
});

let factory: IDBFactory;
let storage: MemoryStorage;

beforeEach(() => {
  factory = new IDBFactory();
  storage = new MemoryStorage();
  vi.stubGlobal('indexedDB', factory);
  vi.stubGlobal('localStorage', storage);
  vi.stubGlobal(
    'fetch',
    vi.fn(async () => new Response(JSON.stringify(sessionOf('reader-b')), { status: 200, headers: { 'Content-Type': 'application/json' } })),
  );
  storage.setItem(sessionKey, JSON.stringify(sessionOf('reader-a')));
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

test("signing in to another account writes the old account's last reading position into the old account's store", async () => {
  expect((await loadStoredSession())?.user.userId).toBe('reader-a');
  const before = await currentReaderStore();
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

    await signInWithPassword('reader-b@quillmere.test', 'secret');
    expect(shell.changeAccount('reader-b')).toBe('shelf');
    await shell.queue.flush();

    const old = await openReaderStoreForUser('reader-a', factory);
    expect((await old.getDocument(contentHash))?.lastPageIndex).toBe(17);
    old.close();
    const next = await currentReaderStore();
    expect(next?.name).toBe('reader-store:reader-b');
    expect(await next?.getDocument(contentHash)).toBeUndefined();
  } finally {
    shell.dispose();
    resetReaderStore();
  }
});
