// Rewrites the README's screenshots of the real window under docs/: the home screen, chapter
// reading in Chinese and the source page, each checked to be window-sized, not one flat colour, and
// drawn with Chinese glyphs. The README's shots show what a reader sees, so writing them under docs/
// takes a build whose front end is the shipped one (no development marker, no stand-in text):
//   npm run build && cmake -S . -B build-shipped -G Ninja -DQUILLMERE_TEST_BUILD=ON -DQUILLMERE_BUILD_FRONTEND=OFF
//   cmake --build build-shipped --target quillmere && node tests/desktop/screenshots.mjs build-shipped/src/main/quillmere
// QUILLMERE_SCREENSHOT_DIR writes them elsewhere from any test build, as the desktop test run does
// to check them.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { clickButton, rerunInOwnNetwork, settle, startWithStandIns, windowButtonsDrawn, windowShot } from './windowShots.mjs';

const [built] = process.argv.slice(2);
if (!built) {
  console.error('usage: node tests/desktop/screenshots.mjs BUILT_TEST_PROGRAM');
  process.exit(2);
}
const status = rerunInOwnNetwork();
if (status !== undefined) process.exit(status);
const forReadme = !process.env.QUILLMERE_SCREENSHOT_DIR;
const docs = process.env.QUILLMERE_SCREENSHOT_DIR || fileURLToPath(new URL('../../docs/', import.meta.url));
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-screenshots-'));
const { app, screen, close } = await startWithStandIns({ built, workDir });

async function shoot(name) {
  if (forReadme) {
    const shown = await app.execute('return document.querySelector(".development-marker") === null && !document.body.innerText.includes("〔zh-TW〕");');
    assert.ok(shown, `${name}: the window shows a development build's marker or stand-in text; take the README's shots from the shipped front end`);
  }
  const bytes = await windowShot(app, screen, name, { chinese: true });
  writeFileSync(join(docs, `${name}.png`), bytes);
  console.log(join(docs, `${name}.png`));
}

try {
  mkdirSync(docs, { recursive: true });
  await app.waitFor('document.querySelector(".landing-first-use .landing-sample-card") !== null', 20000);
  await shoot('home');
  assert.ok(await windowButtonsDrawn(app, screen), 'home: the window buttons are not drawn over the page');

  await app.click('.landing-sample-card');
  await app.waitFor('document.querySelector(".book-structure-continue") !== null', 20000);
  // The card fills in as the book's analysis lands, which moves the button: the click goes to the
  // button itself, not to where it was a moment before.
  await app.execute('document.querySelector(".book-structure-continue").click();');
  await app.waitFor('/[\\u4e00-\\u9fff]{8}/.test([...document.querySelectorAll("[data-reading-text]")].map((e) => e.textContent).join(""))', 20000);
  // The contents rail once the chapters are known and the book's structure is read, and the
  // chapter's built-in pages readable (signed out, the rest wait for a sign-in), still so once the
  // page has settled (the desk can start the chapter over as its structure firms up).
  await app.waitFor('!document.body.innerText.includes("正在辨識章節")', 20000);
  const chapterReadable =
    '/^可閱讀 ([3-9]|[1-9]\\d+) \\/ [1-9]\\d* 頁$/.test(document.querySelector(".chapter-desk-progress-text span")?.textContent ?? "") && !document.body.innerText.includes("正在本機分析全書結構")';
  for (let round = 0; ; round += 1) {
    assert.ok(round < 5, 'the chapter desk did not come to rest with the chapter readable');
    await app.waitFor(chapterReadable, 20000);
    await settle(app);
    if (await app.execute(`return ${chapterReadable};`)) break;
  }
  await shoot('chapter-reading');

  assert.ok(await clickButton(app, '逐頁閱讀'));
  await app.waitFor('document.querySelector(".reader-workspace") !== null');
  while (await clickButton(app, '上一頁'));
  assert.ok(await clickButton(app, '下一頁'));
  assert.ok(await clickButton(app, '下一頁'));
  await app.waitFor('document.querySelector(".reader-position").textContent.startsWith("3/")');

  assert.ok(await clickButton(app, 'PDF 原頁'));
  await app.waitFor('document.querySelector(".reader-workspace canvas") !== null', 20000);
  await shoot('source-page');
} finally {
  await close();
  rmSync(workDir, { recursive: true, force: true });
}
