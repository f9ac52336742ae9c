// Rewrites the README's screenshots of the real window under docs/: the home screen, chapter
// reading in Chinese and the source page, taken from a test build under Xvfb with the translation stand-in on
// loopback. Each one must be window-sized, not one flat colour, and drawn with Chinese glyphs.
//   xvfb-run -a -s '-screen 0 1600x1000x24' node tests/desktop/screenshots.mjs BUILT_TEST_PROGRAM
// QUILLMERE_SCREENSHOT_DIR writes them elsewhere, as the desktop test run does to check them.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { CJK_GLYPHS_DRAWN } from './cjkGlyphs.mjs';
import { startInFreshHome } from './freshHome.mjs';
import { distinctColours, readPng } from './pngImage.mjs';
import '../../tools/stand-in/typescript-hooks.mjs';

const { createTranslationStandIn } = await import('../../tools/stand-in/translationStandIn.ts');
const { listenOnLoopback } = await import('../../tools/stand-in/loopbackServer.ts');

const [built] = process.argv.slice(2);
if (!built) {
  console.error('usage: node tests/desktop/screenshots.mjs BUILT_TEST_PROGRAM');
  process.exit(2);
}
const config = JSON.parse(readFileSync(new URL('../../config/quillmere.json', import.meta.url), 'utf8'));
const docs = process.env.QUILLMERE_SCREENSHOT_DIR || fileURLToPath(new URL('../../docs/', import.meta.url));
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-screenshots-'));
const translationUrl = new URL(config.localDevelopment.translationServiceUrl);
const translation = createTranslationStandIn({ allowedOrigins: ['quillmere-app://localhost'] });
const server = await listenOnLoopback(translation.handle, translationUrl.hostname, Number(translationUrl.port));
const app = await startInFreshHome({ built, workDir });

/** Waits until the page has painted twice with its fonts loaded, then checks and writes the shot. */
async function shoot(name) {
  await app.executeAsync(`const done = arguments[0];
    document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 300))));`);
  const [width, height] = await app.execute('return [window.innerWidth, window.innerHeight];');
  const bytes = await app.screenshot();
  const image = readPng(bytes);
  assert.deepEqual([image.width, image.height], [width, height], `${name}: the shot is not window-sized`);
  assert.ok(distinctColours(image) > 8, `${name}: the shot is one flat colour`);
  assert.equal(await app.execute(CJK_GLYPHS_DRAWN), true, `${name}: Chinese draws as boxes`);
  writeFileSync(join(docs, `${name}.png`), bytes);
  console.log(`${join(docs, `${name}.png`)}: ${image.width}×${image.height}`);
}

const clickButton = (text) =>
  app.execute(
    `const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
     button?.click();
     return Boolean(button);`,
    [text],
  );

try {
  mkdirSync(docs, { recursive: true });
  await app.waitFor('document.querySelector(".landing-first-use .landing-sample-card") !== null', 20000);
  await shoot('home');

  await app.click('.landing-sample-card');
  await app.waitFor('document.querySelector(".book-structure-continue") !== null', 20000);
  await app.click('.book-structure-continue');
  await app.waitFor('/[\\u4e00-\\u9fff]{8}/.test([...document.querySelectorAll("[data-reading-text]")].map((e) => e.textContent).join(""))', 20000);
  // The contents rail once the chapters are known, and the chapter's figures drawn.
  await app.waitFor('!document.body.innerText.includes("正在辨識章節")', 20000);
  await app.executeAsync('setTimeout(arguments[0], 2000);');
  await shoot('chapter-reading');

  assert.ok(await clickButton('逐頁閱讀'));
  await app.waitFor('document.querySelector(".reader-workspace") !== null');
  while (await clickButton('上一頁'));
  assert.ok(await clickButton('下一頁'));
  assert.ok(await clickButton('下一頁'));
  await app.waitFor('document.querySelector(".reader-position").textContent.startsWith("3/")');

  assert.ok(await clickButton('PDF 原頁'));
  await app.waitFor('document.querySelector(".reader-workspace canvas") !== null', 20000);
  await shoot('source-page');
} finally {
  await app.close();
  await server.close();
  rmSync(workDir, { recursive: true, force: true });
}
