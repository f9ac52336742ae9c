// Google sign-in in the real program under Xvfb, through the program's own account module: the
// module the entry page loaded asks the native command `mac_social_auth` to open the
// authorisation address of the stand-in authentication service on loopback; the sign-in sheet
// follows the stand-in's authorize page to the callback address; the module exchanges the code
// with its PKCE verifier and keeps the session.
// A test build embeds a development build of the front end, which hands the module to automation
// as `window.quillmereAccount`. The stand-in listens on a free loopback port; both the page's
// account module and the program's native sign-in are pointed at it through
// QUILLMERE_TEST_AUTH_SERVICE_URL (honoured by test builds only).
//   node tests/desktop/google-sign-in.test.mjs BUILT_PROGRAM
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startInFreshHome } from './freshHome.mjs';
import '../../tools/stand-in/typescript-hooks.mjs';

const { createAuthStandIn } = await import('../../tools/stand-in/auth/authStandIn.ts');
const { listenOnLoopback } = await import('../../tools/stand-in/loopbackServer.ts');

const config = JSON.parse(readFileSync(new URL('../../config/quillmere.json', import.meta.url), 'utf8'));
const callback = `${config.identifier}://auth/callback`;
/** The program's pages, which call the stand-in across origins. */
const desktopOrigin = 'quillmere-app://localhost';
const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-sign-in-'));
let app;
let server;

before(async () => {
  const standIn = createAuthStandIn({
    anonKey: config.localDevelopment.authAnonKey,
    redirectTargets: [callback],
    allowedOrigins: [desktopOrigin],
  });
  server = await listenOnLoopback(standIn.handle, '127.0.0.1', 0);
  app = await startInFreshHome({ built, workDir, env: { QUILLMERE_TEST_AUTH_SERVICE_URL: server.url } });
  await app.waitFor('window.quillmereAccount');
});

after(async () => {
  await app?.close();
  await server?.close();
  rmSync(workDir, { recursive: true, force: true });
});

test('the web view names our desktop shell in its user agent', async () => {
  const userAgent = await app.execute('return navigator.userAgent;');
  assert.match(userAgent, new RegExp(`(^|[\\s(;])${config.desktopUserAgentToken}/${config.version.replace(/\./g, '\\.')}`));
});

test("Google sign-in through the page's own account module reaches the stand-in and keeps the session", async () => {
  assert.equal(await app.execute('return window.quillmereAccount.googleSignInOffered();'), true);
  const outcome = await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     const account = window.quillmereAccount;
     account.signInWithGoogle().then(
       async (session) => done({ email: session.user.email, current: await account.getCurrentUser(),
         token: typeof (await account.getAccessToken()), stored: localStorage.getItem(arguments[0]) !== null }),
       (error) => done({ error: String(error && (error.code || error.message)) }));`,
    [`quillmere_${new URL(server.url).hostname.split('.')[0]}-auth-token`],
  );
  assert.deepEqual(outcome, {
    email: 'google.reader@quillmere.test',
    current: {
      userId: outcome.current?.userId,
      email: 'google.reader@quillmere.test',
      displayName: 'Google Reader',
      provider: 'google',
      createdAt: outcome.current?.createdAt,
    },
    token: 'string',
    stored: true,
  });
  assert.match(outcome.current.userId, /^[0-9a-f-]{36}$/);
});

test('the native command refuses an authorisation address on another host before any sheet opens', async () => {
  const address = `https://auth.quillmere.app.evil.test/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent(callback)}&code_challenge=c&code_challenge_method=s256`;
  assert.deepEqual(await app.invoke('mac_social_auth', { args: { provider: 'google', authorizationUrl: address } }), {
    ok: false,
    error: 'invalid_authorization_url',
  });
});
