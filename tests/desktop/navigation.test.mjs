// The window's navigation in the real program under Xvfb: whatever the page does, the main web
// view stays on the application's own pages with a working command object. A refused address the
// reader asked for goes to the opener's rules (https to the default browser, a stand-in here that
// only writes the address down; anything else opens nothing), and nothing ever reaches the
// foreign address: a loopback listener counts every connection.
//   node tests/desktop/navigation.test.mjs BUILT_PROGRAM [DIST_DIR]
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, beforeEach, test } from 'node:test';
import { startInFreshHome } from './freshHome.mjs';
import { installRecordingHandler } from './recordingHandler.mjs';

const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-navigation-'));
const handler = installRecordingHandler(workDir);
let app;
let listener;
let connections = 0;
let foreign; // "127.0.0.1:PORT" of the listener
let openedBefore = 0; // addresses handed over before the current test
let sentinels = 0;

/** Puts `html` into a fresh area of the page (the page itself is never reloaded). */
const show = (html) =>
  app.execute(
    `let area = document.getElementById('navigation-test');
     if (!area) { area = document.createElement('div'); area.id = 'navigation-test';
       area.style.cssText = 'position:fixed;inset:0;z-index:2147483647;background:#fff;padding:200px'; document.body.append(area); }
     area.innerHTML = arguments[0]; return true;`,
    [html],
  );

/**
 * Presses a link that the program hands to the default browser, and gives what was handed over in
 * this test besides it once it is written down (waiting for `expecting` too): the program decides
 * the page's navigations in order, so by then it has decided on everything the page asked before.
 */
async function openedThroughSentinel(expecting = []) {
  const address = `https://${foreign}/sentinel-${(sentinels += 1)}`;
  await app.execute(
    `const link = document.createElement('a');
     link.id = 'sentinel'; link.href = arguments[0]; link.textContent = 'sentinel'; link.style.cssText = 'display:block;padding:8px';
     document.getElementById('navigation-test').append(link); return true;`,
    [address],
  );
  await app.click('#sentinel');
  const opened = await handler.openedUpTo(address, { from: openedBefore, expecting });
  await app.execute(`document.getElementById('sentinel').remove(); return true;`);
  return opened.filter((entry) => !entry.startsWith(`https://${foreign}/sentinel-`));
}

/**
 * Once the program has dealt with what the page asked (see `openedThroughSentinel`): the page is
 * the one the test started with, its command object still answers, nothing reached the foreign
 * address, and what was handed over in this test is `opened`.
 */
async function assertStillHome(opened = []) {
  assert.deepEqual(await openedThroughSentinel(opened), opened);
  assert.equal(await app.url(), 'quillmere-app://localhost/index.html');
  assert.equal(await app.execute('return window.sameDocument === true;'), true, 'the page was replaced');
  assert.deepEqual(await app.invoke('plugin:app|name', {}), { ok: true, value: 'Quillmere' });
  assert.equal(connections, 0, 'a request reached the foreign address');
}

before(async () => {
  listener = createServer((socket) => {
    connections += 1;
    socket.destroy();
  });
  await new Promise((resolve) => listener.listen(0, '127.0.0.1', resolve));
  foreign = `127.0.0.1:${listener.address().port}`;
  app = await startInFreshHome({ built, workDir, env: handler.env });
  await app.waitFor('window.nativeShellBridge && document.readyState === "complete"');
  await app.execute('window.sameDocument = true; return true;');
  await show('');
});

beforeEach(() => {
  connections = 0;
  openedBefore = handler.opened().length;
});

after(async () => {
  await app?.close();
  listener?.close();
  rmSync(workDir, { recursive: true, force: true });
});

test('an http link opens nothing and leaves the application in place', async () => {
  await show(`<a id="go" href="http://${foreign}/article">article</a>`);
  await app.click('#go');
  await assertStillHome();
});

test('an https link without a target opens in the default browser, not in the window', async () => {
  await show(`<a id="go" href="https://${foreign}/paper">paper</a>`);
  await app.click('#go');
  await assertStillHome([`https://${foreign}/paper`]);
});

test('an https link with target _blank opens in the default browser once', async () => {
  await show(`<a id="go" href="https://${foreign}/blank" target="_blank">paper</a>`);
  await app.click('#go');
  await assertStillHome([`https://${foreign}/blank`]);
});

test('location.assign to a foreign page: after a click it goes to the opener, on its own nowhere', async () => {
  await show(`<button id="go" onclick="location.assign('https://${foreign}/assigned')">go</button>`);
  await app.click('#go');
  await assertStillHome([`https://${foreign}/assigned`]);
  await app.execute(`location.assign('https://${foreign}/unasked'); return true;`);
  await assertStillHome([`https://${foreign}/assigned`]);
  await app.execute(`location.assign('http://${foreign}/plain'); return true;`);
  await assertStillHome([`https://${foreign}/assigned`]);
});

test('a script sending the window to an inline document leaves the application in place', async () => {
  for (const address of ['about:blank', 'data:text/html,<p>elsewhere</p>']) {
    await app.execute(`location.assign(arguments[0]); return true;`, [address]);
    await assertStillHome();
  }
});

test('a form post to a foreign address sends nothing and opens nothing', async () => {
  for (const scheme of ['http', 'https']) {
    await show(`<form method="post" action="${scheme}://${foreign}/submit">
      <input name="note" value="筆記"><button id="go" type="submit">send</button></form>`);
    await app.click('#go');
    await assertStillHome();
  }
});

test('a frame shows its inline document without the command object and cannot leave for a foreign page', async () => {
  const frame = await app.executeAsync(`const done = arguments[arguments.length - 1];
    const frame = document.createElement('iframe');
    frame.srcdoc = '<p id="inline">內文</p>';
    frame.onload = () => {
      const w = frame.contentWindow;
      const seen = { text: w.document.getElementById('inline')?.textContent, bridge: typeof w.nativeShellBridge };
      w.location.assign(arguments[0]);
      done(seen);
    };
    frame.id = 'framed';
    document.getElementById('navigation-test').append(frame);`, [`http://${foreign}/framed`]);
  assert.deepEqual(frame, { text: '內文', bridge: 'undefined' });
  await assertStillHome();
  assert.equal(await app.execute(`const frame = document.getElementById('framed'); const after = frame.contentWindow.location.href; frame.remove(); return after;`), 'about:srcdoc');
});
