// The module as the program loads it: it tells the store and the service client who is signed in.
import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MemoryStorage, startTime } from './testing/authHarness';

const sessionKey = 'quillmere_auth-auth-token';
let storage: MemoryStorage;
let network: ReturnType<typeof vi.fn>;
let logged: string[];

beforeEach(() => {
  vi.resetModules();
  storage = new MemoryStorage();
  network = vi.fn(async () => {
    throw new TypeError('no network in this test');
  });
  vi.stubGlobal('localStorage', storage);
  vi.stubGlobal('fetch', network);
  vi.useFakeTimers({ now: startTime, toFake: ['Date'] });
  logged = [];
  for (const level of ['log', 'info', 'warn', 'error', 'debug'] as const) {
    vi.spyOn(console, level).mockImplementation((...args: unknown[]) => {
      logged.push(args.map(String).join(' '));
    });
  }
});

afterEach(() => {
  const text = logged.join('\n');
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  expect(text).not.toMatch(/access-1|refresh-1/);
});

function storeSession(expiresInSeconds: number) {
  storage.setItem(
    sessionKey,
    JSON.stringify({
      access_token: 'access-1',
      refresh_token: 'refresh-1',
      expires_at: startTime / 1000 + expiresInSeconds,
      user: { id: 'user-1', email: 'reader@quillmere.test' },
    }),
  );
}

describe('the account module', () => {
  it('gives the stored session to the store and the service client without a network round trip', async () => {
    storeSession(3600);
    const account = await import('./index');
    expect(await account.getCurrentUser()).toMatchObject({ userId: 'user-1', displayName: 'Reader User' });
    expect(await (await import('../store/database/currentUser')).currentUserId()).toBe('user-1');
    expect(await (await import('../api/accessToken')).currentAccessToken()).toBe('access-1');
    expect(network).not.toHaveBeenCalled();
  });

  it('counts as signed out for both when no session is stored', async () => {
    await import('./index');
    const api = await import('../api/accessToken');
    const store = await import('../store/database/currentUser');
    expect(await store.currentUserId()).toBeNull();
    expect(await api.currentAccessToken()).toBeUndefined();
  });

  it('gives null and removes the session when an expired session\'s refresh is refused', async () => {
    network.mockImplementation(async () => new Response(JSON.stringify({ code: 'refresh_token_not_found', msg: 'Invalid Refresh Token' }), {
      status: 400,
      headers: { 'X-Auth-Api-Version': '2024-01-01' },
    }));
    storeSession(-1);
    const account = await import('./index');
    expect(await account.loadStoredSession()).toBeNull();
    expect(await account.getAccessToken()).toBeNull();
    expect(storage.length).toBe(0);
    const [address, init] = network.mock.calls[0] as unknown as [string, RequestInit];
    expect(address).toBe('https://auth.quillmere.app/auth/v1/token?grant_type=refresh_token');
    expect(init.body).toBe('{"refresh_token":"refresh-1"}');
  });

  const refreshedSession = () =>
    new Response(
      JSON.stringify({
        access_token: 'access-2',
        refresh_token: 'refresh-2',
        expires_in: 3600,
        token_type: 'bearer',
        user: { id: 'user-1', email: 'reader@quillmere.test' },
      }),
      { status: 200, headers: { 'Content-Type': 'application/json' } },
    );
  const loginPage = () => new Response('<html><body>Sign in to the hotel network</body></html>', { status: 200, headers: { 'Content-Type': 'text/html' } });
  const refused = () =>
    new Response(JSON.stringify({ code: 'refresh_token_not_found', msg: 'Invalid Refresh Token' }), {
      status: 400,
      headers: { 'X-Auth-Api-Version': '2024-01-01' },
    });

  // Whatever becomes of the session, the store stays the one the reader was shown: only the shell
  // switches stores when it changes accounts, so the open book's writes never go to another database.
  it.each([
    { name: 'the service stays out of reach', answers: [], owner: 'user-1' },
    { name: 'the network comes back and the refresh succeeds', answers: [refreshedSession], owner: 'user-1' },
    { name: 'a network login page answers the refresh instead of the service', answers: [loginPage], owner: 'user-1' },
    { name: 'the service refuses the refresh token', answers: [refused], owner: null },
  ])('an offline start with an expired token opens the signed-in reader\'s store at once; then $name', async ({ answers, owner }) => {
    vi.useRealTimers();
    vi.useFakeTimers({ now: startTime, toFake: ['Date', 'setTimeout', 'clearTimeout'] });
    vi.stubGlobal('indexedDB', new IDBFactory());
    storeSession(-1);
    await import('./index');
    const { currentReaderStore, resetReaderStore } = await import('../store/database/currentReaderStore');
    const { currentUserId } = await import('../store/database/currentUser');
    try {
      const opened = await currentReaderStore();
      expect(opened?.name).toBe('reader-store');
      expect(await opened?.getOwner()).toBe('user-1');
      // The start-up refresh failed once and waits to retry; nothing above waited for it.
      expect(network).toHaveBeenCalledTimes(1);

      for (const answer of answers) network.mockImplementationOnce(async () => answer());
      await vi.advanceTimersByTimeAsync(31_000);
      expect(await currentUserId()).toBe(owner);
      expect(await currentReaderStore()).toBe(opened);
    } finally {
      resetReaderStore();
    }
  });
});
