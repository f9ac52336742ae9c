// The session against the stand-in authentication service on loopback: sign-in, lookup, refresh,
// sign-out and where the session is stored.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { legacyKeyOf } from '../../store/database/localStore';
import { AuthServiceError, InvalidCredentialsError } from '../accountErrors';
import { refreshFailureMemoryMs } from './authClient';
import { createSignInFlows } from '../signIn/signInFlows';
import { expectNoSecretsLogged, useAuthHarness } from '../testing/authHarness';
import { waitUntil } from '../../testing/waitUntil';

const h = useAuthHarness();
const password = ' open sesame ';

afterEach(() => expectNoSecretsLogged(h, password));

function flows(client = h.client()) {
  return createSignInFlows({ client, config: h.config, environment: {} });
}

async function signIn(client = h.client()) {
  await flows(client).signInWithPassword('reader@quillmere.test', password);
  return client;
}

function tokenRequests(grant: string) {
  return h.standIn.log.filter((entry) => entry.endpoint === 'token' && entry.query.grant_type === grant);
}

describe('password sign-in', () => {
  it('stores the session under the client key and gives the reader\'s session', async () => {
    const client = h.client();
    const session = await flows(client).signInWithPassword('  Reader@Quillmere.TEST ', password);
    expect(client.storageKey).toBe('quillmere_127-auth-token');
    expect(h.storage.keys()).toEqual(['quillmere_127-auth-token']);
    const stored = JSON.parse(h.storage.getItem(client.storageKey)!);
    expect(session).toEqual({
      user: {
        userId: h.standIn.findUser('reader@quillmere.test')!.id,
        email: 'reader@quillmere.test',
        displayName: 'Ada Reader',
        provider: 'email',
        createdAt: '2026-12-12T12:00:00.000Z',
      },
      accessToken: stored.access_token,
      expiresAt: '2026-12-12T13:00:00.000Z',
    });
    const [request] = tokenRequests('password');
    expect(request).toMatchObject({
      apikey: 'test-anon-key',
      authorization: 'Bearer test-anon-key',
      apiVersion: '2024-01-01',
      contentType: 'application/json;charset=UTF-8',
      body: { email: 'reader@quillmere.test', password: '[password]', gotrue_meta_security: {} },
    });
  });

  it.each([
    ['a wrong password', 'reader@quillmere.test', 'open sesame'],
    ['an unknown e-mail', 'nobody@quillmere.test', password],
  ])('refuses %s with InvalidCredentialsError and stores nothing', async (_case, email, given) => {
    await expect(flows().signInWithPassword(email, given)).rejects.toBeInstanceOf(InvalidCredentialsError);
    await expect(flows().signInWithPassword(email, given)).rejects.toThrow('帳號或密碼不正確');
    expect(h.storage.length).toBe(0);
  });

  it('takes an older service\'s "Invalid login credentials" message without a code', async () => {
    h.standIn.fail('token', { kind: 'status', status: 400, body: { error: 'invalid_grant', error_description: 'Invalid login credentials' }, headers: { 'X-Auth-Api-Version': '' } });
    await expect(flows().signInWithPassword('reader@quillmere.test', password)).rejects.toBeInstanceOf(InvalidCredentialsError);
  });

  it('passes any other error of the service on as it is', async () => {
    h.standIn.fail('token', { kind: 'status', status: 429, body: { code: 'over_request_rate_limit', msg: 'Too many requests' } });
    const failure = await flows().signInWithPassword('reader@quillmere.test', password).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(AuthServiceError);
    expect(failure).toMatchObject({ status: 429, serviceCode: 'over_request_rate_limit', message: 'Too many requests', retryable: false });
  });

  it('treats an answer without a session as wrong credentials', async () => {
    h.standIn.fail('token', { kind: 'status', status: 200, body: { user: { id: 'x' } } });
    await expect(flows().signInWithPassword('reader@quillmere.test', password)).rejects.toBeInstanceOf(InvalidCredentialsError);
    expect(h.storage.length).toBe(0);
  });

  it('derives expires_at from expires_in when the answer lacks it', async () => {
    const standIn = h.standIn;
    standIn.fail('token', { kind: 'status', status: 200, body: { access_token: 'a', refresh_token: 'r', expires_in: 600, user: { id: 'u1' } } });
    const session = await flows().signInWithPassword('reader@quillmere.test', password);
    expect(session.expiresAt).toBe('2026-12-12T12:10:00.000Z');
    expect(session.user).toEqual({ userId: 'u1', email: '', displayName: 'Reader User', provider: 'email', createdAt: '' });
  });
});

describe('e-mail sign-in link', () => {
  it('sends the address trimmed and in lower case, without PKCE outside the desktop shell', async () => {
    await expect(flows().signInWithEmail('  New.Reader@Quillmere.TEST ')).resolves.toBeNull();
    expect(h.standIn.sentLinks).toEqual([{ email: 'new.reader@quillmere.test', codeChallenge: null, codeChallengeMethod: null }]);
    const request = h.standIn.log.find((entry) => entry.endpoint === 'otp')!;
    expect(request.body).toEqual({
      email: 'new.reader@quillmere.test',
      data: {},
      create_user: true,
      gotrue_meta_security: {},
      code_challenge: null,
      code_challenge_method: null,
    });
    expect(h.storage.length).toBe(0);
  });

  it('sends a challenge of a stored verifier in the Mac desktop shell', async () => {
    const client = h.client();
    const desktop = { nativeShellBridge: { invoke: vi.fn() }, navigator: { userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)' } };
    await createSignInFlows({ client, config: h.config, environment: desktop }).signInWithEmail('reader@quillmere.test');
    const [link] = h.standIn.sentLinks;
    expect(link.codeChallengeMethod).toBe('s256');
    const verifier = h.storage.getItem(`${client.storageKey}-code-verifier`)!;
    expect(verifier).toMatch(/^[0-9a-f]{112}$/);
    const { pkceChallengeOf } = await import('../../../tools/stand-in/auth/authStandIn');
    expect(link.codeChallenge).toBe(pkceChallengeOf(verifier));
    expect(desktop.nativeShellBridge.invoke).not.toHaveBeenCalled();
  });

  it('throws the service\'s refusal of a malformed address', async () => {
    await expect(flows().signInWithEmail('not-an-address')).rejects.toMatchObject({ status: 400, serviceCode: 'validation_failed' });
  });
});

describe('looking up the session', () => {
  it('gives null when signed out and removes a stored value that is not a session', async () => {
    const client = h.client();
    expect(await client.currentSession()).toBeNull();
    h.storage.setItem(client.storageKey, JSON.stringify({ access_token: 'a', refresh_token: 'r', user: { id: 'u' } }));
    expect(await client.currentSession()).toBeNull();
    h.storage.setItem(client.storageKey, '{not json');
    expect(await client.currentSession()).toBeNull();
    expect(h.storage.length).toBe(0);
  });

  it('moves a session stored by an older build under the legacy key', async () => {
    const client = await signIn();
    const text = h.storage.getItem(client.storageKey)!;
    h.storage.clear();
    h.storage.setItem(legacyKeyOf(client.storageKey), text);
    expect(legacyKeyOf(client.storageKey)).toBe('brindova_127-auth-token');
    const session = await h.client().currentSession();
    expect(session?.access_token).toBe(JSON.parse(text).access_token);
    expect(h.storage.keys()).toEqual([client.storageKey]);
  });

  it('does not take the wrapper\'s own session key for a session', async () => {
    h.storage.setItem('quillmere_auth_session', JSON.stringify({ access_token: 'a', refresh_token: 'r', expires_at: 9e9, user: { id: 'u' } }));
    expect(await h.client().currentSession()).toBeNull();
  });

  it('refreshes with the anonymous key within 90 seconds of expiry and not before', async () => {
    const client = await signIn();
    const first = await client.currentSession();
    h.clock.now += 3600_000 - 91_000;
    expect((await client.currentSession())?.access_token).toBe(first!.access_token);
    expect(tokenRequests('refresh_token')).toHaveLength(0);
    h.clock.now += 2_000;
    const refreshed = await client.currentSession();
    expect(refreshed?.access_token).not.toBe(first!.access_token);
    expect(JSON.parse(h.storage.getItem(client.storageKey)!).refresh_token).toBe(refreshed!.refresh_token);
    expect(tokenRequests('refresh_token')[0]).toMatchObject({ authorization: 'Bearer test-anon-key', body: { refresh_token: first!.refresh_token } });
  });

  it('shares one refresh among callers that arrive while it runs', async () => {
    const client = await signIn();
    h.clock.now += 3600_000 - 10_000;
    const [a, b] = await Promise.all([client.currentSession(), client.currentSession()]);
    expect(a?.access_token).toBe(b?.access_token);
    expect(tokenRequests('refresh_token')).toHaveLength(1);
  });

  it('keeps the stored session while its access token is valid after a rejected refresh token, then gives null', async () => {
    const client = await signIn();
    const stored = (await client.currentSession())!;
    await h.client().refresh(stored); // another tab used the refresh token: it is spent now
    h.storage.setItem(client.storageKey, JSON.stringify(stored));
    h.clock.now += 3600_000 - 30_000;
    expect((await client.currentSession())?.access_token).toBe(stored.access_token);
    expect(h.storage.getItem(client.storageKey)).not.toBeNull();
    h.clock.now += 31_000;
    expect(await client.currentSession()).toBeNull();
  });

  it('removes an expired session whose refresh is refused', async () => {
    const client = await signIn();
    h.clock.now += 3600_000 + 1;
    h.standIn.fail('token', { kind: 'status', status: 400, body: { code: 'refresh_token_not_found', msg: 'Invalid Refresh Token' } });
    expect(await client.currentSession()).toBeNull();
    expect(h.storage.getItem(client.storageKey)).toBeNull();
  });

  it('retries a retryable refresh after 200 and 400 milliseconds', async () => {
    const client = await signIn();
    const before = (await client.currentSession())!.access_token;
    h.clock.now += 3600_000 - 10_000;
    const started = h.clock.now;
    h.standIn.fail('token', { kind: 'status', status: 503 }, 2);
    expect((await client.currentSession())?.access_token).not.toBe(before);
    expect(tokenRequests('refresh_token')).toHaveLength(3);
    expect(h.clock.now - started).toBe(600);
  });

  it('stops retrying within 30 seconds and remembers the failure for 60 seconds', async () => {
    const client = await signIn();
    const stored = (await client.currentSession())!;
    h.clock.now += 3600_000 - 60_000;
    h.standIn.fail('token', { kind: 'status', status: 502 }, 100);
    expect((await client.currentSession())?.access_token).toBe(stored.access_token);
    const attempts = tokenRequests('refresh_token').length;
    expect(attempts).toBe(8);
    await client.currentSession();
    expect(tokenRequests('refresh_token')).toHaveLength(attempts);
    h.clock.now += refreshFailureMemoryMs;
    await client.currentSession();
    expect(tokenRequests('refresh_token').length).toBeGreaterThan(attempts);
  });

  it('retries a refresh that never got an answer', async () => {
    const client = await signIn();
    h.clock.now += 3600_000 - 10_000;
    const inProcess = h.client({ fetcher: (input, init) => h.standIn.fetch(input, init) });
    h.standIn.fail('token', { kind: 'unreachable' });
    expect(await inProcess.currentSession()).not.toBeNull();
    expect(tokenRequests('refresh_token')).toHaveLength(2);
    expect(client.readStoredSession()).not.toBeNull();
  });

  it.each<[string, () => Promise<unknown>, string | null]>([
    [
      'another sign-in',
      async () => {
        h.standIn.addAccount({ email: 'second@quillmere.test', password: 'pw' });
        await flows(h.client()).signInWithPassword('second@quillmere.test', 'pw');
      },
      'second@quillmere.test',
    ],
    [
      'a sign-out the service refuses (the refresh itself succeeds)',
      () => {
        h.standIn.fail('logout', { kind: 'status', status: 500 });
        return h.client().signOut();
      },
      null,
    ],
  ])('throws the refreshed tokens away when %s replaces the session meanwhile', async (_case, replace, signedIn) => {
    const client = await signIn();
    h.clock.now += 3600_000 - 10_000;
    const hold = h.standIn.hold('token');
    const lookup = client.currentSession();
    await hold.reached;
    await replace();
    const replaced = h.storage.getItem(client.storageKey);
    hold.release();
    await lookup;
    expect(h.storage.getItem(client.storageKey)).toBe(replaced);
    expect(replaced === null ? null : JSON.parse(replaced).user.email).toBe(signedIn);
  });

  it('removes the session when the service no longer knows it', async () => {
    const client = await signIn();
    const stored = client.readStoredSession()!;
    await h.client().signOut(); // a global sign-out elsewhere revokes it on the service
    h.storage.setItem(client.storageKey, JSON.stringify(stored));
    await expect(client.fetchUser()).rejects.toMatchObject({ serviceCode: 'session_not_found' });
    expect(h.storage.getItem(client.storageKey)).toBeNull();
  });
});

describe('sign-out', () => {
  it('tells the service with the access token and clears the session and every verifier', async () => {
    const client = await signIn();
    const access = client.readStoredSession()!.access_token;
    for (let i = 0; i < 3; i++) client.verifiers.prepare();
    await client.signOut();
    expect(h.storage.length).toBe(0);
    const logout = h.standIn.log.find((entry) => entry.endpoint === 'logout')!;
    expect(logout).toMatchObject({ query: { scope: 'global' }, authorization: `Bearer ${access}` });
    expect(h.standIn.accessTokenKnown(access)).toBe(false);
  });

  it('clears the session even when the service is unreachable', async () => {
    const client = await signIn();
    await h.server.close();
    await expect(client.signOut()).resolves.toBeUndefined();
    expect(h.storage.length).toBe(0);
    expect(await client.currentSession()).toBeNull();
  });

  it('clears the session when the service refuses', async () => {
    const client = await signIn();
    h.standIn.fail('logout', { kind: 'status', status: 500 });
    await client.signOut();
    expect(h.storage.length).toBe(0);
  });
});

describe('account changes and pending flows', () => {
  it('reports each change of the signed-in account once', async () => {
    const changes: (string | null)[] = [];
    const client = h.client({ onAccountChange: (id) => changes.push(id) });
    await client.currentSession();
    await signIn(client);
    await client.currentSession();
    await client.signOut();
    expect(changes).toEqual([h.standIn.findUser('reader@quillmere.test')!.id, null]);
  });

  it('forgets the oldest of six pending flows', async () => {
    const client = h.client();
    for (let i = 0; i < 6; i++) client.verifiers.prepare();
    const flowsKey = `${client.storageKey}-flows-code-verifier`;
    const ids: string[] = JSON.parse(h.storage.getItem(flowsKey)!);
    expect(ids).toHaveLength(5);
    const flowKeys = h.storage.keys().filter((key) => /-flow-[0-9a-f]{32}-code-verifier$/.test(key));
    expect(flowKeys.sort()).toEqual(ids.map((id) => `${client.storageKey}-flow-${id}-code-verifier`).sort());
    expect(h.storage.getItem(`${client.storageKey}-code-verifier`)).toBe(h.storage.getItem(`${client.storageKey}-flow-${ids[4]}-code-verifier`));
  });
});

describe('automatic refresh', () => {
  function visibility(visible: boolean) {
    const listeners = new Set<() => void>();
    return {
      visible,
      isVisible() {
        return this.visible;
      },
      onChange: (listener: () => void) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
      set(next: boolean) {
        this.visible = next;
        for (const listener of listeners) listener();
      },
    };
  }

  /** Waits for the refresh that a tick starts. */
  const refreshed = () => waitUntil(() => tokenRequests('refresh_token').length > 0, { what: 'a refresh' });

  it('refreshes on the first tick when fewer than four 30-second ticks remain', async () => {
    const client = await signIn();
    h.clock.now += 3600_000 - 119_000;
    const stop = client.startAutoRefresh(visibility(true));
    await refreshed();
    stop();
    expect(tokenRequests('refresh_token')).toHaveLength(1);
  });

  it('leaves a session with four ticks left alone, and does not tick while the page is hidden', async () => {
    const client = await signIn();
    h.clock.now += 3600_000 - 120_000;
    const page = visibility(false);
    const refreshes = vi.spyOn(client, 'refresh');
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    const stop = client.startAutoRefresh(page);
    h.clock.now += 30_000;
    vi.advanceTimersByTime(60_000);
    vi.useRealTimers();
    // A tick asks for its refresh before its first await, so none was asked for.
    expect(refreshes).not.toHaveBeenCalled();
    expect(tokenRequests('refresh_token')).toHaveLength(0);
    page.set(true);
    await refreshed();
    stop();
    expect(tokenRequests('refresh_token')).toHaveLength(1);
  });
});
