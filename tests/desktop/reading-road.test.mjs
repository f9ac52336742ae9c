// The reader's road through the real program under Xvfb, with both stand-ins on free loopback
// ports that the test build hands to its front end (a development build that talks to them through
// QUILLMERE_TEST_TRANSLATION_SERVICE_URL and QUILLMERE_TEST_AUTH_SERVICE_URL): the first start
// shows the first-use home with the sample; the sample opens with its arrival card and its built-in
// Chinese, asking the translation service for nothing; the reader signs in with the stand-in's
// e-mail and password and opens a book of their own through the file chooser.
//   node tests/desktop/reading-road.test.mjs BUILT_PROGRAM
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startInFreshHome } from './freshHome.mjs';
import { pollUntil } from './webdriver.mjs';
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
const savePanel = join(workDir, 'save-panel.json');
const savedMarkdown = join(workDir, 'chapter.md');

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
/** Every request for page content so far, as "endpoint:pages". */
const contentRequests = () =>
  translation.requests
    .filter((request) => ['run', 'layout', 'ocr', 'outline'].includes(request.endpoint))
    .map((request) => `${request.endpoint}:${JSON.stringify(request.body?.scope ?? request.body?.pageIndex ?? request.body?.titles?.length ?? null)}`);

/** Selects the first passage of the reflowed page whose text has `marker`, as a reader's drag would. */
const selectPassage = (marker) =>
  app.execute(
    `const element = [...document.querySelectorAll('[data-reading-text]')].find((e) => e.textContent.includes(arguments[0]));
     if (!element) return false;
     const range = document.createRange();
     range.selectNodeContents(element);
     const selection = document.getSelection();
     selection.removeAllRanges();
     selection.addRange(range);
     document.dispatchEvent(new Event('pointerup'));
     return true;`,
    [marker],
  );
const translated = '〔zh-TW〕';
/** Types into a field of a sheet, waiting while the sheet still slides in. */
async function typeInSheet(selector, text) {
  await pollUntil(
    () =>
      app.type(selector, text).then(
        () => true,
        (error) => {
          if (!/not interactable/.test(String(error))) throw error;
          return false;
        },
      ),
    { what: `${selector} to take typing` },
  );
}
/** Clicks the first element matching `selector` from the page (a sheet still sliding in is not yet "interactable"). */
const pageClick = (selector) => app.execute('document.querySelector(arguments[0]).click();', [selector]);
const clickButton = (text) =>
  app.execute(
    `const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
     if (button) button.click();
     return Boolean(button);`,
    [text],
  );

before(async () => {
  const translationServer = await listenOnLoopback(translation.handle, '127.0.0.1', 0);
  servers.push(translationServer);
  const authServer = await listenOnLoopback(auth.handle, '127.0.0.1', 0);
  servers.push(authServer);
  app = await startInFreshHome({
    built,
    workDir,
    env: {
      QUILLMERE_TEST_SAVE_PANEL: savePanel,
      QUILLMERE_TEST_TRANSLATION_SERVICE_URL: translationServer.url,
      QUILLMERE_TEST_AUTH_SERVICE_URL: authServer.url,
    },
  });
});

after(async () => {
  await app?.close();
  await Promise.all(servers.map((server) => server.close()));
  rmSync(workDir, { recursive: true, force: true });
});

test('the first start shows the first-use home with the sample', async () => {
  await app.waitFor('document.querySelector(".landing-first-use .landing-sample-card") !== null', 20000);
});

test('the sample opens with its arrival card and asks the translation service for none of its built-in pages', async () => {
  await app.click('.landing-sample-card');
  await app.waitFor('document.querySelector(".chapter-reading-bar") !== null', 20000);
  await app.waitFor('document.querySelector(".book-structure-continue") !== null', 20000);
  await pageClick('.book-structure-continue');
  await app.waitFor('document.querySelector(".book-structure") === null');
  assert.ok(await clickButton('逐頁閱讀'));
  await app.waitFor('document.querySelector(".reader-position") !== null');
  while (await clickButton('上一頁'));
  for (const page of [0, 1, 2]) {
    await app.waitFor(`document.querySelector(".reader-position")?.textContent.startsWith("${page + 1}/ ")`, 15000);
    // The page's built-in Chinese, not its source text.
    await app.waitFor('/[\\u4e00-\\u9fff]{8}/.test([...document.querySelectorAll("[data-reading-text]")].map((e) => e.textContent).join(""))', 15000);
    if (page < 2) assert.ok(await clickButton('下一頁'));
  }
  // The three built-in pages are never asked for and nothing is charged for them. The chapter run
  // may read ahead past them (the page after the third, once the reader stands on it), and only
  // such pages may be asked for and charged.
  const askedPages = new Set(learningRuns().flatMap((request) => request.body.blocks.map((block) => block.pageIndex)));
  assert.deepEqual([...askedPages].filter((page) => page <= 2), []);
  assert.equal(translation.usage('local-developer').used, askedPages.size);
});

test('the reader signs in with the stand-in e-mail and password', async () => {
  await clickButton('回到書櫃');
  await app.waitFor('document.querySelector(".landing-stage") !== null');
  await app.click('button[aria-label="個人帳號與登入"]');
  await app.waitFor('document.querySelector(".auth-password-toggle") !== null');
  await app.click('.auth-password-toggle');
  await app.type('.auth-email-form input[type="email"]', email);
  await app.type('.auth-email-form input[type="password"]', password);
  // Closing the panel after the account changed reloads the page. The panel closes by itself a
  // moment after a sign-in, so the reader's own close may come too late to be needed.
  await app.execute('window.beforeReload = true;');
  await app.click('.auth-email-form button[type="submit"]');
  await app.waitFor('!window.beforeReload || document.querySelector(".auth-profile-view") !== null', 15000);
  await app
    .execute(`document.querySelector('[role="dialog"] button[aria-label^="關閉"]')?.click();`)
    .catch(() => undefined /* the page was already reloading */);
  await app.waitFor('!window.beforeReload && document.querySelector(".landing-stage:not(.shelf-loading)") !== null', 15000);
  assert.match(await app.execute('return document.querySelector(\'button[aria-label="個人帳號與登入"]\').title;'), /^帳號：/);
});

test("a book of the reader's own opens through the file chooser", async () => {
  await app.chooseFile('#reader-file-input', book);
  await app.waitFor('document.querySelector(".chapter-reading-bar") !== null', 30000);
  assert.equal(await app.execute('return document.querySelector("#reader-file-input").value;'), '');
});

test('its first chapter translates in the reflowed page', async () => {
  await app.waitFor('document.querySelector(".book-structure-continue") !== null', 20000);
  // The card fills in as the book's analysis lands, which moves the button down: the click goes to
  // the button itself, not to where the button was a moment before.
  await pageClick('.book-structure-continue');
  await app.waitFor('document.querySelector(".book-structure") === null');
  assert.ok(await clickButton('逐頁閱讀'));
  await app.waitFor('document.querySelector(".reader-workspace") !== null');
  // The first pages are the title and contents; the chapter's own pages start on the third.
  const position = () => app.execute('return document.querySelector(".reader-position")?.textContent ?? "";');
  for (let shown = await position(); Number.parseInt(shown, 10) < 3; shown = await position()) {
    assert.ok(await clickButton('下一頁'));
    await app.waitFor(`document.querySelector(".reader-position")?.textContent !== ${JSON.stringify(shown)}`);
  }
  await app.waitFor(`[...document.querySelectorAll("[data-reading-text]")].some((e) => e.textContent.includes("${translated}"))`, 60000);
  assert.ok(learningRuns().length > 0);
});

test("an explain of a selection streams an answer whose evidence marks the passage on its source page", async () => {
  assert.ok(await selectPassage(translated));
  await app.waitFor('document.querySelector(".reading-selection-toolbar") !== null');
  assert.ok(await clickButton('解說'));
  await app.waitFor('document.querySelector(".assistant-panel .evidence-toggle") !== null', 20000);
  await pageClick('.assistant-panel .evidence-toggle');
  await app.waitFor('document.querySelector(".evidence-jump") !== null');
  await pageClick('.evidence-jump');
  await app.waitFor('document.querySelector(".reader-source-status")?.textContent.includes("已標出保存時的原文位置。")', 15000);
  await app.waitFor('document.querySelector(".reader-workspace canvas") !== null', 15000);
});

test('a note and a card are captured from the reflowed page', async () => {
  assert.ok(await clickButton('閱讀版'));
  // The source page was opened for checking: the reflowed page reads the source until Chinese is asked for again.
  await app.waitFor('document.querySelector(".reader-source-status")?.textContent.startsWith("原文閱讀中")');
  assert.ok(await clickButton('重試中文'));
  await app.waitFor(`[...document.querySelectorAll("[data-reading-text]")].some((e) => e.textContent.includes("${translated}"))`, 15000);
  for (const kind of ['note', 'card']) {
    assert.ok(await selectPassage(translated));
    await app.waitFor('document.querySelector(".reading-selection-toolbar") !== null');
    assert.ok(await clickButton('寫筆記'));
    await app.waitFor('document.querySelector(".capture-form") !== null');
    if (kind === 'note') {
      await typeInSheet('.capture-form textarea', 'The passage names its measure.');
    } else {
      await app.execute(`[...document.querySelectorAll('.capture-modes button')].find((b) => b.textContent.includes('做記憶卡')).click();`);
      await app.waitFor('document.querySelectorAll(".capture-form textarea").length === 2');
      await typeInSheet('.capture-form .capture-field:nth-of-type(1) textarea', 'What does the passage measure?');
      await typeInSheet('.capture-form .capture-field:nth-of-type(2) textarea', 'Its stated effect.');
    }
    await app.waitFor('!document.querySelector(".capture-submit").disabled');
    await pageClick('.capture-submit');
    await app.waitFor('document.querySelector(".capture-form") === null', 15000);
  }
  assert.match(await app.execute(`return [...document.querySelectorAll('.reader-overflow button')].map((b) => b.textContent).join('|');`), /更多/);
});

test('the chapter Markdown is saved through the save panel with the fixture\'s own text as evidence', async () => {
  writeFileSync(savePanel, JSON.stringify({ choose: savedMarkdown }));
  const back = await app.execute('return [document.querySelector(".reader-position").textContent, document.querySelector(\'.reader-view-switch [aria-pressed="true"]\').textContent];');
  assert.ok(await clickButton('章節閱讀'));
  await app.waitFor('document.querySelector("button[aria-label=\\"匯出筆記\\"]") !== null', 20000);
  await pageClick('button[aria-label="匯出筆記"]');
  await app.waitFor('true');
  await pollUntil(() => existsSync(savedMarkdown), { what: 'the chapter notes saved' });
  const markdown = readFileSync(savedMarkdown, 'utf8');
  assert.match(markdown, /^# /);
  assert.match(markdown, /## 本章精讀重點整理/);
  assert.match(markdown, /> \*\*原文依據\*\*：\s*\S*[A-Za-z]{4,}/);
  // Back to the page and view the reader was on.
  assert.ok(await clickButton('逐頁閱讀'));
  await app.waitFor('document.querySelector(".reader-workspace") !== null');
  assert.deepEqual(
    await app.execute('return [document.querySelector(".reader-position").textContent, document.querySelector(\'.reader-view-switch [aria-pressed="true"]\').textContent];'),
    back,
  );
});

test('after the copy is deleted and the window closed, the next start continues the book where it was', async () => {
  const shown = () =>
    app.execute(`return [document.querySelector(".reader-position")?.textContent, document.querySelector('.reader-view-switch [aria-pressed="true"]')?.textContent];`);
  const before = { requests: contentRequests(), used: translation.usage('local-developer').used, shown: await shown() };
  unlinkSync(book);
  await app.closeWindow();
  await app.close();
  app = await startInFreshHome({ built, workDir, env: { QUILLMERE_TEST_SAVE_PANEL: savePanel } });
  await app.waitFor('document.querySelector(".landing-stage:not(.shelf-loading)") !== null', 20000);
  assert.match(await app.execute('return document.querySelector(\'button[aria-label="個人帳號與登入"]\').title;'), /^帳號：/);
  assert.match(await app.execute('return document.querySelector(".today-continue-card .today-book-title").textContent;'), /Heart|Course|Cardio/i);
  await app.click('.today-continue-card');
  await app.waitFor('document.querySelector(".reader-workspace") !== null', 20000);
  assert.deepEqual(await shown(), before.shown);
  // Its pages are ready at once: the translation is read from the store, not asked for again.
  await app.waitFor(`[...document.querySelectorAll("[data-reading-text]")].some((e) => e.textContent.includes("${translated}"))`, 15000);
  await app.click('.reader-overflow > button');
  await app.waitFor(`[...document.querySelectorAll('.reader-overflow-menu button')].some((b) => b.textContent.trim() === '我的筆記 (1)')`);
  await app.waitFor(`[...document.querySelectorAll('.reader-overflow-menu button')].some((b) => /^記憶卡 \\(1\\)$/.test(b.textContent.trim()))`);
  await pageClick('.reader-overflow-backdrop');
  assert.deepEqual(contentRequests(), before.requests);
  assert.equal(translation.usage('local-developer').used, before.used);
});
