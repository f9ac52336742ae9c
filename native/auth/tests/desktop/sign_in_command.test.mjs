// The sign-in command in the real program under Xvfb: the page calls `mac_social_auth`, the
// sign-in sheet opens over the main window on a loopback page standing in for the authorisation
// page, that page sends the sheet to the callback address, and the call resolves with it.
//   node sign_in_command.test.mjs BUILT_PROGRAM
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startInFreshHome } from '../../../../tests/desktop/freshHome.mjs';
import { pollUntil } from '../../../../tests/desktop/webdriver.mjs';

const [built] = process.argv.slice(2);
const config = JSON.parse(readFileSync(new URL('../../../../config/quillmere.json', import.meta.url), 'utf8'));
const callback = `${config.identifier}://auth/callback`;
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-sign-in-'));
const seen = [];
let proceed; // answers the "later" page's wait, when the test lets it go on
let server;
let origin;
let app;

// The stand-in authorisation page: `code_challenge` picks what it does.
function authorize(request, response) {
  const url = new URL(request.url, origin);
  seen.push(url.pathname + url.search);
  const scenario = url.searchParams.get('code_challenge');
  if (url.pathname === '/auth/v1/authorize' && scenario === 'redirect') {
    response.writeHead(302, { Location: `${callback}?code=desktop-code&state=s` }).end();
  } else if (url.pathname === '/auth/v1/authorize' && scenario === 'later') {
    response.writeHead(200, { 'content-type': 'text/html' }).end(
      `<!doctype html><p>Choose an account</p><script>fetch('/auth/v1/proceed').then(() => { location.href = '${callback}?code=later'; });</script>`,
    );
  } else if (url.pathname === '/auth/v1/proceed') {
    proceed = () => response.writeHead(204).end();
  } else {
    response.writeHead(404).end();
  }
}

function authorizationUrl(scenario) {
  const query = new URLSearchParams({
    provider: 'google',
    redirect_to: callback,
    code_challenge: scenario,
    code_challenge_method: 's256',
  });
  return `${origin}/auth/v1/authorize?${query}`;
}

before(async () => {
  server = createServer(authorize);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  app = await startInFreshHome({ built, workDir, env: { QUILLMERE_TEST_AUTH_SERVICE_URL: origin } });
});

after(async () => {
  await app?.close();
  server?.close();
  rmSync(workDir, { recursive: true, force: true });
});

test('Google sign-in resolves with the callback address the loopback page redirected to', async () => {
  const reply = await app.invoke('mac_social_auth', { args: { provider: 'google', authorizationUrl: authorizationUrl('redirect') } });
  assert.deepEqual(reply, { ok: true, value: { callbackUrl: `${callback}?code=desktop-code&state=s` } });
  assert.equal(seen.filter((path) => path.includes('code_challenge=redirect')).length, 1);
});

test('a second sign-in while one runs is refused, and the first still resolves once', async () => {
  const first = app.invoke('mac_social_auth', { args: { provider: 'google', authorizationUrl: authorizationUrl('later') } });
  // The sheet's page waits for the test before it goes on to the callback.
  await pollUntil(() => proceed, { what: 'the sign-in sheet to show the account page' });
  const second = await app.invoke('mac_social_auth', { args: { provider: 'apple', nonce: 'a'.repeat(64) } });
  assert.deepEqual(second, { ok: false, error: 'social_sign_in_in_progress' });
  proceed();
  assert.deepEqual(await first, { ok: true, value: { callbackUrl: `${callback}?code=later` } });
});

test('Sign in with Apple has no counterpart on this platform', async () => {
  const reply = await app.invoke('mac_social_auth', { args: { provider: 'apple', nonce: 'a'.repeat(64) } });
  assert.deepEqual(reply, { ok: false, error: 'apple_authorization_failed' });
});

test('addresses and providers that break the rules never open the sheet', async () => {
  const before = seen.length;
  const elsewhere = authorizationUrl('redirect').replace(origin, 'https://auth.quillmere.app');
  for (const [args, code] of [
    [{ provider: 'google', authorizationUrl: elsewhere }, 'invalid_authorization_url'],
    [{ provider: 'google', authorizationUrl: authorizationUrl('redirect').replace('s256', 'plain') }, 'invalid_authorization_url'],
    [{ provider: 'Google', authorizationUrl: authorizationUrl('redirect') }, 'invalid_provider'],
    [{ provider: 'apple', nonce: 'A'.repeat(64) }, 'invalid_nonce'],
  ]) {
    assert.deepEqual(await app.invoke('mac_social_auth', { args }), { ok: false, error: code });
  }
  assert.equal(seen.length, before);
});
