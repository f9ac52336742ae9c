// Account deletion in the real program under Xvfb: with the account's store connection open in
// WebKit, the deletion on the stand-in authentication service removes the account's databases
// (its own reader store and its two local-sources databases), and after a reload of the page
// they are still gone while the anonymous reader's and another account's stay.
//   node tests/desktop/account-deletion.test.mjs BUILT_PROGRAM
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { bundleUnderTest } from './bundleUnderTest.mjs';
import { startInFreshHome } from './freshHome.mjs';
import '../../tools/stand-in/typescript-hooks.mjs';

const { createAuthStandIn } = await import('../../tools/stand-in/auth/authStandIn.ts');
const { listenOnLoopback } = await import('../../tools/stand-in/loopbackServer.ts');

const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-account-deletion-'));
const anonKey = 'desktop-test-anon-key';
const email = 'reader@quillmere.test';
const password = 'open sesame';
let app;
let server;
let standIn;
let bundle;

/** Runs `body` (an async function body over `args`) in the page and gives its value. */
const inPage = (body, args = []) =>
  app.executeAsync(
    `const done = arguments[arguments.length - 1];
     (async (args) => { ${body} })(arguments[0]).then(done, (error) => done({ thrown: String(error && error.message || error) }));`,
    [args],
  );

const databaseNames = () => inPage('return (await indexedDB.databases()).map((info) => info.name).sort();');

before(async () => {
  bundle = await bundleUnderTest('tests/desktop/accountDeletionUnderTest.ts', 'quillmereDeletionUnderTest');
  standIn = createAuthStandIn({
    anonKey,
    redirectTargets: ['app.quillmere.reader://auth/callback'],
    allowedOrigins: ['quillmere-app://localhost'],
    accounts: [{ email, password, fullName: 'Ada Reader' }],
  });
  server = await listenOnLoopback((request, signal) => standIn.handle(request, signal));
  app = await startInFreshHome({ built, workDir });
  await app.waitFor('document.readyState === "complete"');
});

after(async () => {
  await app?.close();
  await server?.close();
  rmSync(workDir, { recursive: true, force: true });
});

test('deletion removes the account’s databases in WebKit, and they stay gone after a reload', async () => {
  await app.execute(`${bundle}\nwindow.quillmereDeletionUnderTest = quillmereDeletionUnderTest; return true;`);
  const laidOut = await inPage('return window.quillmereDeletionUnderTest.prepare(args[0], args[1], args[2]);', [
    { baseUrl: server.url, anonKey, callbackUrl: 'app.quillmere.reader://auth/callback' },
    email,
    password,
  ]);
  assert.equal(laidOut.thrown, undefined, laidOut.thrown);
  assert.equal(laidOut.storeName, `reader-store:${laidOut.userId}`);
  const before = await databaseNames();
  for (const name of [laidOut.storeName, ...laidOut.mine, ...laidOut.anonymous, 'reader-store']) assert.ok(before.includes(name), `${name} missing before`);

  const outcome = await inPage('await window.quillmereDeletionUnderTest.deleteAccount(); return "deleted";');
  assert.equal(outcome, 'deleted');
  assert.equal(standIn.findUser(email), undefined);
  assert.equal(await app.execute('return localStorage.getItem("quillmere_user_settings");'), null);

  await app.execute('window.beforeReload = true; location.reload(); return true;');
  await app.waitFor('!window.beforeReload && document.readyState === "complete"');
  const after = await databaseNames();
  for (const name of [laidOut.storeName, ...laidOut.mine]) assert.ok(!after.includes(name), `${name} survived the deletion`);
  for (const name of [...laidOut.anonymous, 'reader-store']) assert.ok(after.includes(name), `${name} was deleted`);
});
