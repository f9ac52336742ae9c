// The real program under Xvfb: the window's size and minimum, the entry page with its module
// script and a WebAssembly file served from the embedded table, and the command object.
//   node tests/desktop/window.test.mjs BUILT_PROGRAM [DIST_DIR]
// When DIST_DIR is given it must be hidden (empty) for this run, so nothing can come from disk.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test, after, before } from 'node:test';
import { startInFreshHome } from './freshHome.mjs';
import { installRecordingHandler } from './recordingHandler.mjs';
import { pollUntil } from './webdriver.mjs';

const [built, hiddenDist] = process.argv.slice(2);
const config = JSON.parse(readFileSync(new URL('../../config/quillmere.json', import.meta.url), 'utf8'));
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-desktop-'));
let app;

const handler = installRecordingHandler(workDir);

before(async () => {
  app = await startInFreshHome({ built, workDir, env: handler.env });
});

after(async () => {
  await app?.close();
  rmSync(workDir, { recursive: true, force: true });
});

test('the build output is out of reach for this run', { skip: !hiddenDist }, () => {
  assert.deepEqual(readdirSync(hiddenDist), []);
});

test('the entry page runs its module script and compiles its WebAssembly file', async () => {
  assert.equal(await app.url(), 'quillmere-app://localhost/index.html');
  await app.waitFor('document.querySelector("main.app-shell") !== null');
  const scripts = await app.execute(`return [...document.querySelectorAll('script[type=module]')].map((s) => s.src);`);
  const userAgent = await app.execute('return navigator.userAgent;');
  assert.ok(userAgent.split(' ').includes(`${config.desktopUserAgentToken}/${config.version}`), userAgent);
  assert.match(scripts[0], /^quillmere-app:\/\/localhost\/assets\/.+\.js$/);
  const wasm = await app.executeAsync(`const done = arguments[0];
    fetch('/pdfjs/wasm/openjpeg.wasm')
      .then(async (r) => {
        const bytes = await r.arrayBuffer();
        await WebAssembly.compile(bytes);
        done([r.status, r.headers.get('content-type'), bytes.byteLength]);
      })
      .catch((error) => done([0, String(error), 0]));`);
  assert.deepEqual(wasm.slice(0, 2), [200, 'application/wasm']);
  assert.ok(wasm[2] > 0);
});

test('request paths that are not plain get the entry page', async () => {
  const answers = await app.executeAsync(`const done = arguments[0];
    Promise.all(['/pdfjs%2Fwasm%2Fopenjpeg.wasm', '/pdfjs/wasm%5Copenjpeg.wasm', '/pdfjs/wasm/openjpeg.wasm%00', '/no/such/file.js']
      .map((path) => fetch(path).then((r) => r.headers.get('content-type')))).then(done);`);
  assert.deepEqual(answers, ['text/html', 'text/html', 'text/html', 'text/html']);
});

test('the window opens at 1280 by 840 with its title and answers the allowed queries', async () => {
  const inner = await app.execute('return [window.innerWidth, window.innerHeight, window.devicePixelRatio];');
  assert.deepEqual(inner.slice(0, 2), [1280, 840]);
  const scale = inner[2];
  assert.deepEqual(await app.invoke('plugin:window|inner_size', {}), { ok: true, value: { width: 1280 * scale, height: 840 * scale } });
  assert.deepEqual(await app.invoke('plugin:window|title', {}), { ok: true, value: 'Quillmere · 覽帆' });
  assert.deepEqual(await app.invoke('plugin:window|scale_factor', {}), { ok: true, value: scale });
  const focused = await app.invoke('plugin:window|is_focused', {});
  assert.equal(typeof focused.value, 'boolean');
});

// The page joins the window once it has loaded; from then on it shows and takes the keys, as a
// page there from the first would.
test('the loaded page is visible and has the keyboard focus', async () => {
  await app.waitFor('document.querySelector("main.app-shell") !== null');
  await app.waitFor('document.visibilityState === "visible" && document.hasFocus()');
});

// The window buttons float over the page's top-left corner; the shell tells the page the area
// they take, and the header's brand (logo and name) stays out of it.
test('the window buttons keep clear of the brand', async () => {
  await app.waitFor('document.querySelector(".brand-link") !== null');
  const { controls, brand } = await app.execute(`const root = getComputedStyle(document.documentElement);
    const px = (name) => parseFloat(root.getPropertyValue(name));
    const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
    const link = document.querySelector('.brand-link');
    return { controls: { width: px('--window-controls-width'), height: px('--window-controls-height') },
      brand: [link, ...link.children].map(box) };`);
  // Three buttons (close, minimise, maximise) of at least 16 px each.
  assert.ok(controls.width >= 48 && controls.height >= 16, JSON.stringify(controls));
  for (const box of brand) {
    const clear = box.left >= controls.width || box.top >= controls.height;
    assert.ok(clear, `brand box ${JSON.stringify(box)} under the window buttons ${JSON.stringify(controls)}`);
  }
});

test('commands outside the permission list and unknown commands are refused', async () => {
  assert.deepEqual(await app.invoke('plugin:window|set_title', { title: 'x' }), {
    ok: false,
    error: 'Command plugin:window|set_title not allowed by ACL',
  });
  assert.deepEqual(await app.invoke('no_such_command', {}), { ok: false, error: 'Command no_such_command not found' });
  assert.deepEqual(await app.invoke('plugin:opener|open_url', { url: 'mailto:someone@example.com' }), {
    ok: false,
    error: 'Not allowed to open url mailto:someone@example.com',
  });
});

test('link clicks: _blank https opens in the default handler, mailto and tel open nothing', async () => {
  await app.execute(`for (const [href, target] of [
      ['mailto:someone@example.com', '_blank'], ['tel:+886212345678', '_blank'], ['https://example.com/book', '_blank']]) {
    const a = document.createElement('a');
    a.href = href;
    a.target = target;
    document.body.append(a);
    a.click();
  }`);
  // A last link proves the program has dealt with the three before it (it decides them in order).
  await app.execute(`const a = document.createElement('a'); a.href = 'https://example.com/last'; a.target = '_blank'; document.body.append(a); a.click();`);
  assert.deepEqual(await handler.openedUpTo('https://example.com/last', { expecting: ['https://example.com/book'] }), ['https://example.com/book']);
  assert.equal(await app.url(), 'quillmere-app://localhost/index.html');
});

test("the application's commands reach its dispatcher", async () => {
  const reply = await app.invoke('mac_native_request', { args: {} });
  assert.equal(reply.ok, false);
  assert.match(JSON.stringify(reply.error), /invalid args `operation` for command `mac_native_request`/);
});

// 20,000 levels still reach the shell (WebKit's own page process gives up on much deeper
// messages before they leave the page); the shell must route them without walking them.
test('a message nested far too deep is refused and the host keeps answering', async () => {
  const replies = await app.executeAsync(`const done = arguments[0];
    const nested = (depth) => { let value = 0; for (let i = 0; i < depth; i += 1) value = [value]; return value; };
    const settle = (cmd, args) => window.nativeShellBridge.invoke(cmd, args).then(
      (value) => ({ ok: true, value }), (error) => ({ ok: false, error }));
    Promise.all([
      settle('mac_native_request', { operation: 'saveFile', args: nested(257) }),
      settle('mac_native_request', { operation: 'saveFile', args: nested(20000) }),
      settle('plugin:window|title', { deep: nested(20000) }),
    ]).then(done);`);
  const tooDeep = { ok: false, error: 'invalid args `args` for command `mac_native_request`: nested more than 256 levels deep' };
  assert.deepEqual(replies, [tooDeep, tooDeep, { ok: true, value: 'Quillmere · 覽帆' }]);
  assert.deepEqual(await app.invoke('plugin:app|name', {}), { ok: true, value: 'Quillmere' });
});

test('the window does not shrink below 960 by 640', async () => {
  const viewport = () => app.execute('return [window.innerWidth, window.innerHeight];');
  const before = await app.windowRect();
  const [beforeWidth, beforeHeight] = await viewport();
  // The answer to a resize is the window's size once the window has taken it.
  const rect = await app.setWindowRect({ width: 400, height: 300 });
  assert.ok(rect.width >= 960 && rect.height >= 640, JSON.stringify(rect));
  // The page follows the window: wait until its viewport is the window's size less the same frame as before.
  const [width, height] = await pollUntil(
    async () => {
      const [[width, height], now] = [await viewport(), await app.windowRect()];
      return width - now.width === beforeWidth - before.width && height - now.height === beforeHeight - before.height && [width, height];
    },
    { what: "the page to take the window's size" },
  );
  assert.ok(width >= 960 && height >= 640, `shrank to ${width}x${height}`);
});

test('a frame gets no command object, and a message without the page key is refused', async () => {
  const frame = await app.executeAsync(`const done = arguments[0];
    const frame = document.createElement('iframe');
    frame.src = '/index.html?framed';
    frame.onload = async () => {
      const w = frame.contentWindow;
      const reply = await w.webkit.messageHandlers.quillmereInvoke.postMessage({ key: 'guess', cmd: 'plugin:app|name', args: {} });
      frame.remove();
      done({ bridge: typeof w.nativeShellBridge, reply: JSON.parse(reply) });
    };
    document.body.append(frame);`);
  assert.deepEqual(frame, { bridge: 'undefined', reply: { ok: false, payload: 'invoke refused: invalid invoke key' } });
});

test('a reloaded page gets a new invoke key and its calls still work', async () => {
  await app.execute('window.beforeReload = true; location.reload();');
  await app.waitFor('!window.beforeReload && window.nativeShellBridge && document.querySelector("main.app-shell") !== null');
  assert.deepEqual(await app.invoke('plugin:app|name', {}), { ok: true, value: 'Quillmere' });
});
