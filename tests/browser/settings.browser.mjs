import assert from 'node:assert/strict';
import { scaledLimitMs } from '../../tools/testTimeScale.ts';
import { readFileSync } from 'node:fs';
import { test, waitInPage } from './harness.mjs';
import { faults, withStandIn } from './standIns.mjs';

const config = JSON.parse(readFileSync(new URL('../../config/quillmere.json', import.meta.url), 'utf8'));
const origin = (url) => new URL(url('/')).origin;
const stored = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('quillmere_user_settings') ?? '{}'));
const root = (page, name) => page.evaluate((attribute) => document.documentElement.getAttribute(attribute), name);
const reports = (page) => page.evaluate(() => window.settingsPage.reports.length);
const status = (page) => page.locator('[role="status"]').textContent();

async function openSheet(page, url, settings) {
  if (settings) await page.addInitScript((text) => localStorage.setItem('quillmere_user_settings', text), JSON.stringify(settings));
  await page.goto(url('/settings.html?open'));
  await page.waitForSelector('.reader-settings-sheet');
}

test('each control changes the stored record, the root and the shell’s copy', async ({ page, url }) => {
  await openSheet(page, url);
  for (const [label, field, value, attribute] of [
    ['夜間', 'theme', 'night', ['data-theme', 'night']],
    ['紙色', 'theme', 'paper', ['data-theme', 'paper']],
    ['大字 (130%)', 'fontSize', 'large', ['data-font-size', 'large']],
    ['寬鬆', 'lineHeight', 'airy', ['data-line-height', 'airy']],
    ['短', 'readingWidth', 'narrow', ['data-reading-width', 'narrow']],
  ]) {
    const button = page.locator('.settings-choice', { hasText: new RegExp(`^${label.replace(/[()]/g, '\\$&')}$`) });
    await button.click();
    assert.equal((await stored(page))[field], value);
    assert.equal(await root(page, attribute[0]), attribute[1]);
    assert.match(await button.getAttribute('class'), /\bactive\b/);
    assert.equal(await page.evaluate((f) => window.settingsPage.reports.at(-1)[f], field), value);
  }
  await page.click('.settings-switch input');
  assert.equal((await stored(page)).hapticsEnabled, false);
  for (const [label, field, value] of [
    ['翻譯成', 'targetLanguage', 'ja'],
    ['書籍領域', 'academicDomain', 'medical'],
    ['原文語言', 'sourceLanguage', 'de'],
  ]) {
    await page.locator('.settings-field', { hasText: label }).locator('select').selectOption(value);
    assert.equal((await stored(page))[field], value);
  }
  assert.equal(await reports(page), 9);
});

test('focus rings are for the keyboard: none on what a script or a click focuses, one after a key', async ({ page, url }) => {
  await openSheet(page, url);
  const ring = () => page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
  const tab = (name) => page.locator('.settings-tab', { hasText: name });
  await tab('AI 與隱私').evaluate((button) => button.focus());
  assert.equal(await ring(), 'none');
  // A key a script makes is not the reader's.
  await page.evaluate(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Tab' })));
  await tab('閱讀外觀').evaluate((button) => button.focus());
  assert.equal(await ring(), 'none');
  await page.keyboard.press('Tab');
  assert.equal(await ring(), 'solid');
  await tab('閱讀外觀').click();
  await tab('AI 與隱私').evaluate((button) => button.focus());
  assert.equal(await ring(), 'none');
  await page.keyboard.press('ArrowRight');
  assert.equal(await ring(), 'solid');
});

test('expand shows the instruction field; ten characters are stored each and reported once', async ({ page, url }) => {
  await page.addInitScript(() => {
    window.storedInstructions = [];
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (key === 'quillmere_user_settings') window.storedInstructions.push(JSON.parse(value).readingInstruction);
      return setItem.call(this, key, value);
    };
  });
  await openSheet(page, url);
  const mode = page.locator('.settings-field', { hasText: '閱讀方式（濾鏡）' }).locator('select');
  assert.equal(await page.locator('.settings-instruction').count(), 0);
  await mode.selectOption('expand');
  assert.equal(await page.locator('.settings-instruction').getAttribute('placeholder'), '例如：用高中生聽得懂的話解釋');
  const before = await reports(page);
  // The 800 ms pause is the page's clock: the characters come 30 ms apart by it, however busy the machine.
  await page.clock.install();
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1_000));
  const field = page.locator('.settings-instruction');
  await field.focus();
  for (const character of '用簡單的話說明術語的例子') {
    await page.keyboard.type(character);
    await page.clock.runFor(30);
  }
  const typed = await page.evaluate(() => window.storedInstructions.slice(-12));
  assert.deepEqual(typed, [...'用簡單的話說明術語的例子'].map((_, n, all) => all.slice(0, n + 1).join('')));
  assert.equal(await reports(page), before);
  await page.clock.runFor(800 - 30 - 1);
  assert.equal(await reports(page), before, 'reported before 800 ms without typing');
  await page.clock.runFor(1);
  assert.equal(await reports(page), before + 1, 'not reported after 800 ms without typing');
  assert.equal(await page.evaluate(() => window.settingsPage.reports.at(-1).readingInstruction), '用簡單的話說明術語的例子');
  await page.locator('.settings-instruction').blur();
  assert.equal(await reports(page), before + 1);
  await mode.selectOption('translate');
  assert.equal(await page.locator('.settings-instruction').count(), 0);
  assert.equal((await stored(page)).readingInstruction, '用簡單的話說明術語的例子');
});

test('stored settings of the wrong types open the sheet on the defaults', async ({ page, url }) => {
  await openSheet(page, url, { theme: 42, fontSize: ['large'], readingMode: 'loud', hapticsEnabled: 'yes', customApiUrl: { href: 'x' } });
  assert.equal(await page.locator('.settings-choice.active').allTextContents().then((list) => list.join('|')), '自動|標準 (100%)|標準|標準');
  assert.equal(await page.locator('.settings-switch input').isChecked(), true);
  assert.equal(await page.locator('.settings-field', { hasText: '閱讀方式（濾鏡）' }).locator('select').inputValue(), 'translate');
});

async function check(page) {
  await page.click('text=AI 與隱私');
  await page.click('text=檢查 AI 服務連線');
}

test('the connection check: healthy, failing status and a closed port, trailing slashes dropped', async ({ page, url }) => {
  await withStandIn('translation', origin(url), async ({ url: server, standIn }) => {
    await openSheet(page, url, { customApiUrl: ` ${server}/// ` });
    await check(page);
    await waitInPage(page, () => document.querySelector('.settings-check-status')?.textContent === '連線正常 · 服務已就緒', undefined, 'not healthy');
    assert.equal(standIn.requests.at(-1).path, '/health');
    standIn.script({ endpoint: 'health' }, faults.status(503), 1);
    await page.click('text=檢查 AI 服務連線');
    await waitInPage(page, () => document.querySelector('.settings-check-status')?.textContent === '連線回應異常 (HTTP 503)', undefined, 'no status text');
  });
  await page.evaluate((address) => localStorage.setItem('quillmere_user_settings', JSON.stringify({ customApiUrl: address })), 'http://127.0.0.1:9');
  await page.reload();
  await page.waitForSelector('.reader-settings-sheet');
  await check(page);
  await waitInPage(page, () => document.querySelector('.settings-check-status')?.textContent === '無法連線至指定的 API 節點，請確認伺服器已啟動', undefined, 'not unreachable');
  assert.equal(await page.locator('text=檢查 AI 服務連線').isDisabled(), false);
});

test('a silent service ends with the unreachable text after five seconds', async ({ page, url }) => {
  await withStandIn('translation', origin(url), async ({ url: server, standIn }) => {
    standIn.script({ endpoint: 'health' }, faults.silence());
    const start = Date.parse('2026-01-05T09:00:00Z');
    await page.clock.install({ time: start });
    await openSheet(page, url, { customApiUrl: server });
    // Stopped: an installed clock otherwise follows the machine's time, which a busy machine lets
    // run past the 5 s. It stops at a time ahead of however long the sheet took to open.
    await page.clock.pauseAt(start + scaledLimitMs(60_000));
    await check(page);
    assert.equal(await page.locator('.settings-check-status').textContent(), '正在連線測試節點…');
    assert.equal(await page.locator('text=檢查 AI 服務連線').isDisabled(), true);
    await page.clock.runFor(4_900);
    assert.equal(await page.locator('.settings-check-status').textContent(), '正在連線測試節點…');
    await page.clock.runFor(200);
    await waitInPage(page, () => document.querySelector('.settings-check-status')?.textContent === '無法連線至指定的 API 節點，請確認伺服器已啟動', undefined, 'still testing');
    assert.equal(await page.locator('text=檢查 AI 服務連線').isDisabled(), false);
  });
});

test('without a stored address the check asks the endpoint the program uses', async ({ page, url }) => {
  const asked = [];
  await page.route(`${config.translationServiceUrl}/**`, (route) => {
    asked.push(route.request().url());
    return route.fulfill({ status: 200, body: '{}', headers: { 'access-control-allow-origin': '*' } });
  });
  await openSheet(page, url);
  await check(page);
  await waitInPage(page, () => document.querySelector('.settings-check-status')?.textContent === '連線正常 · 服務已就緒', undefined, 'not healthy');
  assert.deepEqual(asked, [`${config.translationServiceUrl}/health`]);
});

const books = [
  { id: 1, title: 'Cell Biology', source: true, notes: 2 },
  { id: 2, title: '<img src=x onerror=alert(1)>', source: false, notes: 1 },
];

test('the data tab lists the books, exports the archive and imports it into a fresh context', async ({ page, browserContext, url }) => {
  await page.clock.setFixedTime(new Date('2026-03-04T23:30:00Z'));
  await openSheet(page, url);
  await page.evaluate((seed) => window.settingsPage.seedBooks(seed), books);
  await page.reload();
  await page.waitForSelector('.reader-settings-sheet');
  await page.click('text=資料與備份');
  await page.waitForSelector('.settings-backup-book');
  assert.deepEqual(await page.locator('.settings-backup-title').allTextContents(), ['<img src=x onerror=alert(1)>', 'Cell Biology']);
  assert.equal(await page.locator('img').count(), 0);
  assert.match(await page.locator('.settings-backup-book').nth(1).textContent(), /2 則筆記 · 0 張卡片 · 0 個術語 · 0 筆修訂 · 原始 PDF 已在本機/);
  assert.match(await page.locator('.settings-backup-book').nth(0).textContent(), / · 未找到原始 PDF，匯入時會略過/);
  assert.equal(await page.locator('.settings-backup-card').textContent(), '本機書籍紀錄2 本已選學習資料2 本 · 3 則筆記');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('text=匯出選取的學習資料（JSON）')]);
  assert.equal(download.suggestedFilename(), 'quillmere-learning-2026-03-04.json');
  const text = readFileSync(await download.path(), 'utf8');
  assert.equal(text, await page.evaluate(() => window.settingsPage.archive()));
  assert.equal(await status(page), '已啟動下載，請確認學習資料檔案已保存。PDF 與設定不會放入檔案。');

  const fresh = await browserContext.browser().newContext();
  try {
    const other = await fresh.newPage();
    await other.goto(url('/settings.html'));
    await other.evaluate(() => window.settingsPage.seedBooks([{ id: 1, title: 'Cell Biology', source: true, notes: 1 }]));
    await other.evaluate(() => window.settingsPage.open());
    await other.click('text=資料與備份');
    await other.setInputFiles('.settings-import-input', { name: 'backup.json', mimeType: 'application/json', buffer: Buffer.from(text) });
    await waitInPage(other, () => document.querySelector('[role="status"]')?.textContent.startsWith('已匯入'), undefined, 'not imported');
    assert.equal(
      await other.locator('[role="status"]').textContent(),
      '已匯入筆記 1 則、卡片 0 張、術語 0 個、修訂 0 筆。 略過 1 本書；找不到相同 PDF 或版本不一致的資料不會寫入。 另略過 1 則筆記、0 張卡片、0 個術語與 0 筆修訂（重複資料保留原內容）。',
    );
    assert.equal(await other.evaluate(() => window.settingsPage.notes()), 2);
  } finally {
    await fresh.close();
  }
});

test('import refusals: a file over 8 MiB unread, a hostile archive with its own message and nothing written', async ({ page, url }) => {
  await page.addInitScript(() => {
    window.textReads = 0;
    const text = Blob.prototype.text;
    Blob.prototype.text = function () {
      window.textReads += 1;
      return text.call(this);
    };
  });
  await openSheet(page, url);
  await page.evaluate((seed) => window.settingsPage.seedBooks(seed), books);
  await page.click('text=資料與備份');
  // The 9 MiB file is made in the page and handed to the input there, not sent through the automation channel.
  await page.evaluate(() => {
    const input = document.querySelector('.settings-import-input');
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(9 * 1024 * 1024).fill(0x20)], 'big.json', { type: 'application/json' }));
    input.files = transfer.files;
    input.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await waitInPage(page, () => document.querySelector('[role="status"]')?.textContent === '檔案太大，無法匯入。', undefined, 'not refused');
  assert.equal(await page.evaluate(() => window.textReads), 0);
  const hostile = JSON.stringify({
    kind: 'quillmere-learning-archive',
    version: 2,
    exportedAt: '2026-01-01T00:00:00.000Z',
    books: [{ document: { documentId: '__proto__', contentHash: 'x', title: '<b>x</b>', pageCount: -1 }, notes: [{ noteId: 'n' }], flashcards: [], glossary: [], userOverrides: [] }],
  });
  const expected = await page.evaluate((text) => window.settingsPage.refusal(text), hostile);
  assert.notEqual(expected, '');
  await page.setInputFiles('.settings-import-input', { name: 'hostile.json', mimeType: 'application/json', buffer: Buffer.from(hostile) });
  await waitInPage(page, (message) => document.querySelector('[role="status"]')?.textContent === message, expected, 'no refusal');
  assert.equal(await page.evaluate(() => window.settingsPage.notes()), 3);
  assert.equal(await page.locator('b').count(), 0);
});
