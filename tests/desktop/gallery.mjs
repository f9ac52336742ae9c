// Takes a screenshot of the main screens in the real window, each at 1,280×840 and at the 960×640
// minimum, in the light and the night theme, from a test build under Xvfb with the translation
// stand-in on loopback: the first-use home, the book card, chapter reading, the reflowed page,
// the source page and the settings. Files are named SCREEN-WIDTHxHEIGHT-THEME.png.
//   xvfb-run -a -s '-screen 0 1600x1000x24' node tests/desktop/gallery.mjs BUILT_TEST_PROGRAM OUT_DIR
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startInFreshHome } from './freshHome.mjs';
import { distinctColours, readPng } from './pngImage.mjs';
import '../../tools/stand-in/typescript-hooks.mjs';

const { createTranslationStandIn } = await import('../../tools/stand-in/translationStandIn.ts');
const { listenOnLoopback } = await import('../../tools/stand-in/loopbackServer.ts');

const [built, out] = process.argv.slice(2);
if (!built || !out) {
  console.error('usage: node tests/desktop/gallery.mjs BUILT_TEST_PROGRAM OUT_DIR');
  process.exit(2);
}
const SIZES = [
  [1280, 840],
  [960, 640],
];
const THEMES = ['studio', 'night'];
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-gallery-'));

// The stand-in listens on a free loopback port, which the test build hands to its front end.
const translation = createTranslationStandIn({ allowedOrigins: ['quillmere-app://localhost'] });
const server = await listenOnLoopback(translation.handle, '127.0.0.1', 0);
const app = await startInFreshHome({ built, workDir, env: { QUILLMERE_TEST_TRANSLATION_SERVICE_URL: server.url } });

/** Makes the page `width`×`height`: the window's frame is whatever it adds around the page. */
async function resize(width, height) {
  const rect = await app.windowRect();
  const [innerWidth, innerHeight] = await app.execute('return [window.innerWidth, window.innerHeight];');
  await app.setWindowRect({ width: rect.width - innerWidth + width, height: rect.height - innerHeight + height });
  await app.waitFor(`window.innerWidth === ${width} && window.innerHeight === ${height}`);
}

/** Every size and theme of the screen on show, after two paints with the fonts loaded. */
async function shoot(name) {
  for (const [width, height] of SIZES) {
    await resize(width, height);
    for (const theme of THEMES) {
      await app.execute('document.documentElement.setAttribute("data-theme", arguments[0]);', [theme]);
      await app.executeAsync(`const done = arguments[0];
        document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 300))));`);
      const bytes = await app.screenshot();
      const image = readPng(bytes);
      assert.deepEqual([image.width, image.height], [width, height], `${name}: the shot is not window-sized`);
      assert.ok(distinctColours(image) > 8, `${name}: the shot is one flat colour`);
      const file = join(out, `${name}-${width}x${height}-${theme}.png`);
      writeFileSync(file, bytes);
      console.log(file);
    }
  }
  await resize(...SIZES[0]);
}

const clickButton = (text) =>
  app.execute(
    `const button = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0] && !b.disabled);
     button?.click();
     return Boolean(button);`,
    [text],
  );

try {
  mkdirSync(out, { recursive: true });
  await app.waitFor('document.querySelector(".landing-first-use .landing-sample-card") !== null', 20000);
  await shoot('home-first-use');

  await app.click('.landing-sample-card');
  await app.waitFor('document.querySelector(".book-structure-continue") !== null', 20000);
  await shoot('book-card');

  await app.click('.book-structure-continue');
  await app.waitFor('/[\\u4e00-\\u9fff]{8}/.test([...document.querySelectorAll("[data-reading-text]")].map((e) => e.textContent).join(""))', 20000);
  await app.waitFor('!document.body.innerText.includes("正在辨識章節")', 20000);
  await shoot('chapter-reading');

  assert.ok(await clickButton('逐頁閱讀'));
  await app.waitFor('document.querySelector(".reader-workspace") !== null');
  await shoot('reflowed-page');

  assert.ok(await clickButton('PDF 原頁'));
  await app.waitFor('document.querySelector(".reader-workspace canvas") !== null', 20000);
  await shoot('source-page');

  assert.ok(await clickButton('設定'));
  await app.waitFor('document.querySelector("[role=dialog]") !== null');
  await shoot('settings');
} finally {
  await app.close();
  await server.close();
  rmSync(workDir, { recursive: true, force: true });
}
