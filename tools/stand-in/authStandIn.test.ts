import { describe, expect, it } from 'vitest';
import { createAuthStandIn, pkceChallenge } from './authStandIn';
import { listenOnLoopback } from './loopbackServer';

const base = 'https://auth.test';
const callback = 'app.quillmere.reader://auth/callback';
const verifier = 'a'.repeat(112);

function call(standIn: ReturnType<typeof createAuthStandIn>, method: string, path: string, body?: unknown, token = 'local-anon-key') {
  return standIn.fetch(`${base}${path}`, {
    method,
    headers: {
      apikey: 'local-anon-key',
      Authorization: `Bearer ${token}`,
      'X-Api-Version': '2024-01-01',
      ...(body === undefined ? {} : { 'Content-Type': 'application/json;charset=UTF-8' }),
    },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
}

async function authorize(standIn: ReturnType<typeof createAuthStandIn>, challenge = pkceChallenge(verifier)) {
  const query = new URLSearchParams({ provider: 'google', redirect_to: callback, code_challenge: challenge, code_challenge_method: 's256' });
  const response = await standIn.fetch(`${base}/auth/v1/authorize?${query}`);
  expect(response.status).toBe(302);
  return new URL(response.headers.get('location')!);
}

describe('the authentication stand-in', () => {
  it('signs in with Google through PKCE, looks up the user, refreshes and signs out', async () => {
    const standIn = createAuthStandIn();
    standIn.authorizeAs('ada@example.test', 'Ada Lovelace');
    const redirect = await authorize(standIn);
    expect(`${redirect.protocol}//${redirect.host}${redirect.pathname}`).toBe(callback);
    const code = redirect.searchParams.get('code')!;

    const wrong = await call(standIn, 'POST', '/auth/v1/token?grant_type=pkce', { auth_code: code, code_verifier: 'b'.repeat(112) });
    expect(await wrong.json()).toMatchObject({ code: 'bad_code_verifier' });
    const session = await (await call(standIn, 'POST', '/auth/v1/token?grant_type=pkce', { auth_code: code, code_verifier: verifier })).json();
    expect(session).toMatchObject({ token_type: 'bearer', expires_in: 3600, user: { email: 'ada@example.test', app_metadata: { provider: 'google' }, user_metadata: { full_name: 'Ada Lovelace' } } });
    const reused = await call(standIn, 'POST', '/auth/v1/token?grant_type=pkce', { auth_code: code, code_verifier: verifier });
    expect(reused.status).toBe(404);

    const user = await call(standIn, 'GET', '/auth/v1/user', undefined, session.access_token);
    expect(user.headers.get('x-api-version')).toBe('2024-01-01');
    expect((await user.json()).id).toBe(session.user.id);

    const refreshed = await (await call(standIn, 'POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: session.refresh_token })).json();
    expect(refreshed.access_token).not.toBe(session.access_token);
    const again = await call(standIn, 'POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: session.refresh_token });
    expect(await again.json()).toMatchObject({ code: 'refresh_token_not_found', error_code: 'refresh_token_not_found' });

    expect((await call(standIn, 'POST', '/auth/v1/logout?scope=global', undefined, refreshed.access_token)).status).toBe(204);
    const after = await call(standIn, 'GET', '/auth/v1/user', undefined, refreshed.access_token);
    expect(await after.json()).toMatchObject({ code: 'session_not_found' });
    expect(standIn.isSessionLive(session.access_token)).toBe(false);
  });

  it('ends a declined authorisation with access_denied', async () => {
    const standIn = createAuthStandIn();
    standIn.denyNextAuthorization();
    expect((await authorize(standIn)).searchParams.get('error')).toBe('access_denied');
  });

  it.each([
    ['a foreign redirect', { redirect_to: 'https://evil.test/cb' }],
    ['no challenge', { code_challenge: '' }],
    ['a plain challenge method', { code_challenge_method: 'plain' }],
  ])('refuses an authorisation with %s', async (_, override) => {
    const query = new URLSearchParams({ provider: 'google', redirect_to: callback, code_challenge: 'c', code_challenge_method: 's256', ...override });
    expect((await createAuthStandIn().fetch(`${base}/auth/v1/authorize?${query}`)).status).toBe(400);
  });

  it('signs in with a password; a wrong one is invalid_credentials', async () => {
    const standIn = createAuthStandIn();
    standIn.addUser({ email: 'bo@example.test', password: ' secret ' });
    const wrong = await call(standIn, 'POST', '/auth/v1/token?grant_type=password', { email: 'bo@example.test', password: 'secret', gotrue_meta_security: {} });
    expect(wrong.status).toBe(400);
    expect(await wrong.json()).toMatchObject({ code: 'invalid_credentials', msg: 'Invalid login credentials' });
    const right = await call(standIn, 'POST', '/auth/v1/token?grant_type=password', { email: 'bo@example.test', password: ' secret ', gotrue_meta_security: {} });
    expect((await right.json()).user.app_metadata.provider).toBe('email');
  });

  it('checks the nonce of an identity token against its hash', async () => {
    const standIn = createAuthStandIn();
    const raw = 'f'.repeat(64);
    const hashed = '4c6a0a0d5e6a7f2e4e1b5b1a1d5f4d7a1b1c1d1e1f2a2b2c2d2e2f3a3b3c3d3e';
    const mismatched = standIn.issueIdToken({ provider: 'apple', email: 'cy@example.test', hashedNonce: hashed });
    const refused = await call(standIn, 'POST', '/auth/v1/token?grant_type=id_token', { provider: 'apple', id_token: mismatched, nonce: raw, gotrue_meta_security: {} });
    expect(refused.status).toBe(400);
    const { createHash } = await import('node:crypto');
    const token = standIn.issueIdToken({ provider: 'apple', email: 'cy@example.test', hashedNonce: createHash('sha256').update(raw).digest('hex') });
    const session = await call(standIn, 'POST', '/auth/v1/token?grant_type=id_token', { provider: 'apple', id_token: token, nonce: raw, gotrue_meta_security: {} });
    expect((await session.json()).user).toMatchObject({ email: 'cy@example.test', app_metadata: { provider: 'apple' } });
  });

  it('sends an e-mail link whose code is exchanged with the PKCE verifier', async () => {
    const standIn = createAuthStandIn();
    const sent = await call(standIn, 'POST', '/auth/v1/otp', {
      email: 'di@example.test', data: {}, create_user: true, gotrue_meta_security: {},
      code_challenge: pkceChallenge(verifier), code_challenge_method: 's256',
    });
    expect(sent.status).toBe(200);
    const [link] = standIn.mailbox;
    const session = await call(standIn, 'POST', '/auth/v1/token?grant_type=pkce', { auth_code: link.code, code_verifier: verifier });
    expect((await session.json()).user.email).toBe('di@example.test');
  });

  it('deletes the account of the access token', async () => {
    const standIn = createAuthStandIn();
    standIn.addUser({ email: 'ed@example.test', password: 'pw' });
    const session = await (await call(standIn, 'POST', '/auth/v1/token?grant_type=password', { email: 'ed@example.test', password: 'pw' })).json();
    expect((await call(standIn, 'POST', '/functions/v1/delete-account', undefined, 'local-anon-key')).status).toBe(403);
    expect((await call(standIn, 'POST', '/functions/v1/delete-account', undefined, session.access_token)).status).toBe(200);
    expect(standIn.userByEmail('ed@example.test')).toBeUndefined();
    expect(standIn.isSessionLive(session.access_token)).toBe(false);
  });

  it('refuses a request without the anonymous key and plays scripted failures', async () => {
    const standIn = createAuthStandIn();
    const keyless = await standIn.fetch(`${base}/auth/v1/otp`, { method: 'POST', body: '{"email":"a@b.test"}' });
    expect(keyless.status).toBe(401);
    standIn.script({ endpoint: 'token', grantType: 'refresh_token' }, { kind: 'status', status: 503 }, 1);
    expect((await call(standIn, 'POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: 'x' })).status).toBe(503);
    expect((await call(standIn, 'POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: 'x' })).status).toBe(400);
    expect(standIn.requests.map((entry) => entry.query.grant_type ?? null)).toEqual([null, 'refresh_token', 'refresh_token']);
  });

  it('expires access tokens on its clock', async () => {
    let now = new Date('2026-12-12T10:00:00Z');
    const standIn = createAuthStandIn({ accessTokenSeconds: 60, now: () => now });
    standIn.addUser({ email: 'fi@example.test', password: 'pw' });
    const session = await (await call(standIn, 'POST', '/auth/v1/token?grant_type=password', { email: 'fi@example.test', password: 'pw' })).json();
    expect(session.expires_at).toBe(Date.parse('2026-12-12T10:01:00Z') / 1000);
    now = new Date('2026-12-12T10:01:00Z');
    expect(await (await call(standIn, 'GET', '/auth/v1/user', undefined, session.access_token)).json()).toMatchObject({ code: 'bad_jwt' });
  });

  it('serves on loopback', async () => {
    const standIn = createAuthStandIn();
    const server = await listenOnLoopback(standIn.handle);
    try {
      const query = new URLSearchParams({ provider: 'google', redirect_to: callback, code_challenge: 'c', code_challenge_method: 's256' });
      const response = await fetch(`${server.url}/auth/v1/authorize?${query}`, { redirect: 'manual' });
      expect(response.status).toBe(302);
      expect(response.headers.get('location')).toMatch(/^app\.quillmere\.reader:\/\/auth\/callback\?code=/);
    } finally {
      await server.close();
    }
  });
});
