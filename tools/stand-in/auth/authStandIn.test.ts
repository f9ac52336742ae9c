// The stand-in authentication service's own rules, in-process and on loopback.
import { createHash } from 'node:crypto';
import { describe, expect, it, vi } from 'vitest';
import { listenOnLoopback } from '../loopbackServer';
import { createAuthStandIn, pkceChallengeOf } from './authStandIn';

const callback = 'app.quillmere.reader://auth/callback';
const pageOrigin = 'http://127.0.0.1:7323';
const verifier = 'a'.repeat(112);

function setUp() {
  let now = Date.parse('2026-12-12T12:00:00Z');
  const standIn = createAuthStandIn({
    anonKey: 'k',
    redirectTargets: [callback, pageOrigin],
    allowedOrigins: [pageOrigin],
    now: () => now,
    accounts: [{ email: 'a@quillmere.test', password: ' pw ' }],
  });
  const call = async (method: string, path: string, body?: unknown, headers: Record<string, string> = {}) => {
    const response = await standIn.fetch(`http://127.0.0.1:7325${path}`, {
      method,
      headers: { apikey: 'k', ...headers },
      body: body === undefined || typeof body === 'string' ? body : JSON.stringify(body),
    });
    const text = await response.text();
    return { status: response.status, body: text.startsWith('{') ? JSON.parse(text) : text, headers: response.headers };
  };
  const signIn = async () => (await call('POST', '/auth/v1/token?grant_type=password', { email: 'a@quillmere.test', password: ' pw ' })).body;
  const bearer = (access: string) => ({ Authorization: `Bearer ${access}` });
  return { standIn, call, signIn, bearer, advance: (ms: number) => (now += ms) };
}

function authorizeQuery(fields: Record<string, string>): string {
  return new URLSearchParams({ provider: 'google', redirect_to: callback, code_challenge: pkceChallengeOf(verifier), code_challenge_method: 's256', ...fields }).toString();
}

/** The address the authorize page sends the browser on to. */
function redirectOf(page: string): URL {
  const target = /<a id="continue" href="([^"]+)"/.exec(page)?.[1] ?? '';
  return new URL(target.replace(/&#(\d+);/g, (_m, code: string) => String.fromCharCode(Number(code))));
}

describe('the stand-in authentication service', () => {
  it.each([
    ['a request without the anonymous key', 'POST', '/auth/v1/otp', { email: 'a@quillmere.test' }, { apikey: 'wrong' }, 401, undefined],
    ['an unknown grant type', 'POST', '/auth/v1/token?grant_type=magic', {}, {}, 400, 'unsupported_grant_type'],
    ['a body that is not JSON', 'POST', '/auth/v1/token?grant_type=password', '{email', {}, 400, 'bad_json'],
    ['an unknown path', 'GET', '/auth/v1/nothing', undefined, {}, 404, 'not_found'],
    ['a user lookup without a token', 'GET', '/auth/v1/user', undefined, {}, 403, 'session_not_found'],
    ['an account deletion without a token', 'POST', '/functions/v1/delete-account', undefined, {}, 403, 'session_not_found'],
    ['a wrong password', 'POST', '/auth/v1/token?grant_type=password', { email: 'a@quillmere.test', password: 'pw' }, {}, 400, 'invalid_credentials'],
    ['an unknown refresh token', 'POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: 'x' }, {}, 400, 'refresh_token_not_found'],
    ['an unknown authorisation code', 'POST', '/auth/v1/token?grant_type=pkce', { auth_code: 'x', code_verifier: 'v' }, {}, 404, 'flow_state_not_found'],
    ['a link to an unknown address without sign-up', 'POST', '/auth/v1/otp', { email: 'new@quillmere.test', create_user: false }, {}, 422, 'otp_disabled'],
  ])('refuses %s', async (_case, method, path, body, headers, status, code) => {
    const { call } = setUp();
    const answer = await call(method, path, body, headers);
    expect(answer.status).toBe(status);
    if (code) expect(answer.body).toMatchObject({ code, error_code: code, msg: expect.any(String) });
    expect(answer.headers.get('X-Auth-Api-Version')).toBe('2024-01-01');
  });

  it.each([
    ['another redirect target', { redirect_to: 'https://evil.test/' }],
    ['the plain method', { code_challenge_method: 'plain' }],
    ['a method without a challenge', { code_challenge: '' }],
    ['another provider', { provider: 'github' }],
    ['a provider named after an object property', { provider: 'constructor' }],
  ])('does not authorise with %s', async (_case, fields) => {
    expect((await setUp().call('GET', `/auth/v1/authorize?${authorizeQuery(fields)}`)).status).toBe(400);
  });

  it('sends the authorisation on to the callback with a code for the challenge, or with the error the test chose', async () => {
    const { standIn, call } = setUp();
    const granted = redirectOf((await call('GET', `/auth/v1/authorize?${authorizeQuery({})}`)).body);
    expect(`${granted.protocol}//${granted.host}${granted.pathname}`).toBe(callback);
    const code = granted.searchParams.get('code')!;
    const session = (await call('POST', '/auth/v1/token?grant_type=pkce', { auth_code: code, code_verifier: verifier })).body;
    expect(session.user).toMatchObject({ email: 'google.reader@quillmere.test', app_metadata: { provider: 'google' }, user_metadata: { full_name: 'Google Reader' } });

    standIn.setAuthorizeOutcome({ kind: 'error', error: 'access_denied', description: 'The reader declined.' });
    const denied = redirectOf((await call('GET', `/auth/v1/authorize?${authorizeQuery({})}`)).body);
    expect(Object.fromEntries(denied.searchParams)).toEqual({ error: 'access_denied', error_description: 'The reader declined.' });
  });

  it('returns a browser page its session in the fragment when it asks without PKCE, for Google and Apple', async () => {
    const { call } = setUp();
    for (const provider of ['google', 'apple']) {
      const page = (await call('GET', `/auth/v1/authorize?${new URLSearchParams({ provider, redirect_to: pageOrigin })}`)).body;
      const fragment = new URLSearchParams(redirectOf(page).hash.slice(1));
      expect(fragment.get('token_type')).toBe('bearer');
      const user = await call('GET', '/auth/v1/user', undefined, { Authorization: `Bearer ${fragment.get('access_token')}` });
      expect(user.body.app_metadata.provider).toBe(provider);
    }
  });

  it('redeems an authorisation code once, and only with its verifier', async () => {
    const { standIn, call } = setUp();
    const code = standIn.issueAuthorizationCode(pkceChallengeOf(verifier));
    expect((await call('POST', '/auth/v1/token?grant_type=pkce', { auth_code: code, code_verifier: 'b'.repeat(112) })).status).toBe(400);
    const again = standIn.issueAuthorizationCode(pkceChallengeOf(verifier));
    expect((await call('POST', '/auth/v1/token?grant_type=pkce', { auth_code: again, code_verifier: verifier })).status).toBe(200);
    expect((await call('POST', '/auth/v1/token?grant_type=pkce', { auth_code: again, code_verifier: verifier })).status).toBe(404);
  });

  it('sends an e-mail link whose code is exchanged with the verifier of its challenge', async () => {
    const { standIn, call } = setUp();
    const sent = await call('POST', '/auth/v1/otp', {
      email: 'new@quillmere.test', data: {}, create_user: true, gotrue_meta_security: {},
      code_challenge: pkceChallengeOf(verifier), code_challenge_method: 's256',
    });
    expect(sent.status).toBe(200);
    await call('POST', '/auth/v1/otp', { email: 'new@quillmere.test', create_user: true, code_challenge: null, code_challenge_method: null });
    const [withPkce, without] = standIn.sentLinks;
    expect(without).toEqual({ email: 'new@quillmere.test', codeChallenge: null, codeChallengeMethod: null });
    const session = await call('POST', '/auth/v1/token?grant_type=pkce', { auth_code: withPkce.code, code_verifier: verifier });
    expect(session.body.user.email).toBe('new@quillmere.test');
  });

  const rawNonce = 'f'.repeat(64);
  const hashedNonce = createHash('sha256').update(rawNonce).digest('hex');
  it.each([
    ['the raw nonce of the hashed one', 'apple', { provider: 'apple', nonce: rawNonce }, 200],
    ['no nonce', 'apple', { provider: 'apple' }, 400],
    ['the hashed nonce itself', 'apple', { provider: 'apple', nonce: hashedNonce }, 400],
    ['another provider', 'apple', { provider: 'google', nonce: rawNonce }, 400],
  ])('signs in with an identity token given %s: %s', async (_case, provider, fields, status) => {
    const { standIn, call } = setUp();
    const idToken = standIn.issueIdentityToken(provider, { email: 'c@quillmere.test' }, hashedNonce);
    const answer = await call('POST', '/auth/v1/token?grant_type=id_token', { id_token: idToken, gotrue_meta_security: {}, ...fields });
    expect(answer.status).toBe(status);
    if (status === 200) expect(answer.body.user).toMatchObject({ email: 'c@quillmere.test', app_metadata: { provider: 'apple' } });
  });

  it('rotates refresh tokens, expires access tokens and revokes everything at sign-out', async () => {
    const { call, signIn, bearer, advance } = setUp();
    const first = await signIn();
    const second = (await call('POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: first.refresh_token })).body;
    expect((await call('POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: first.refresh_token })).body.code).toBe('refresh_token_already_used');
    advance(3600_000);
    expect((await call('GET', '/auth/v1/user', undefined, bearer(second.access_token))).body.code).toBe('bad_jwt');
    const third = (await call('POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: second.refresh_token })).body;
    expect((await call('POST', '/auth/v1/logout?scope=global', undefined, bearer(third.access_token))).status).toBe(204);
    expect((await call('POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: third.refresh_token })).status).toBe(400);
  });

  it.each([
    ['global', [false, false]],
    ['local', [false, true]],
    ['others', [true, false]],
  ])('signs out with scope=%s: this session, the other one still live', async (scope, [thisLive, otherLive]) => {
    const { standIn, call, signIn, bearer } = setUp();
    const other = await signIn();
    const current = await signIn();
    const refreshed = (await call('POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: current.refresh_token })).body;
    expect((await call('POST', `/auth/v1/logout?scope=${scope}`, undefined, bearer(refreshed.access_token))).status).toBe(204);
    expect([standIn.accessTokenKnown(refreshed.access_token), standIn.accessTokenKnown(other.access_token)]).toEqual([thisLive, otherLive]);
    expect(standIn.accessTokenKnown(current.access_token)).toBe(thisLive);
    expect(standIn.refreshTokenUsable(other.refresh_token)).toBe(otherLive);
  });

  it('deletes the account of the access token and revokes its sessions', async () => {
    const { standIn, call, signIn, bearer } = setUp();
    const session = await signIn();
    expect((await call('POST', '/functions/v1/delete-account', undefined, bearer(session.access_token))).status).toBe(200);
    expect(standIn.findUser('A@quillmere.test')).toBeUndefined();
    expect(standIn.accessTokenKnown(session.access_token)).toBe(false);
  });

  it('plays a scripted fault on the requests of one grant type only', async () => {
    const { standIn, call, signIn } = setUp();
    const session = await signIn();
    standIn.fail({ endpoint: 'token', grantType: 'refresh_token' }, { kind: 'status', status: 503 });
    expect((await signIn()).access_token).toEqual(expect.any(String));
    expect((await call('POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: session.refresh_token })).status).toBe(503);
    expect((await call('POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: session.refresh_token })).status).toBe(200);
  });

  it('lets the development front end call it and read the version header', async () => {
    const { standIn } = setUp();
    const preflight = await standIn.fetch('http://127.0.0.1:7325/auth/v1/token', { method: 'OPTIONS', headers: { Origin: pageOrigin } });
    expect(preflight.headers.get('Access-Control-Allow-Headers')).toMatch(/apikey/);
    expect(preflight.headers.get('Access-Control-Allow-Headers')).toMatch(/X-Auth-Api-Version/);
    const other = await standIn.fetch('http://127.0.0.1:7325/auth/v1/token', { method: 'OPTIONS', headers: { Origin: 'https://evil.test' } });
    expect(other.headers.get('Access-Control-Allow-Origin')).toBeNull();
    const answer = await standIn.fetch('http://127.0.0.1:7325/auth/v1/user', { headers: { Origin: pageOrigin, apikey: 'k' } });
    expect(answer.headers.get('Access-Control-Expose-Headers')).toBe('X-Auth-Api-Version');
  });

  it('keeps passwords out of its request log', async () => {
    const { standIn, signIn } = setUp();
    await signIn();
    expect(JSON.stringify(standIn.log)).not.toContain(' pw ');
    expect(standIn.log[0].body).toMatchObject({ password: '[password]' });
  });
});

describe('on loopback', () => {
  it('serves the authorize page and stays silent until the client gives up', async () => {
    const { standIn } = setUp();
    const server = await listenOnLoopback(standIn.handle);
    try {
      const page = await (await fetch(`${server.url}/auth/v1/authorize?${authorizeQuery({})}`)).text();
      expect(redirectOf(page).searchParams.get('code')).toMatch(/^[0-9a-f-]{36}$/);
      standIn.fail('user', { kind: 'silence' });
      // The client gives up 200 ms after the stand-in has the request (not after sending it, which a
      // busy machine may delay past the 200 ms and so leave the silence unused for the next request).
      const client = new AbortController();
      const gaveUp = fetch(`${server.url}/auth/v1/user`, { headers: { apikey: 'k' }, signal: client.signal });
      await vi.waitFor(() => expect(standIn.log.some((entry) => entry.endpoint === 'user')).toBe(true));
      setTimeout(() => client.abort(new DOMException('The client gave up', 'TimeoutError')), 200);
      await expect(gaveUp).rejects.toMatchObject({ name: 'TimeoutError' });
      expect((await fetch(`${server.url}/auth/v1/user`, { headers: { apikey: 'k' } })).status).toBe(403);
    } finally {
      await server.close();
    }
  });
});
