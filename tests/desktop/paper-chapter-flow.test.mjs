// A typeset two-column paper read whole in the real program under Xvfb, with both stand-ins on
// free loopback ports: the reader signs in, opens the ground-truth paper through the file chooser
// and reads its first section in the chapter flow. The section starts at its heading, low in the
// first column, with the title, authors, abstract and index terms kept out of it, and its first
// paragraphs come whole and in the order the paper's expectations give.
//   node tests/desktop/paper-chapter-flow.test.mjs BUILT_PROGRAM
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

const fixtures = new URL('../../web/pdf/testing/fixtures/reading-truth/', import.meta.url);
const expected = JSON.parse(readFileSync(new URL('paper.expected.json', fixtures), 'utf8')).paragraphs;
const config = JSON.parse(readFileSync(new URL('../../config/quillmere.json', import.meta.url), 'utf8'));
const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-paper-flow-'));
const paper = join(workDir, 'paper.pdf');
copyFileSync(fileURLToPath(new URL('paper.pdf', fixtures)), paper);
const email = 'reader@quillmere.test';
const password = 'quillmere-stand-in';
const desktopOrigin = 'quillmere-app://localhost';
/** The stand-in's "translation" puts this tag before the source text of each paragraph. */
const tag = '〔zh-TW〕';

const translation = createTranslationStandIn({ allowedOrigins: [desktopOrigin] });
const auth = createAuthStandIn({
  anonKey: config.localDevelopment.authAnonKey,
  redirectTargets: [`${config.identifier}://auth/callback`],
  allowedOrigins: [desktopOrigin],
  accounts: [{ email, password, fullName: 'Local Reader' }],
});
const servers = [];
let app;

/** A paragraph as the reading truth compares it: compatibility forms, white space collapsed. */
const collapsed = (text) => text.normalize('NFKC').replace(/\s+/gu, ' ').trim();

const clickButton = (text) =>
  app.execute(
    `const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
     if (button) button.click();
     return Boolean(button);`,
    [text],
  );

/**
 * The chapter flow's paragraphs so far, in the order shown: each passage's heading and text, cut
 * at the stand-in's tag into the paragraphs it translated (a passage may hold several).
 */
const flowParagraphs = async () => {
  const texts = await app.execute(
    `return [...document.querySelectorAll('.chapter-flow .immersive-passage')].flatMap((passage) =>
       [...passage.querySelectorAll('h3, .immersive-translation-text')].map((element) => element.textContent));`,
  );
  return texts.flatMap((text) => text.split(tag).slice(1)).map(collapsed);
};

before(async () => {
  const translationServer = await listenOnLoopback(translation.handle, '127.0.0.1', 0);
  servers.push(translationServer);
  const authServer = await listenOnLoopback(auth.handle, '127.0.0.1', 0);
  servers.push(authServer);
  app = await startInFreshHome({
    built,
    workDir,
    env: {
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

test('the reader signs in and opens the paper', async () => {
  await app.waitFor('document.querySelector(".landing-stage:not(.shelf-loading)") !== null', 20000);
  await app.click('button[aria-label="個人帳號與登入"]');
  await app.waitFor('document.querySelector(".auth-password-toggle") !== null');
  await app.click('.auth-password-toggle');
  await app.type('.auth-email-form input[type="email"]', email);
  await app.type('.auth-email-form input[type="password"]', password);
  // The page reloads once the account changed and the panel closed (by itself or by the reader).
  await app.execute('window.beforeReload = true;');
  await app.click('.auth-email-form button[type="submit"]');
  await app.waitFor('!window.beforeReload || document.querySelector(".auth-profile-view") !== null', 15000);
  await app
    .execute(`document.querySelector('[role="dialog"] button[aria-label^="關閉"]')?.click();`)
    .catch(() => undefined /* the page was already reloading */);
  await app.waitFor('!window.beforeReload && document.querySelector(".landing-stage:not(.shelf-loading)") !== null', 15000);
  await app.chooseFile('#reader-file-input', paper);
  await app.waitFor('document.querySelector(".chapter-reading-bar") !== null', 30000);
});

test("the first section's chapter flow starts at its heading and reads its first paragraphs in order", async () => {
  const heading = expected.findIndex((paragraph) => paragraph.kind === 'heading');
  const [sectionHeading, ...body] = expected.slice(heading);
  const firstParagraphs = body
    .slice(0, body.findIndex((paragraph) => paragraph.kind === 'heading'))
    .filter((paragraph) => paragraph.kind === 'paragraph')
    .slice(0, 3)
    .map((paragraph) => collapsed(paragraph.text));
  const titleBlock = expected
    .slice(0, heading)
    .filter((paragraph) => ['title', 'author', 'abstract', 'keywords'].includes(paragraph.kind))
    .map((paragraph) => collapsed(paragraph.text));

  await app.waitFor('document.querySelector(".book-structure-continue") !== null', 20000);
  await app.execute('document.querySelector(".book-structure-continue").click();');
  await app.waitFor('document.querySelector(".book-structure") === null');
  // The section is chosen by its title in the contents, once the book's structure is known.
  await app.click('button[aria-label="開啟目錄"]');
  await app.waitFor(
    `document.querySelector('.chapter-rail-entry') !== null && ![...document.querySelectorAll('.chapter-rail-note')].some((note) => /正在/.test(note.textContent))`,
    30000,
  );
  const chosen = await app.execute(
    `const entry = [...document.querySelectorAll('.chapter-rail-entry')].find((e) => e.querySelector('.chapter-rail-titles').textContent.replace(/\\s+/g, ' ').toLowerCase().includes(arguments[0]));
     if (entry) entry.click();
     return Boolean(entry);`,
    [collapsed(sectionHeading.text).toLowerCase()],
  );
  assert.ok(chosen, `no chapter "${sectionHeading.text}" among ${await app.execute('return [...document.querySelectorAll(".chapter-rail-titles")].map((e) => e.textContent).join(" | ");')}`);
  // The desk stands on the chosen section (its title over the flow) before its flow is read.
  await app.waitFor(
    `document.querySelector('.chapter-desk-titles')?.textContent.replace(/\\s+/g, ' ').toLowerCase().includes(${JSON.stringify(collapsed(sectionHeading.text).toLowerCase())})`,
    20000,
  );
  if (await app.execute('return document.querySelector(".chapter-desk-start") !== null;')) assert.ok(await clickButton('開始讀這一章'));

  // Waits until the flow's pages have come in whole (none is still streaming) and show at least
  // as many paragraphs as are compared, however their passages cut them.
  await app.waitFor(
    `document.querySelector('.chapter-flow .immersive-translation') !== null &&
     document.querySelector('.chapter-flow-placeholder.streaming') === null &&
     [...document.querySelectorAll('.chapter-flow .immersive-passage')].map((p) => p.textContent).join('').split(${JSON.stringify(tag)}).length > ${firstParagraphs.length + 1}`,
    60000,
  );
  const flow = await flowParagraphs();
  assert.equal(flow[0]?.toLowerCase(), collapsed(sectionHeading.text).toLowerCase(), `the flow starts: ${flow.slice(0, 3).join(' ‖ ')}`);
  assert.deepEqual(
    titleBlock.filter((text) => flow.includes(text)),
    [],
    'the title block is kept out of the first section',
  );
  // The section's first paragraph follows its heading; the next ones follow in order, whole (a
  // footnote may stand between them).
  assert.equal(flow[1], firstParagraphs[0]);
  const positions = firstParagraphs.map((text) => flow.indexOf(text));
  assert.ok(
    positions.every((position, index) => position > (positions[index - 1] ?? 0)),
    `the first paragraphs, in order and whole, in the flow: ${JSON.stringify(flow.slice(0, 8), null, 1)}`,
  );
});
