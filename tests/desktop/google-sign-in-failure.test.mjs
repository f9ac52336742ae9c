// Google sign-in in the real program under Xvfb when the authorisation page cannot be loaded: the
// authentication service, on a free loopback port named to the test build, drops every connection, so the sign-in sheet's page
// fails to load. The sheet closes by itself and the account panel says that Google sign-in failed.
// The sheet is found among the display's windows by its title.
//   node tests/desktop/google-sign-in-failure.test.mjs BUILT_PROGRAM
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { startInFreshHome } from './freshHome.mjs';
import { pollUntil } from './webdriver.mjs';

const config = JSON.parse(readFileSync(new URL('../../config/quillmere.json', import.meta.url), 'utf8'));
const sheetTitle = '使用 Google 帳號登入';
const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-sign-in-failure-'));
let app;
let server;
/** The dropping service's address, once it listens. */
let serviceOrigin;

/** A service on a free loopback port that closes every connection unanswered. */
async function droppingService() {
  const dropping = createServer((socket) => socket.destroy());
  await new Promise((resolve, reject) => {
    dropping.once('error', reject);
    dropping.listen(0, '127.0.0.1', resolve);
  });
  return dropping;
}

/** The titles of the display's windows. */
function windowTitles() {
  return execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8', env: { ...process.env, LC_ALL: 'C.UTF-8' } });
}

before(async () => {
  server = await droppingService();
  serviceOrigin = `http://127.0.0.1:${server.address().port}`;
  app = await startInFreshHome({ built, workDir, env: { QUILLMERE_TEST_AUTH_SERVICE_URL: serviceOrigin } });
  await app.waitFor('document.querySelector("main.app-shell") !== null');
});

after(async () => {
  await app?.close();
  await new Promise((resolve) => (server ? server.close(resolve) : resolve()));
  rmSync(workDir, { recursive: true, force: true });
});

test('a sign-in page that cannot be loaded closes the sheet and the panel says Google sign-in failed', async () => {
  await app.click('button[aria-label="個人帳號與登入"]');
  await app.waitFor('document.querySelector(".social-sign-in-button--google") !== null');
  await app.click('.social-sign-in-button--google');
  await app.waitFor('document.querySelector(".auth-status-toast")?.textContent === "Google 登入失敗，請稍後再試。"', 30000);
  await pollUntil(() => !windowTitles().includes(sheetTitle), { what: 'the sign-in sheet to close' });
  // The titles are readable here: the main window's is listed.
  assert.ok(windowTitles().includes(config.windowTitle));
});

test('the native command answers a sheet whose page cannot be loaded as a failed sign-in', async () => {
  const callback = `${config.identifier}://auth/callback`;
  const address = `${serviceOrigin}/auth/v1/authorize?provider=google&redirect_to=${encodeURIComponent(callback)}&code_challenge=c&code_challenge_method=s256`;
  assert.deepEqual(await app.invoke('mac_social_auth', { args: { provider: 'google', authorizationUrl: address } }), {
    ok: false,
    error: 'web_authentication_failed',
  });
  await pollUntil(() => !windowTitles().includes(sheetTitle), { what: 'the sign-in sheet to close' });
});
