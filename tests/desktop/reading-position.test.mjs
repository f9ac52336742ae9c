// The real program keeps the reading position when its window closes: the page is told it is hidden
// and its writes settle before the window goes, so the next start finds the book at its page.
//   node tests/desktop/reading-position.test.mjs BUILT_PROGRAM
import assert from 'node:assert/strict';
import { copyFileSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { startInFreshHome } from './freshHome.mjs';

const [built] = process.argv.slice(2);
const workDir = mkdtempSync(join(tmpdir(), 'quillmere-reading-position-'));
const book = join(workDir, 'realistic-book.pdf');
copyFileSync(fileURLToPath(new URL('../../web/pdf/testing/fixtures/realistic-book.pdf', import.meta.url)), book);

after(() => rmSync(workDir, { recursive: true, force: true }));

/** The stored book records of the signed-out reader, read in the page. */
const storedBooks = (app) =>
  app.executeAsync(`const done = arguments[0];
    const request = indexedDB.open('reader-store');
    request.onsuccess = () => {
      const all = request.result.transaction('documents').objectStore('documents').getAll();
      all.onsuccess = () => done(all.result.map((r) => ({ title: r.title, lastPageIndex: r.lastPageIndex, lastReadingMode: r.lastReadingMode })));
      all.onerror = () => done(null);
    };
    request.onerror = () => done(null);`);

test('a page reached just before the window closes is where the book reopens', async () => {
  const first = await startInFreshHome({ built, workDir });
  try {
    await first.waitFor('document.documentElement.hasAttribute("data-theme")');
    await first.chooseFile('#reader-file-input', book);
    await first.waitFor('document.querySelector(".chapter-reading-bar") !== null', 20000);
    await first.execute(`[...document.querySelectorAll('.top-bar button')].find((b) => b.textContent === '逐頁閱讀').click();`);
    await first.waitFor('document.querySelector(".reader-workspace") !== null');
    for (let step = 0; step < 3; step += 1) {
      await first.execute(`[...document.querySelectorAll('.reader-toolbar button')].find((b) => b.textContent === '下一頁').click();`);
    }
    await first.waitFor('document.querySelector(".reader-position").textContent.startsWith("4/")');
  } finally {
    // Closed at once, inside the 300 ms the record write waits for, as the window's close button
    // closes it (ending the automation session alone would stop the program without waiting).
    await first.closeWindow();
    await first.close();
  }
  const second = await startInFreshHome({ built, workDir });
  try {
    await second.waitFor('document.documentElement.hasAttribute("data-theme")');
    const books = await storedBooks(second);
    assert.equal(books?.length, 1);
    assert.equal(books[0].lastPageIndex, 3);
    assert.equal(books[0].lastReadingMode, 'page');
  } finally {
    await second.close();
  }
});
