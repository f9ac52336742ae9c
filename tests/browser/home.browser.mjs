import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test, waitForPageAnswer, waitInPage } from './harness.mjs';

const preview = readFileSync(new URL('../../web/public/previews/openstax-psychology-ch1-preview.webp', import.meta.url));
const events = (page) => page.evaluate(() => window.pageEvents);
const texts = (page, selector) => page.$$eval(selector, (nodes) => nodes.map((node) => node.textContent));
const cover = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

async function home(page, url, books) {
  await page.route('**/previews/openstax-psychology-ch1-preview.webp', (route) => route.fulfill({ body: preview, contentType: 'image/webp' }));
  await page.goto(url('/home.html'));
  await page.waitForSelector('.landing-stage:not(.shelf-loading)');
  if (books) {
    await page.evaluate(async (seed) => {
      await window.homePage.seed(seed);
      await window.homePage.reload();
    }, books);
    await page.waitForSelector('.today-home');
  }
}

const twelve = Array.from({ length: 12 }, (_, n) => ({ title: `Book ${n + 1}` }));

test('twelve visible books: the eleven newest on the home screen, all twelve in the manager', async ({ page, url }) => {
  await home(page, url, twelve);
  assert.deepEqual(await texts(page, '.today-recent-book:not(.today-sample-entry):not(.today-add-tile) strong'), twelve.slice(0, 11).map((b) => b.title));
  assert.equal(await page.locator('.today-recent .today-section-head span').first().textContent(), '11 本');
  await page.click('.today-recent .quiet-button');
  await page.waitForSelector('.book-shelf-manager-sheet');
  assert.equal(await page.locator('.book-shelf-manager-sheet h3').textContent(), '書櫃中的書籍 12');
  assert.equal(await page.locator('.shelf-manager-open').count(), 12);
});

test('progress of a 120-page book at its first and last page', async ({ page, url }) => {
  for (const [lastPageIndex, percent, width] of [[0, '1%', 100 / 120], [119, '100%', 100]]) {
    await home(page, url);
    await page.evaluate(() => indexedDB.databases().then((list) => Promise.all(list.map((db) => new Promise((done) => { const r = indexedDB.deleteDatabase(db.name); r.onsuccess = r.onerror = r.onblocked = done; })))));
    await page.reload();
    await page.waitForSelector('.landing-first-use');
    await page.evaluate(async (seed) => {
      await window.homePage.seed(seed);
      await window.homePage.reload();
    }, [{ title: 'Long Book', pageCount: 120, lastPageIndex }]);
    await page.waitForSelector('.today-home');
    assert.equal(await page.locator('.today-percent').textContent(), percent);
    assert.equal(await page.locator('.today-book-page').textContent(), `讀到第 ${lastPageIndex + 1} 頁`);
    const barWidth = await page.$eval('.today-progress-bar', (bar) => parseFloat(bar.style.width));
    assert.ok(Math.abs(barWidth - width) < 0.001);
  }
});

test('covers: the stored image, else the palette cover; the sample entry only while the sample is not recent', async ({ page, url }) => {
  await home(page, url, [{ title: 'With Cover', cover }, { title: '<b>Plain</b>', source: false }]);
  assert.equal(await page.locator('.today-continue-card .shelf-cover-image img').getAttribute('src'), cover);
  const plain = page.locator('.today-recent-book', { hasText: '<b>Plain</b>' });
  assert.equal(await plain.locator('.shelf-cover-generated').count(), 1);
  assert.equal(await plain.getAttribute('aria-label'), '<b>Plain</b>，選取原檔後接著讀');
  assert.equal(await plain.locator('span').last().textContent(), '選取原檔後接著讀');
  assert.equal(await page.locator('.today-sample-entry').count(), 1);
  assert.equal(await page.locator('b').count(), 0);

  await page.evaluate(async () => {
    await window.homePage.seed([{ title: 'Psychology, Chapter 1', sample: true, source: false }]);
    await window.homePage.reload();
  });
  await waitInPage(page, () => !document.querySelector('.today-sample-entry'), undefined, 'the sample entry stayed');
  assert.equal(await page.locator('.today-book-page').textContent(), '第 1 章 · 讀到第 1 頁');
  assert.equal(await page.locator('.today-continue-card').getAttribute('aria-label'), 'Psychology, Chapter 1，接著讀');
});

test('first use: the sample card shows its preview and opens the sample', async ({ page, url }) => {
  await home(page, url);
  await page.waitForSelector('.landing-first-use');
  await waitInPage(page, () => document.querySelector('.landing-sample-preview').naturalWidth > 0, undefined, 'the preview did not load');
  assert.equal(await page.locator('.landing-choose').textContent(), '選擇 PDF 開始');
  assert.deepEqual(await texts(page, '.landing-features strong'), ['原文與中文同頁', '圖表保留原貌', '記住閱讀進度']);
  await page.click('.landing-sample-card');
  assert.deepEqual(await events(page), ['open-sample']);
});

test('file-picker labels take focus and open the chooser on Enter and Space', async ({ page, url }) => {
  // Listening first: the chooser is intercepted only once a listener is known to the browser.
  const choosers = [];
  page.on('filechooser', (chooser) => {
    choosers.push(chooser);
    chooser.setFiles([]).catch(() => undefined);
  });
  await home(page, url);
  const press = async (selector, key) => {
    await page.focus(selector);
    assert.equal(await page.evaluate((s) => document.activeElement === document.querySelector(s), selector), true);
    const before = choosers.length;
    const opened = page.waitForEvent('filechooser');
    await page.keyboard.press(key);
    await opened;
    assert.equal(choosers.length, before + 1, `${selector} did not open the chooser on ${key}`);
  };
  await press('.landing-choose', 'Enter');
  await press('.landing-choose', 'Space');
  await page.evaluate(async () => {
    await window.homePage.seed([{ title: 'A' }]);
    await window.homePage.reload();
  });
  await page.waitForSelector('.today-home');
  await press('.today-add-tile', 'Enter');
  assert.equal((await events(page)).filter((event) => event === 'choose-pdf').length, 3);
});

test('every book hidden: the first-use layout with the manager button, which restores them', async ({ page, url }) => {
  await home(page, url);
  await page.evaluate(async () => {
    await window.homePage.seed([{ title: 'Gone', hidden: true }]);
    await window.homePage.reload();
  });
  await waitForPageAnswer(page, async () => (await window.homePage.stored()).length === 1, undefined, 'not seeded');
  assert.equal(await page.locator('.landing-first-use').count(), 1);
  await page.click('.landing-manage');
  await page.waitForSelector('.book-shelf-manager-sheet');
  assert.equal(await page.locator('.shelf-manager-section h3').textContent(), '書櫃中的書籍 0');
  assert.equal(await page.locator('.shelf-manager-empty').first().textContent(), '目前書櫃沒有書籍。');
  await page.click('.shelf-manager-section summary');
  assert.equal(await page.locator('.shelf-manager-section summary').textContent(), '已隱藏書籍 1');
  await page.click('text=恢復至書櫃');
  await waitInPage(page, () => document.querySelector('.shelf-manager-notice')?.textContent === '已將「Gone」恢復至書櫃。', undefined, 'not restored');
  await page.waitForSelector('.today-home');
});

test('rename refusals come before anything is written', async ({ page, url }) => {
  await home(page, url, [{ title: 'Original' }]);
  await page.click('.today-recent .quiet-button');
  await page.click('[aria-label="重新命名 Original"]');
  const field = page.locator('.shelf-manager-rename input');
  assert.equal(await field.evaluate((input) => input === document.activeElement), true);
  await field.fill('');
  assert.equal(await page.locator('text=儲存名稱').isDisabled(), true);
  await field.fill('   ');
  await page.click('text=儲存名稱');
  assert.equal(await page.locator('.shelf-manager-error').textContent(), '書名不能空白。');
  // The field takes 200 characters; a longer name can still arrive by script or an input method.
  await field.evaluate((input, text) => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }, '長'.repeat(201));
  await field.evaluate((input) => input.form.requestSubmit());
  assert.equal(await page.locator('.shelf-manager-error').textContent(), '書名最多 200 個字元。');
  assert.deepEqual(await page.evaluate(() => window.homePage.changes), []);
  assert.deepEqual(await page.evaluate(() => window.homePage.stored()), [{ title: 'Original' }]);
  await field.fill('  Renamed  ');
  assert.equal(await page.locator('.shelf-manager-error').count(), 0);
  await page.click('text=儲存名稱');
  await waitInPage(page, () => document.querySelector('.shelf-manager-notice')?.textContent === '已將「Original」重新命名。', undefined, 'not renamed');
  assert.deepEqual(await page.evaluate(() => window.homePage.stored()), [{ title: 'Original', shelfTitle: 'Renamed' }]);
});

test('hide then 復原 restores the book and removes the button', async ({ page, url }) => {
  await home(page, url, [{ title: 'Keep' }, { title: 'Other' }]);
  await page.click('.today-recent .quiet-button');
  await page.click('.shelf-manager-row:has-text("Keep") >> text=隱藏書籍');
  await waitInPage(page, () => document.querySelector('.shelf-manager-notice')?.textContent.startsWith('已隱藏「Keep」。你的原始 PDF、筆記、翻譯和記憶卡仍會保留。'), undefined, 'not hidden');
  assert.equal(await page.locator('.shelf-manager-section h3').textContent(), '書櫃中的書籍 1');
  await page.click('.shelf-manager-notice >> text=復原');
  await waitInPage(page, () => document.querySelector('.shelf-manager-notice')?.textContent === '已將「Keep」恢復至書櫃。', undefined, 'not restored');
  assert.equal(await page.locator('.shelf-manager-notice button').count(), 0);
  assert.equal(await page.locator('.shelf-manager-section h3').textContent(), '書櫃中的書籍 2');
});

test('one change at a time, and closing during a held change drops its result', async ({ page, url }) => {
  await home(page, url, [{ title: 'Held' }, { title: 'Other' }]);
  await page.click('.today-recent .quiet-button');
  await page.evaluate(() => window.homePage.hold());
  await page.click('.shelf-manager-row:has-text("Held") >> text=隱藏書籍');
  await page.waitForSelector('text=隱藏中…');
  const enabled = await page.$$eval('.book-shelf-manager-sheet .shelf-manager-row button', (buttons) => buttons.filter((b) => !b.disabled).length);
  assert.equal(enabled, 0);
  await page.keyboard.press('Escape');
  await page.waitForSelector('.book-shelf-manager-sheet', { state: 'detached' });
  await page.evaluate(() => window.homePage.release());
  await waitForPageAnswer(page, async () => (await window.homePage.stored()).some((book) => book.shelfHidden), undefined, 'the change was not written');
  await page.evaluate(() => window.homePage.openManager());
  await page.waitForSelector('.book-shelf-manager-sheet');
  await waitInPage(page, () => document.querySelector('.shelf-manager-section h3')?.textContent === '書櫃中的書籍 1', undefined, 'shelf not reloaded');
  assert.equal(await page.locator('.shelf-manager-notice').count(), 0);
  assert.equal(await page.locator('text=隱藏中…').count(), 0);
});
