// The local sources workspace in the real program under Xvfb, opened from the shell's "本機文件":
// it stands on the shell's surfaces (page and header) in both themes,
// a pasted article is still listed after a restart in the same home, a notes backup saved through the save panel
// (QUILLMERE_TEST_SAVE_PANEL, test builds only) parses back, and an EPUB's hostile table, and
// hostile markup handed to the table frame directly, run nothing in the real web view.
//   node tests/desktop/local-sources.test.mjs BUILT_PROGRAM
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { bundleUnderTest } from './bundleUnderTest.mjs';
import { startInFreshHome } from './freshHome.mjs';
import { pollUntil } from './webdriver.mjs';

const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-local-sources-'));
const answerFile = join(workDir, 'save-panel.json');
const exportsDir = join(workDir, 'exports');
const title = '桌面測試文章';
let app;
let bundle;
let witness;
const requests = [];

/** Runs `body` (an async function body over `sources` and `args`) in the page and gives its value. */
const inPage = (body, args = []) =>
  app.executeAsync(
    `const done = arguments[arguments.length - 1];
     const sources = window.quillmereSourcesUnderTest;
     (async (args) => { ${body} })(arguments[0]).then(done, (error) => done({ thrown: String(error && error.message || error) }));`,
    [args],
  );

const pageText = () => app.execute('return document.body.textContent;');

/** Waits until the button whose text starts with `name` can be pressed. */
const pressable = (name) =>
  pollUntil(() => app.execute('return [...document.querySelectorAll("button")].some((b) => b.textContent.trim().startsWith(arguments[0]) && !b.disabled);', [name]), {
    what: `the button "${name}" to be enabled`,
  });

const waitForText = (text) =>
  pollUntil(async () => (await pageText()).includes(text), { what: `"${text}"`, explain: async () => `the page shows ${(await pageText()).slice(0, 400)}` });

async function start() {
  app = await startInFreshHome({ built, workDir, env: { QUILLMERE_TEST_SAVE_PANEL: answerFile } });
  await app.waitFor('window.nativeShellBridge && document.readyState === "complete"');
  await app.execute(`${bundle}\nwindow.quillmereSourcesUnderTest = quillmereSourcesUnderTest; return true;`);
  await waitForText('本機文件');
  assert.equal(await inPage('return sources.press("本機文件");'), true);
}

before(async () => {
  mkdirSync(exportsDir);
  witness = createServer((request, response) => {
    requests.push(request.url);
    response.writeHead(200, { 'content-type': 'image/png' }).end();
  });
  await new Promise((resolve) => witness.listen(0, '127.0.0.1', resolve));
  bundle = await bundleUnderTest('tests/desktop/localSourcesUnderTest.ts', 'quillmereSourcesUnderTest');
  await start();
});

after(async () => {
  await app?.close();
  witness?.closeAllConnections();
  await new Promise((resolve) => witness?.close(resolve));
  rmSync(workDir, { recursive: true, force: true });
});

test("the workspace stands on the shell's surfaces in both themes", async () => {
  await waitForText('從一份原文開始');
  for (const theme of ['studio', 'night']) {
    const surfaces = await app.execute(
      `document.documentElement.dataset.theme = arguments[0];
       const token = (name) => {
         const probe = document.body.appendChild(document.createElement('div'));
         probe.style.background = 'var(' + name + ')';
         const colour = getComputedStyle(probe).backgroundColor;
         probe.remove();
         return colour;
       };
       const shown = (selector) => getComputedStyle(document.querySelector(selector)).backgroundColor;
       return [[shown('.local-reading-workspace'), shown('.local-reading-header')], [token('--surface-muted'), token('--surface')]];`,
      [theme],
    );
    assert.deepEqual(surfaces[0], surfaces[1], theme);
  }
  await app.execute('document.documentElement.dataset.theme = "studio";');
});

test('a pasted article is still listed after a restart in the same home', async () => {
  await waitForText('從一份原文開始');
  assert.equal(await inPage('return sources.press("加入文件");'), true);
  await waitForText('貼上文章原文');
  await inPage(`sources.fill('文章標題', args[0]); sources.fill('貼上文章原文', args[1]);`, [title, '第一段：桌面程式的本機文件。\n\nSecond paragraph kept on this device.']);
  await pressable('保存並閱讀文章');
  await inPage('sources.press("保存並閱讀文章");');
  await waitForText('已保存在此裝置，可離線重開。');
  await app.close();
  await start();
  await waitForText(`${title}文章 · 已保存在此裝置`);
});

test('notes backed up through the save panel parse back', async () => {
  const target = join(exportsDir, 'notes.json');
  writeFileSync(answerFile, JSON.stringify({ choose: target }));
  await inPage('sources.press(args[0]);', [title]);
  await waitForText('貼上的原文 · 本機閱讀與筆記');
  await inPage('sources.press("寫筆記");');
  await waitForText('我的筆記');
  await inPage(`sources.fill('我的筆記', '桌面上的一則筆記');`);
  await pressable('保存筆記');
  await inPage('sources.press("保存筆記");');
  await waitForText('筆記已保存，原文定位也已保留。');
  await inPage('sources.press("筆記 1");');
  await inPage('sources.press("備份這份來源的筆記");');
  await waitForText('確認筆記備份');
  await inPage('sources.press("保存或分享筆記備份");');
  await waitForText('已啟動下載，請確認備份檔案已保存。');
  assert.ok(existsSync(target));
  const text = readFileSync(target, 'utf8');
  assert.equal(JSON.parse(text).kind, 'quillmere-readable-notes');
  assert.equal(await inPage('return sources.parseBackup("anonymous", args[0], args[1]);', [title, text]), 1);
});

test("an EPUB's hostile table, and hostile markup in the table frame, run nothing", async () => {
  const origin = `http://127.0.0.1:${witness.address().port}`;
  const hostile =
    `<table onmouseover="alert('over')" background="${origin}/background.png"><tr><td>cell<img src="${origin}/image.png" onerror="alert('onerror')"/>` +
    `<a href="javascript:alert('link')">run</a><script>alert('script')</script></td></tr></table>`;
  const seeded = await inPage('await sources.seedEpub("anonymous", args[0]); sources.mountWorkspace("anonymous"); return "seeded";', [hostile]);
  assert.equal(seeded, 'seeded', JSON.stringify(seeded));
  // A frame's load event comes after its markup ran what it could (scripts, handlers) and after
  // every image and style sheet it asked for was answered, so by then the witness has seen them.
  await inPage(`window.posted = []; window.addEventListener("message", (event) => window.posted.push(String(event.data)));
    window.tableFramesLoaded = 0;
    document.addEventListener("load", (event) => { if (event.target.matches?.("iframe.epub-source-table")) window.tableFramesLoaded += 1; }, true);`);
  await waitForText('Hostile tables');
  await inPage('sources.press("Hostile tables");');
  await app.waitFor('window.tableFramesLoaded === 1');
  assert.equal(await app.execute('return document.querySelector("iframe.epub-source-table").getAttribute("sandbox");'), '');
  const direct =
    `<meta http-equiv="refresh" content="0;url=${origin}/refresh"><script>alert('script');parent.postMessage('script','*');fetch('${origin}/fetch')</script>` +
    `<table><tr><td><img src="${origin}/direct.png" onerror="alert('img');parent.postMessage('img','*')"><a href="javascript:alert('link')">run</a></td></tr></table>` +
    `<svg onload="alert('svg')"><image href="${origin}/svg.png"/></svg><link rel="stylesheet" href="${origin}/style.css">`;
  await inPage('sources.mountTableFrame(args[0]);', [direct]);
  await app.waitFor('window.tableFramesLoaded === 2');
  // A message the page posts itself now comes after any the frames posted; an image the page
  // loads itself shows that the witness would have seen what the frames asked of it.
  await inPage(`window.postMessage("last", "*");
    await new Promise((resolve) => { const image = new Image(); image.onload = image.onerror = resolve; image.src = args[0]; });`, [`${origin}/last.png`]);
  await app.waitFor('window.posted.includes("last")');
  // An open alert would fail every further command of the session.
  assert.deepEqual(await app.execute('return window.posted;'), ['last']);
  assert.deepEqual(requests, ['/last.png']);
});
