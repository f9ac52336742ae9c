// The stand-in authentication service's own refusals, in-process.
import { describe, expect, it } from 'vitest';
import { createAuthStandIn, pkceChallengeOf } from './authStandIn';

const callback = 'app.quillmere.reader://auth/callback';

function setUp() {
  let now = Date.parse('2026-12-12T12:00:00Z');
  const standIn = createAuthStandIn({
    anonKey: 'k',
    redirectTargets: [callback],
    allowedOrigins: ['http://127.0.0.1:7323'],
    now: () => now,
    accounts: [{ email: 'a@quillmere.test', password: 'pw' }],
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
  const signIn = async () => (await call('POST', '/auth/v1/token?grant_type=password', { email: 'a@quillmere.test', password: 'pw' })).body;
  return { standIn, call, signIn, advance: (ms: number) => (now += ms) };
}

describe('the stand-in authentication service', () => {
  it.each([
    ['a request without the anonymous key', 'POST', '/auth/v1/otp', { email: 'a@quillmere.test' }, { apikey: 'wrong' }, 401, undefined],
    ['an unknown grant type', 'POST', '/auth/v1/token?grant_type=magic', {}, {}, 400, 'unsupported_grant_type'],
    ['a body that is not JSON', 'POST', '/auth/v1/token?grant_type=password', '{email', {}, 400, 'bad_json'],
    ['an unknown path', 'GET', '/auth/v1/nothing', undefined, {}, 404, 'not_found'],
    ['a user lookup without a token', 'GET', '/auth/v1/user', undefined, {}, 403, 'session_not_found'],
    ['an unknown refresh token', 'POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: 'x' }, {}, 400, 'refresh_token_not_found'],
    ['an unknown authorisation code', 'POST', '/auth/v1/token?grant_type=pkce', { auth_code: 'x', code_verifier: 'v' }, {}, 404, 'flow_state_not_found'],
  ])('refuses %s', async (_case, method, path, body, headers, status, code) => {
    const { call } = setUp();
    const answer = await call(method, path, body, headers);
    expect(answer.status).toBe(status);
    if (code) expect(answer.body).toMatchObject({ code, error_code: code, msg: expect.any(String) });
    expect(answer.headers.get('X-Auth-Api-Version')).toBe('2024-01-01');
  });

  it.each([
    ['another redirect target', `provider=google&redirect_to=${encodeURIComponent('https://evil.test/')}&code_challenge=c&code_challenge_method=s256`],
    ['the plain method', `provider=google&redirect_to=${encodeURIComponent(callback)}&code_challenge=c&code_challenge_method=plain`],
    ['another provider', `provider=github&redirect_to=${encodeURIComponent(callback)}&code_challenge=c&code_challenge_method=s256`],
  ])('does not authorise with %s', async (_case, query) => {
    expect((await setUp().call('GET', `/auth/v1/authorize?${query}`)).status).toBe(400);
  });

  it('redeems an authorisation code once, and only with its verifier', async () => {
    const { standIn, call } = setUp();
    const verifier = 'a'.repeat(112);
    const code = standIn.issueAuthorizationCode(pkceChallengeOf(verifier));
    expect((await call('POST', '/auth/v1/token?grant_type=pkce', { auth_code: code, code_verifier: 'b'.repeat(112) })).status).toBe(400);
    const again = standIn.issueAuthorizationCode(pkceChallengeOf(verifier));
    expect((await call('POST', '/auth/v1/token?grant_type=pkce', { auth_code: again, code_verifier: verifier })).status).toBe(200);
    expect((await call('POST', '/auth/v1/token?grant_type=pkce', { auth_code: again, code_verifier: verifier })).status).toBe(404);
  });

  it('rotates refresh tokens, expires access tokens and revokes everything at sign-out', async () => {
    const { call, signIn, advance } = setUp();
    const first = await signIn();
    const second = (await call('POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: first.refresh_token })).body;
    expect((await call('POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: first.refresh_token })).body.code).toBe('refresh_token_already_used');
    advance(3600_000);
    expect((await call('GET', '/auth/v1/user', undefined, { Authorization: `Bearer ${second.access_token}` })).body.code).toBe('bad_jwt');
    const third = (await call('POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: second.refresh_token })).body;
    expect((await call('POST', '/auth/v1/logout?scope=global', undefined, { Authorization: `Bearer ${third.access_token}` })).status).toBe(204);
    expect((await call('POST', '/auth/v1/token?grant_type=refresh_token', { refresh_token: third.refresh_token })).status).toBe(400);
  });

  it('lets the development front end call it and read the version header', async () => {
    const { standIn } = setUp();
    const preflight = await standIn.fetch('http://127.0.0.1:7325/auth/v1/token', { method: 'OPTIONS', headers: { Origin: 'http://127.0.0.1:7323' } });
    expect(preflight.headers.get('Access-Control-Allow-Headers')).toMatch(/apikey/);
    expect(preflight.headers.get('Access-Control-Allow-Headers')).toMatch(/X-Auth-Api-Version/);
    const other = await standIn.fetch('http://127.0.0.1:7325/auth/v1/token', { method: 'OPTIONS', headers: { Origin: 'https://evil.test' } });
    expect(other.headers.get('Access-Control-Allow-Origin')).toBeNull();
    const answer = await standIn.fetch('http://127.0.0.1:7325/auth/v1/user', { headers: { Origin: 'http://127.0.0.1:7323', apikey: 'k' } });
    expect(answer.headers.get('Access-Control-Expose-Headers')).toBe('X-Auth-Api-Version');
  });

  it('keeps passwords out of its request log', async () => {
    const { standIn, signIn } = setUp();
    await signIn();
    expect(JSON.stringify(standIn.log)).not.toContain('"pw"');
  });
});
