// The reader's road through the real program under Xvfb, with both stand-ins on their loopback
// addresses (a test build's front end is a development build that talks to them): the first start
// shows the first-use home with the sample; the sample opens with its arrival card and its built-in
// Chinese, asking the translation service for nothing; the reader signs in with the stand-in's
// e-mail and password and opens a book of their own through the file chooser.
//   node tests/desktop/reading-road.test.mjs BUILT_PROGRAM
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startInFreshHome } from './freshHome.mjs';
import '../../tools/stand-in/typescript-hooks.mjs';

const { createAuthStandIn } = await import('../../tools/stand-in/auth/authStandIn.ts');
const { createTranslationStandIn } = await import('../../tools/stand-in/translationStandIn.ts');
const { listenOnLoopback } = await import('../../tools/stand-in/loopbackServer.ts');

const config = JSON.parse(readFileSync(new URL('../../config/quillmere.json', import.meta.url), 'utf8'));
const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-reading-road-'));
const book = join(workDir, 'realistic-book.pdf');
copyFileSync(fileURLToPath(new URL('../../web/pdf/testing/fixtures/realistic-book.pdf', import.meta.url)), book);
const email = 'reader@quillmere.test';
const password = 'quillmere-stand-in';
const desktopOrigin = 'quillmere-app://localhost';

const translation = createTranslationStandIn({ allowedOrigins: [desktopOrigin] });
const auth = createAuthStandIn({
  anonKey: config.localDevelopment.authAnonKey,
  redirectTargets: [`${config.identifier}://auth/callback`],
  allowedOrigins: [desktopOrigin],
  accounts: [{ email, password, fullName: 'Local Reader' }],
});
const servers = [];
let app;

const learningRuns = () => translation.requests.filter((request) => request.endpoint === 'run');
const clickButton = (text) =>
  app.execute(
    `const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
     if (button) button.click();
     return Boolean(button);`,
    [text],
  );

before(async () => {
  for (const [handler, address] of [
    [translation.handle, config.localDevelopment.translationServiceUrl],
    [auth.handle, config.localDevelopment.authServiceUrl],
  ]) {
    const url = new URL(address);
    servers.push(await listenOnLoopback(handler, url.hostname, Number(url.port)));
  }
  app = await startInFreshHome({ built, workDir });
});

after(async () => {
  await app?.close();
  await Promise.all(servers.map((server) => server.close()));
  rmSync(workDir, { recursive: true, force: true });
});

test('the first start shows the first-use home with the sample', async () => {
  await app.waitFor('document.querySelector(".landing-first-use .landing-sample-card") !== null', 20000);
});

test('the sample opens with its arrival card and asks the translation service for nothing', async () => {
  await app.click('.landing-sample-card');
  await app.waitFor('document.querySelector(".chapter-reading-bar") !== null', 20000);
  await app.waitFor('document.querySelector(".book-structure-continue") !== null', 20000);
  await app.click('.book-structure-continue');
  await app.waitFor('document.querySelector(".book-structure") === null');
  assert.deepEqual(learningRuns(), []);
  assert.equal(translation.usage('local-developer').used, 0);
});

test('the reader signs in with the stand-in e-mail and password', async () => {
  await clickButton('回到書櫃');
  await app.waitFor('document.querySelector(".landing-stage") !== null');
  await app.click('button[aria-label="個人帳號與登入"]');
  await app.waitFor('document.querySelector(".auth-password-toggle") !== null');
  await app.click('.auth-password-toggle');
  await app.type('.auth-email-form input[type="email"]', email);
  await app.type('.auth-email-form input[type="password"]', password);
  await app.click('.auth-email-form button[type="submit"]');
  await app.waitFor('document.querySelector(".auth-profile-view") !== null', 15000);
  // Closing the panel after the account changed reloads the page.
  await app.execute('window.beforeReload = true;');
  await app.execute(`document.querySelector('[role="dialog"] .auth-close, [role="dialog"] button[aria-label^="關閉"]').click();`);
  await app.waitFor('!window.beforeReload && document.querySelector(".landing-stage:not(.shelf-loading)") !== null', 15000);
  assert.match(await app.execute('return document.querySelector(\'button[aria-label="個人帳號與登入"]\').title;'), /^帳號: /);
});

test("a book of the reader's own opens through the file chooser", async () => {
  await app.chooseFile('#reader-file-input', book);
  await app.waitFor('document.querySelector(".chapter-reading-bar") !== null', 30000);
  assert.equal(await app.execute('return document.querySelector("#reader-file-input").value;'), '');
});
