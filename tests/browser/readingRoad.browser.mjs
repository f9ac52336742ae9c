// The reading road in the real application shell, on the built-in sample book: the review from
// page mode, menus on the Escape stack, the chrome hiding, the contents titles, the learning units,
// the chapter search, the brand mark, the readable marks and the export's outcome.
import assert from 'node:assert/strict';
import { scaledLimitMs } from '../../tools/testTimeScale.ts';
import { afterPageTime, stopPageClock, test, waitInPage } from './harness.mjs';
import { servicesThroughStandIns, signIn } from './standIns.mjs';

const serviceHosts = /^https:\/\/(?:agent|auth)\.quillmere\.app\//u;

/**
 * The shell of the browser pages is built for the hosted services: their addresses are answered
 * here, the translation service's by a stand-in on loopback, so nothing leaves the machine.
 */
async function serviceThroughStandIn(browserContext, translationStandIn) {
  const { standIn, url } = await translationStandIn();
  await browserContext.route(serviceHosts, async (route) => {
    const address = new URL(route.request().url());
    if (!address.hostname.startsWith('agent.')) return route.abort();
    return route.fulfill({ response: await route.fetch({ url: `${url}${address.pathname}${address.search}` }) });
  });
  return standIn;
}

/** The home screen's sample card opens the sample as a new import: its structure panel lists its chapters. */
async function openSample(page, url) {
  await page.goto(url('/reader.html'));
  await page.waitForSelector('main.app-shell');
  await page.click('.landing-sample-card');
  await page.waitForSelector('.book-structure-chapters li');
}

/** "開始閱讀第一章": the chapter's built-in pages (its opener and section 1.1) are read in the chapter flow. */
async function readFirstChapter(page) {
  await page.getByRole('button', { name: '開始閱讀第一章' }).click();
  await page.waitForSelector('.chapter-flow article.immersive-translation[data-page-index="0"]');
}

/** Opening the sample reads its outline and maps its 31 pages: on a busy machine that takes a while. */
const slow = 60_000;

const texts = (page, selector) => page.locator(selector).allTextContents();

test('reading road: the sample\'s contents come built in: Chinese titles in the structure panel and the rail, and no service request', async ({ page, url, browserContext, translationStandIn }) => {
  const standIn = await serviceThroughStandIn(browserContext, translationStandIn);
  await openSample(page, url);
  await waitInPage(page, () => document.querySelector('.book-structure-chapters strong')?.textContent === '心理學導論', undefined, 'the panel kept the English titles');
  // One chapter: its sections 1.1 to 1.4 and its end matter lie under it.
  assert.deepEqual(await texts(page, '.book-structure-chapters strong'), ['心理學導論']);
  assert.deepEqual(await texts(page, '.book-structure-number'), ['01']);
  assert.deepEqual(standIn.requests, [], 'the contents asked the service');
  await readFirstChapter(page);
  const rail = page.locator('.chapter-desk-rail');
  assert.deepEqual(await rail.locator('.chapter-rail-number').allTextContents(), ['01']);
  assert.deepEqual(await rail.locator('.chapter-rail-titles strong').allTextContents(), ['心理學導論']);
  assert.equal(await rail.locator('.chapter-rail-size').first().textContent(), '第 1 頁起 · 共 31 頁');
  assert.deepEqual((await rail.locator('.chapter-rail-subsections button').allTextContents()).slice(0, 3), ['1.1 什麼是心理學？', '為什麼要學習心理學？', '心理學的歷史']);
  assert.equal(await page.locator('.chapter-desk-kicker').textContent(), '第 1 章');
  await page.waitForSelector('.chapter-flow article.immersive-translation[data-page-index="2"]');
  const flowHeadings = await texts(page, '.chapter-flow .immersive-passage h2, .chapter-flow .immersive-passage h3');
  assert.ok(!flowHeadings.includes('本章大綱'), `an empty heading shows: ${flowHeadings.join(' / ')}`);
  assert.deepEqual(
    standIn.requests.filter((request) => request.endpoint === 'outline'),
    [],
    'reading the sample asked for its contents titles',
  );
}, { timeout: slow });

test('reading road: the review asked for from page mode opens the review sheet in chapter reading', async ({ page, url }) => {
  await openSample(page, url);
  await readFirstChapter(page);
  await page.getByRole('button', { name: '逐頁閱讀' }).click();
  await page.waitForSelector('.reader-workspace');
  await page.locator('.top-bar-actions').getByRole('button', { name: '閱讀工具' }).click();
  await page.getByRole('button', { name: /記憶卡與測驗/u }).click();
  await page.waitForSelector('.chapter-desk');
  await page.getByRole('dialog', { name: '複習本章' }).waitFor();
}, { timeout: slow });

test('reading road: page mode before the chapter was started offers to start it, and then shows the page in Chinese', async ({ page, url }) => {
  await openSample(page, url);
  await page.getByRole('button', { name: '逐頁閱讀' }).click();
  const status = page.locator('.reader-source-status');
  await status.getByText('以中文閱讀這一章，需要時再對照原文。').waitFor();
  await status.getByRole('button', { name: '開始讀這一章' }).click();
  await waitInPage(page, () => /[\u4e00-\u9fff]{8}/u.test([...document.querySelectorAll('[data-reading-text]')].map((e) => e.textContent).join('')), undefined, 'the page stayed in English');
  await status.waitFor({ state: 'detached' });
}, { timeout: slow });

test('reading road: Escape closes the page-mode overflow menu', async ({ page, url }) => {
  await openSample(page, url);
  await page.getByRole('button', { name: '逐頁閱讀' }).click();
  await page.getByRole('button', { name: '更多' }).click();
  await page.waitForSelector('.reader-overflow-menu');
  await page.keyboard.press('Escape');
  await page.waitForSelector('.reader-overflow-menu', { state: 'detached' });
  assert.equal(await page.getByRole('button', { name: '更多' }).getAttribute('aria-expanded'), 'false');
}, { timeout: slow });

test("reading road: Escape with the assistant's scope menu open closes the menu only", async ({ page, url }) => {
  await openSample(page, url);
  await page.getByRole('button', { name: '逐頁閱讀' }).click();
  await page.getByRole('button', { name: '更多' }).click();
  await page.getByRole('button', { name: '導讀', exact: true }).click();
  await page.locator('.assistant-scope-button').click();
  await page.getByRole('menu', { name: '選擇閱讀範圍' }).waitFor();
  await page.keyboard.press('Escape');
  // With reduced motion a sheet closes at once, in the same render as the menu: once the menu is
  // gone, the assistant's fate is settled.
  await page.getByRole('menu', { name: '選擇閱讀範圍' }).waitFor({ state: 'detached' });
  assert.equal(await page.locator('.assistant-panel').count(), 1, 'the assistant closed with the menu');
  await page.keyboard.press('Escape');
  await page.locator('.assistant-panel').waitFor({ state: 'detached' });
}, { reducedMotion: 'reduce', timeout: slow });

test('reading road: the shell header hides with the reading chrome in the chapter flow, and is inert while hidden', async ({ page, url }) => {
  await openSample(page, url);
  await readFirstChapter(page);
  await page.waitForSelector('.chapter-flow article.immersive-translation[data-page-index="2"]');
  // Whether the header was ever hidden and inert with the chrome while the reader scrolled on.
  await page.evaluate(() => {
    window.headerHidden = false;
    new MutationObserver(() => {
      if (document.documentElement.hasAttribute('data-flow-hidden') && document.querySelector('header.top-bar').inert) window.headerHidden = true;
    }).observe(document.documentElement, { attributes: true, subtree: true, attributeFilter: ['data-flow-hidden', 'inert'] });
  });
  await page.mouse.move(640, 500);
  // The hiding rule counts the page's time (a steady scroll for 400 ms; a 420 ms rest shows the
  // chrome again): the page's clock moves 60 ms between wheel turns, however busy the machine is.
  await page.clock.install();
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1_000));
  for (let step = 0; step < 24 && !(await page.evaluate(() => window.headerHidden)); step += 1) {
    await page.mouse.wheel(0, 40);
    await page.clock.runFor(60);
  }
  assert.equal(await page.evaluate(() => window.headerHidden), true, 'the header did not hide with the chrome');
  // The rest is counted from the last scroll event, and on a busy machine the last wheel turn's
  // scroll can reach the page after the clock moved on: the clock moves on until the rest is seen.
  const headerInert = () => page.evaluate(() => document.querySelector('header.top-bar').inert);
  for (const until = Date.now() + scaledLimitMs(15_000); (await headerInert()) && Date.now() < until; ) {
    await afterPageTime(page, 100);
  }
  assert.equal(await headerInert(), false, 'the header did not come back on rest');
  // Back in view, the header covers neither the rail's own header nor the reading progress bar,
  // which stick below it while the chapter is scrolled.
  const bottom = (selector) => page.evaluate((selector) => document.querySelector(selector).getBoundingClientRect().bottom, selector);
  const top = (selector) => page.evaluate((selector) => document.querySelector(selector).getBoundingClientRect().top, selector);
  const headerBottom = await bottom('header.top-bar');
  assert.ok(await top('.chapter-rail-header') >= headerBottom, 'the rail\'s header is under the shell header');
  assert.ok(await top('.chapter-desk-progress') >= headerBottom, 'the reading progress is under the shell header');
}, { viewport: { width: 1280, height: 600 }, timeout: slow });

test('reading road: the learning units of the pages read are stored as expanded', async ({ page, url }) => {
  await openSample(page, url);
  await readFirstChapter(page);
  const statuses = () =>
    page.evaluate(async () => {
      for (const { name } of await indexedDB.databases()) {
        if (!name?.startsWith('reader-store')) continue;
        const db = await new Promise((resolve, reject) => {
          const request = indexedDB.open(name);
          request.onsuccess = () => resolve(request.result);
          request.onerror = () => reject(request.error);
        });
        const records = db.objectStoreNames.contains('units')
          ? await new Promise((resolve) => {
              const request = db.transaction('units').objectStore('units').getAll();
              request.onsuccess = () => resolve(request.result);
            })
          : [];
        db.close();
        if (records.length > 0) return records.flatMap((record) => record.units.map((unit) => unit.status));
      }
      return [];
    });
  let stored = [];
  // Polled until the units record shows the pages read, within the scaled hang guard.
  for (const until = Date.now() + scaledLimitMs(15_000); !stored.includes('in-progress') && Date.now() < until; ) {
    stored = await statuses();
    if (!stored.includes('in-progress')) await page.waitForTimeout(100);
  }
  // The chapter's first pages are read; the units of its later pages, not translated for a reader
  // who has not signed in, wait.
  assert.ok(stored.includes('in-progress') && stored.every((status) => status === 'in-progress' || status === 'not-started'), `stored statuses: ${stored.join(', ')}`);
}, { timeout: slow });

test('reading road: the chapter search text stays through page mode', async ({ page, url }) => {
  await openSample(page, url);
  await readFirstChapter(page);
  await page.locator('.chapter-desk-rail').getByRole('searchbox', { name: '搜尋章節' }).fill('導論');
  await page.getByRole('button', { name: '逐頁閱讀' }).click();
  await page.waitForSelector('.reader-workspace');
  await page.getByRole('button', { name: '章節閱讀' }).click();
  const search = page.locator('.chapter-desk-rail').getByRole('searchbox', { name: '搜尋章節' });
  assert.equal(await search.inputValue(), '導論');
  assert.deepEqual(await page.locator('.chapter-desk-rail .chapter-rail-titles strong').allTextContents(), ['心理學導論']);
}, { timeout: slow });

test('reading road: the brand mark is the application icon, hidden from assistive technology', async ({ page, url }) => {
  await page.goto(url('/reader.html'));
  const mark = page.locator('.brand-link img.companion-avatar-brand');
  await mark.waitFor();
  await waitInPage(page, () => document.querySelector('.brand-link img')?.naturalWidth > 0, undefined, 'the icon did not load');
  assert.equal(await mark.getAttribute('aria-hidden'), 'true');
  assert.equal(await mark.getAttribute('width'), '22');
  assert.equal(await page.locator('.brand-link').textContent(), 'Quillmere · 覽帆');
}, { timeout: slow });

test('reading road: the export tells its outcome at the foot of the window, and a saved note is confirmed', async ({ page, url }) => {
  await openSample(page, url);
  await readFirstChapter(page);
  // The outcome stays 2.5 s of the page's clock.
  await stopPageClock(page);
  const download = page.waitForEvent('download');
  await page.getByRole('button', { name: '匯出筆記' }).click();
  assert.equal((await download).suggestedFilename(), '心理學導論_精讀筆記.md');
  const toast = page.locator('.status-toast[role="status"]');
  assert.equal(await toast.textContent(), '已匯出筆記');
  const box = await toast.boundingBox();
  const viewport = page.viewportSize();
  assert.ok(box && box.y + box.height <= viewport.height && box.y > viewport.height / 2, 'the outcome is not at the foot of the window');
  await afterPageTime(page, 2_499);
  assert.equal(await toast.count(), 1, 'the outcome went before 2.5 s');
  await page.clock.runFor(1);
  await toast.waitFor({ state: 'detached' });
  await page.clock.resume();

  // A note on a passage of the chapter, saved from the study capture, is confirmed the same way.
  await page.locator('.chapter-flow .immersive-passage').filter({ hasText: '克萊夫' }).click();
  await page.getByRole('group', { name: '段落操作' }).getByRole('button', { name: /寫筆記/u }).click();
  await page.getByRole('textbox', { name: '我的筆記' }).fill('記憶與學習的兩個例子。');
  await page.getByRole('button', { name: '儲存筆記' }).click();
  await page.locator('.status-toast[role="status"]').filter({ hasText: '筆記已保存，原文定位也已保留。' }).waitFor();
}, { timeout: slow });

test('reading road: "開始閱讀第一章" reads the sample\'s chapter on through its sections 1.1 to 1.4, with no chapter end before its last page', async ({ page, url, browserContext, translationStandIn }) => {
  const services = await servicesThroughStandIns(browserContext, translationStandIn, new URL(url('/')).origin);
  try {
    await signIn(page, url);
    await page.click('.landing-sample-card');
    await page.waitForSelector('.book-structure-chapters li');
    await readFirstChapter(page);
    // Section 1.2 begins on page 3, the first page that is not built in: the service translates it
    // into the same chapter flow.
    await page.waitForSelector('.chapter-flow article.immersive-translation[data-page-index="3"]');
    assert.equal(await page.locator('.chapter-desk-kicker').textContent(), '第 1 章');
    // The chapter end stands only after the chapter's last page: while the later sections are
    // still being read, the flow offers no end and no next entry.
    const shown = await page.evaluate(() => ({
      end: document.querySelector('footer[aria-label="章末操作"]') !== null,
      lastPageRead: document.querySelector('.chapter-flow article.immersive-translation[data-page-index="30"]') !== null,
    }));
    assert.ok(!shown.end || shown.lastPageRead, 'the chapter ends before its last page');
    assert.equal(await page.getByRole('button', { name: /^下一[章節]：/u }).count(), 0, 'a next entry is offered inside the chapter');
  } finally {
    await services.close();
  }
}, { timeout: 90_000 });
