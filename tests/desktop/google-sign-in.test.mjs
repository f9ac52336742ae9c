// Google sign-in in the real program under Xvfb: the account module, run in the page, asks the
// native command `mac_social_auth` to open the authorisation address of the stand-in
// authentication service on loopback; the sign-in sheet follows the stand-in's authorize page to
// the callback address; the module exchanges the code with its PKCE verifier and stores the session.
// Runs against the ordinary test build: the program's sign-in is pointed at the stand-in through
// QUILLMERE_TEST_AUTH_SERVICE_URL (honoured by test builds only), and the page gets the test's own
// bundle of the account module, configured with the stand-in's address.
//   node tests/desktop/google-sign-in.test.mjs BUILT_PROGRAM
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { startInFreshHome } from './freshHome.mjs';
import '../../tools/stand-in/typescript-hooks.mjs';

const { createAuthStandIn } = await import('../../tools/stand-in/auth/authStandIn.ts');
const { listenOnLoopback } = await import('../../tools/stand-in/loopbackServer.ts');

const repo = fileURLToPath(new URL('../..', import.meta.url));
const config = JSON.parse(readFileSync(join(repo, 'config/quillmere.json'), 'utf8'));
const anonKey = 'desktop-test-anon-key';
const callback = `${config.identifier}://auth/callback`;
/** The program's pages, which call the stand-in across origins. */
const desktopOrigin = 'quillmere-app://localhost';
const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-sign-in-'));
let app;
let server;
let accountModule;

/** The account module's sign-in as one script for the page. */
async function bundleAccountModule() {
  const [output] = await build({
    configFile: false,
    logLevel: 'warn',
    build: {
      write: false,
      minify: false,
      target: 'es2022',
      lib: { entry: join(repo, 'tests/desktop/accountUnderTest.ts'), formats: ['iife'], name: 'quillmereAccountUnderTest' },
    },
  });
  return output.output[0].code;
}

before(async () => {
  accountModule = await bundleAccountModule();
  const standIn = createAuthStandIn({ anonKey, redirectTargets: [callback], allowedOrigins: [desktopOrigin] });
  server = await listenOnLoopback(standIn.handle);
  app = await startInFreshHome({ built, workDir, env: { QUILLMERE_TEST_AUTH_SERVICE_URL: server.url } });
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

test('Google sign-in from the page goes through mac_social_auth to the stand-in and back with a session', async () => {
  await app.execute(`${accountModule}\nwindow.quillmereAccountUnderTest = quillmereAccountUnderTest; return true;`);
  const outcome = await app.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.quillmereAccountUnderTest.signInWithGoogle(arguments[0]).then(
       ({ session, storageKey, stored }) => done({ user: session.user, token: typeof session.accessToken, storageKey, stored }),
       (error) => done({ error: String(error && error.message) }));`,
    [{ baseUrl: server.url, anonKey, callbackUrl: callback }],
  );
  assert.deepEqual(outcome, {
    user: { userId: outcome.user?.userId, email: 'google.reader@quillmere.test', displayName: 'Google Reader', provider: 'google', createdAt: outcome.user?.createdAt },
    token: 'string',
    storageKey: 'quillmere_127-auth-token',
    stored: true,
  });
  assert.match(outcome.user.userId, /^[0-9a-f-]{36}$/);
});

test('the native command refuses an authorisation address on another host before any sheet opens', async () => {
  const address = `https://auth.quillmere.app.evil.test/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent(callback)}&code_challenge=c&code_challenge_method=s256`;
  assert.deepEqual(await app.invoke('mac_social_auth', { args: { provider: 'google', authorizationUrl: address } }), {
    ok: false,
    error: 'invalid_authorization_url',
  });
});
