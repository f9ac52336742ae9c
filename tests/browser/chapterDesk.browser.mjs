import assert from 'node:assert/strict';
import { test, waitInPage } from './harness.mjs';
import { scaledLimitMs } from '../../tools/testTimeScale.ts';

const { faults } = await import('../../tools/stand-in/translationStandIn.ts');
const { deriveDocumentId } = await import('../../web/store/records/identifiers.ts');

const documentId = deriveDocumentId('chapter desk test book');

const section = (sectionId, title, pageStart, pageEnd, depth = 0, readingOrder) => ({
  sectionId,
  documentId,
  title,
  depth,
  pageStart,
  pageEnd,
  source: 'pdf-outline',
  ...(readingOrder === undefined ? {} : { readingOrder }),
});
const chapters = [section('c1', '1 Introduction', 0, 2), section('c2', '2 Acid Base Balance', 3, 5)];

async function openDesk(page, url, agent, { sections = chapters, pageIndex = 0, book, storageFull } = {}) {
  await page.goto(url(`/chapterDesk.html?agent=${encodeURIComponent(agent ?? '')}`));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.evaluate((setup) => window.desk.open(setup), { sections, pageIndex, book, storageFull });
  await page.locator('.chapter-desk').waitFor();
}

const events = (page) => page.evaluate(() => window.pageEvents.slice());

test('the desk starts with its card, waits for the first passage, streams passages and carries the read pages into the next chapter', async ({ page, url, translationStandIn }) => {
  const { standIn, url: agent } = await translationStandIn();
  await page.clock.install();
  await openDesk(page, url, agent);
  const card = page.locator('.chapter-desk-start');
  assert.equal(await card.locator('h2').textContent(), '前言');
  assert.match(await card.textContent(), /中文閱讀.*以中文閱讀這一章，需要時再對照原文。/u);

  // Both pages with text are held at their replies: no passage arrives until the test says so;
  // the first then stops after its first passage. The workers ask for both at once, so each hold
  // names its page, whichever request reaches the service first.
  const held = [standIn.hold({ endpoint: 'run', page: 0 }), standIn.hold({ endpoint: 'run', page: 1 })];
  const firstPassage = standIn.hold({ endpoint: 'run', page: 0, afterSections: 1 });
  // The wait is counted on the page's clock, stopped until the count is read, however long a busy
  // machine takes to ask for the pages.
  await page.clock.pauseAt(await page.evaluate(() => Date.now() + 1_000));
  await page.getByRole('button', { name: '開始讀這一章' }).click();
  await page.getByText('正在翻譯第一段').waitFor();
  await page.getByText('已等待 0 秒。譯文會逐段顯示，不必等整章完成。').waitFor();
  await Promise.all(held.map((hold) => hold.reached));
  await page.clock.fastForward(15_000);
  await page.getByText('翻譯回應比平常久').waitFor();
  assert.match(await page.locator('.chapter-desk-card').textContent(), /已等待 1[5-9] 秒/u);
  await page.clock.resume();

  held[0].release();
  await firstPassage.reached;
  await page.locator('.immersive-translation[data-page-index="0"]').waitFor();
  await page.getByLabel('第 1 頁整理中').waitFor();
  firstPassage.release();
  held[1].release();
  await waitInPage(page, () => !document.querySelector('[aria-label="第 1 頁整理中"]'), undefined, 'the first page kept streaming');
  await page.locator('.immersive-translation[data-page-index="1"]').waitFor();
  const end = page.locator('footer[aria-label="章末操作"]');
  await end.waitFor();
  assert.match(await end.textContent(), /本章結束/u);
  // The blank third page leaves the chapter readable.
  await page.locator('.chapter-rail-entry.active').getByText('可閱讀').waitFor();

  await page.getByRole('button', { name: '下一章：第 2 章' }).click();
  await page.locator('.immersive-translation[data-page-index="3"]').waitFor();
  const order = await page.evaluate(() =>
    [...document.querySelectorAll('.chapter-flow .immersive-translation, .chapter-flow .chapter-continues-heading')].map((element) =>
      element.classList.contains('chapter-continues-heading') ? `h:${element.textContent}` : element.getAttribute('data-page-index'),
    ),
  );
  const title = await page.locator('.chapter-desk-heading h1').textContent();
  assert.deepEqual(order.slice(0, 3), ['0', '1', `h:${title}`]);

  await page.locator('.chapter-desk-rail .chapter-rail-entry').first().click();
  await waitInPage(page, () => !document.querySelector('.chapter-continues-heading'), undefined, 'a rail choice keeps the carried pages');
  assert.ok((await events(page)).includes('open-chapter:0'));
}, { timeout: 40_000 });

test('a page the service keeps refusing gets its soft block and a retry', async ({ page, url, translationStandIn }) => {
  const { standIn, url: agent } = await translationStandIn();
  standIn.script({ endpoint: 'run', page: 4 }, faults.status(422, { error: 'invalid_request', message: 'refused' }));
  await openDesk(page, url, agent, { pageIndex: 3 });
  await page.getByRole('button', { name: '開始讀這一章' }).click();
  const block = page.locator('.chapter-flow-source[data-page-index="4"]');
  await block.waitFor();
  assert.match(await block.textContent(), /第 5 頁 · 原文/u);
  await page.getByRole('button', { name: '開啟第 5 頁原文' }).click();
  await page.locator('.chapter-desk-card').getByText('第 5 頁翻譯未完成').waitFor();
  // The other pages' requests may still be on their way: only the refused page's own tell the retry.
  const refusedPageRuns = () => standIn.requests.filter((entry) => entry.endpoint === 'run' && entry.body.scope.pageStart === 4).length;
  const runsBefore = refusedPageRuns();
  await page.getByRole('button', { name: '重試未完成頁面' }).click();
  const until = Date.now() + scaledLimitMs(15_000);
  while (refusedPageRuns() === runsBefore) {
    assert.ok(Date.now() < until, 'the retry did not ask again');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.ok((await events(page)).includes('source:4'));
}, { timeout: 30_000 });

test('a spent monthly allowance shows its notice without a retry', async ({ page, url, translationStandIn }) => {
  const { standIn, url: agent } = await translationStandIn({ monthlyPageAllowance: 1 });
  // The workers ask for the chapter's pages at once: the later two wait until the first page has
  // taken the one page left, whichever request reaches the service first.
  const later = [standIn.hold({ endpoint: 'run', page: 4 }), standIn.hold({ endpoint: 'run', page: 5 })];
  await openDesk(page, url, agent, { pageIndex: 3 });
  await page.getByRole('button', { name: '開始讀這一章' }).click();
  await page.locator('.immersive-translation[data-page-index="3"]').waitFor();
  for (const hold of later) hold.release();
  await page.locator('.chapter-flow-source[data-page-index="4"]').getByText('本月翻譯額度已用完').waitFor();
  await page.locator('.chapter-desk-card').getByText('第 5 頁翻譯未完成').waitFor();
  assert.equal(await page.getByRole('button', { name: '重試未完成頁面' }).count(), 0);
}, { timeout: 30_000 });

test('pages the full storage could not keep are told once for the chapter, with what to do and a retry', async ({ page, url, translationStandIn }) => {
  const { url: agent } = await translationStandIn();
  await openDesk(page, url, agent, { pageIndex: 3, storageFull: [4, 5] });
  await page.getByRole('button', { name: '開始讀這一章' }).click();
  await page.locator('.chapter-flow-source[data-page-index="5"]').getByText('裝置儲存空間已滿').waitFor();
  const notice = page.locator('.chapter-desk-storage');
  await notice.getByText('本章有 2 頁的譯文已取得').waitFor();
  assert.equal(await notice.count(), 1);
  assert.equal(await notice.getAttribute('role'), 'alert');
  assert.match(await notice.textContent(), /清出裝置空間/u);
  await notice.getByRole('button', { name: '重試保存' }).waitFor();
}, { timeout: 30_000 });

test('the rail numbers labelled chapters, marks unlabelled ones and finds chapters by their English titles', async ({ page, url }) => {
  const sections = [section('a', '1 Introduction', 0, 1), section('b', '3 Renal Physiology', 2, 3), section('r', 'References', 4, 5)];
  await openDesk(page, url, undefined, { sections, pageIndex: 2 });
  const rail = page.locator('.chapter-desk-rail');
  assert.deepEqual(await rail.locator('.chapter-rail-number').allTextContents(), ['01', '03', '—']);
  assert.match(await rail.locator('.chapter-rail-count').textContent(), /共 2 章/u);
  await rail.getByRole('searchbox', { name: '搜尋章節' }).fill('INTROD');
  assert.deepEqual(await rail.locator('.chapter-rail-entry strong').allTextContents(), ['前言']);
  await rail.getByRole('searchbox', { name: '搜尋章節' }).fill('(a+');
  await rail.getByText('找不到相符章節').waitFor();
});

test('a book without chapters counts pages and names the page it is on', async ({ page, url }) => {
  await openDesk(page, url, undefined, { sections: [], pageIndex: 4 });
  assert.equal(await page.locator('.chapter-desk-rail .chapter-rail-count').textContent(), '6 頁');
  assert.equal(await page.locator('.chapter-desk-heading h1').textContent(), '第 5 頁');
  await page.locator('.chapter-desk-rail').getByText('這本書沒有可用的章節目錄').waitFor();
});

test('an export without a chapter saves nothing; a chapter downloads its Markdown notes', async ({ page, url, translationStandIn }) => {
  const { url: agent } = await translationStandIn();
  await openDesk(page, url, agent, { sections: [], pageIndex: 0 });
  await page.getByRole('button', { name: '開始讀這一章' }).click();
  await page.locator('.immersive-translation[data-page-index="0"]').waitFor();
  let downloads = 0;
  page.on('download', () => (downloads += 1));
  await page.getByRole('button', { name: '匯出筆記' }).click();
  await page.getByRole('status').filter({ hasText: '本章尚未有譯文' }).waitFor();
  assert.equal(downloads, 0);

  await openDesk(page, url, agent);
  await page.getByRole('button', { name: '開始讀這一章' }).click();
  await page.locator('.immersive-translation[data-page-index="0"]').waitFor();
  const [download] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: '匯出筆記' }).click()]);
  assert.equal(download.suggestedFilename(), '前言_精讀筆記.md');
  const text = await (await download.createReadStream()).toArray();
  assert.match(Buffer.concat(text).toString('utf8'), /^# 前言/u);
  await page.getByRole('status').filter({ hasText: '已匯出筆記' }).waitFor();
}, { timeout: 30_000 });

test('an export cancelled in the desktop save panel says so', async ({ page, url, translationStandIn }) => {
  const { url: agent } = await translationStandIn();
  await page.addInitScript(() => {
    window.nativeShellBridge = { invoke: async () => ({ saved: false }) };
  });
  await openDesk(page, url, agent);
  await page.getByRole('button', { name: '開始讀這一章' }).click();
  await page.locator('.immersive-translation[data-page-index="0"]').waitFor();
  await page.getByRole('button', { name: '匯出筆記' }).click();
  await page.getByRole('status').filter({ hasText: '已取消匯出' }).waitFor();
}, { timeout: 30_000 });

test('review options run on the next frame; the quiz sheet shows loading, failure and no questions', async ({ page, url, translationStandIn }) => {
  const { url: agent } = await translationStandIn();
  await openDesk(page, url, agent);
  await page.getByRole('button', { name: '開始讀這一章' }).click();
  await page.locator('.immersive-translation[data-page-index="0"]').waitFor();

  await page.evaluate(() => window.desk.set({ reviewRequest: 1 }));
  const review = page.getByRole('dialog', { name: '複習本章' });
  await review.getByRole('group', { name: '本章複習方式' }).waitFor();
  assert.match(await review.textContent(), /點選後準備本章的 AI 記憶卡.*用幾題小測驗檢查理解.*查看筆記與摘錄/u);
  const sameFrame = await page.evaluate(() => {
    const button = [...document.querySelectorAll('.chapter-desk-review button')].find((b) => b.textContent?.includes('本章筆記'));
    button.click();
    return window.pageEvents.includes('study-notes');
  });
  assert.equal(sameFrame, false);
  await waitInPage(page, () => window.pageEvents.includes('study-notes'), undefined, 'the notes option did not run');

  await page.getByRole('button', { name: '觀念測驗' }).click();
  const quiz = page.getByRole('dialog', { name: '本章測驗' });
  await quiz.getByText('目前沒有可用的測驗題目。').waitFor();
  await quiz.getByRole('button', { name: '重新產生測驗' }).waitFor();
  await page.evaluate(() => window.desk.set({ studyLoading: true }));
  await quiz.getByText('正在根據本章內容準備測驗…').waitFor();
  assert.equal(await quiz.getByRole('button', { name: '重新產生測驗' }).count(), 0);
  await page.evaluate(() => window.desk.set({ studyLoading: false, studyError: 'failed' }));
  await quiz.getByRole('alert').filter({ hasText: '測驗準備失敗，請重試。' }).waitFor();
  await quiz.getByRole('button', { name: '重新產生測驗' }).click();
  assert.ok((await events(page)).includes('retry-study'));

  const question = (n) => ({ question: `問題 ${n}`, options: ['甲', '乙', '丙', '丁'], correctOptionIndex: 0, explanation: '說明', sectionIndex: 0 });
  await page.evaluate((quiz) => window.desk.set({ studyError: undefined, study: { keyPoints: ['重點一', '重點二', '重點三'], quiz } }), [0, 1, 2, 3].map(question));
  await page.getByText('問題 0').waitFor();
  assert.equal(await page.getByRole('dialog', { name: '本章測驗' }).count(), 0);
  assert.match(await page.getByRole('region', { name: '本章重點' }).textContent(), /重點一/u);
}, { timeout: 30_000 });

test('a long rail draws a page of rows and more as it is scrolled to its end', async ({ page, url }) => {
  const sections = Array.from({ length: 100 }, (_, n) => section(`s${n}`, `${n + 1} Topic ${n + 1}`, n % 6, n % 6));
  await openDesk(page, url, undefined, { sections, pageIndex: 0 });
  const rows = page.locator('.chapter-desk-rail .chapter-rail-entry');
  assert.equal(await rows.count(), 16);
  await page.locator('.chapter-desk-rail .chapter-rail-more').scrollIntoViewIfNeeded();
  await waitInPage(page, () => document.querySelectorAll('.chapter-desk-rail .chapter-rail-entry').length === 32, undefined, 'the rail did not grow');
  await page.locator('.chapter-desk-rail').getByRole('searchbox', { name: '搜尋章節' }).fill('Topic 9');
  assert.equal(await rows.count(), 11);
});

test('a rail taller than a page of rows keeps growing until the end of its list is out of view', async ({ page, url }) => {
  const sections = Array.from({ length: 100 }, (_, n) => section(`s${n}`, `${n + 1} Topic ${n + 1}`, n % 6, n % 6));
  await openDesk(page, url, undefined, { sections, pageIndex: 0 });
  // Two pages of rows do not fill this view: the rail has to grow twice with its end in view.
  await page.setViewportSize({ width: 1280, height: 3200 });
  await waitInPage(
    page,
    () => document.querySelector('.chapter-desk-rail .chapter-rail-more')?.getBoundingClientRect().top > innerHeight,
    undefined,
    'the rail did not fill its view',
  );
  const rows = await page.locator('.chapter-desk-rail .chapter-rail-entry').count();
  assert.ok(rows > 32, `${rows} rows`);
});

test('a search typed in a grown rail writes only the rows it shows, not the grown ones it drops', async ({ page, url }) => {
  const sections = Array.from({ length: 100 }, (_, n) => section(`s${n}`, `${n + 1} ${n % 2 === 0 ? 'Renal' : 'Cardiac'} topic ${n + 1}`, n % 6, n % 6));
  await openDesk(page, url, undefined, { sections, pageIndex: 0 });
  const rail = page.locator('.chapter-desk-rail');
  await rail.locator('.chapter-rail-more').scrollIntoViewIfNeeded();
  await waitInPage(page, () => document.querySelectorAll('.chapter-desk-rail .chapter-rail-entry').length === 32, undefined, 'the rail did not grow');
  await page.evaluate(() => {
    window.railWrites = [];
    new MutationObserver((records) => window.railWrites.push(...records)).observe(document.querySelector('.chapter-desk-rail .chapter-rail-list'), {
      subtree: true,
      childList: true,
      characterData: true,
    });
  });
  // Every row of the grown rail lists another chapter under this search.
  await rail.getByRole('searchbox', { name: '搜尋章節' }).fill('renal');
  await rail.getByRole('button', { name: /Renal topic 3(?!\d)/u }).waitFor();
  const dropped = await page.evaluate(() => window.railWrites.filter((record) => !record.target.isConnected).length);
  assert.equal(dropped, 0, 'rows the search dropped were written first');
});

test('the chapter flow of a two-page essay reads one passage per paragraph, the one over the page break whole', async ({ page, url, translationStandIn }) => {
  const { url: agent } = await translationStandIn();
  await openDesk(page, url, agent, { sections: [section('e1', 'On Trespass', 0, 1)], book: 'essay' });
  await page.getByRole('button', { name: '開始讀這一章' }).click();
  await page.locator('.immersive-translation[data-page-index="1"]').waitFor();
  await waitInPage(
    page,
    () => document.querySelectorAll('.chapter-flow .immersive-translation').length === 2 && !document.querySelector('[aria-label$="整理中"]'),
    undefined,
    'the essay\'s pages did not finish',
  );
  const passages = await page.evaluate(() => [...document.querySelectorAll('.chapter-flow .immersive-passage')].map((passage) => passage.textContent));
  const paragraphs = await page.evaluate(() => window.desk.essayParagraphs);
  assert.equal(passages.length, paragraphs.length, passages.join('\n'));
  for (const paragraph of paragraphs) {
    assert.equal(passages.filter((passage) => passage.includes(paragraph)).length, 1, `one passage reads: ${paragraph}`);
  }
  assert.ok(!passages.some((passage) => /〔zh-TW〕lowed\b/u.test(passage)), 'no passage starts mid-word');
}, { timeout: 40_000 });

test('a chapter that begins mid-page reads from its heading; the chapter before ends there with the rest of that page', async ({ page, url, translationStandIn }) => {
  const { url: agent } = await translationStandIn();
  // The paper's sections as its headings give them: "2. Methods" and "3. Results" stand second on their pages.
  const sections = [
    section('s1', '1. Introduction', 0, 1),
    section('s2', '2. Methods', 1, 2, 0, 1),
    section('s3', '3. Results', 2, 2, 0, 1),
  ];
  const flowOf = async (pageIndex, pages) => {
    await openDesk(page, url, agent, { sections, pageIndex, book: 'paper' });
    await page.getByRole('button', { name: '開始讀這一章' }).click();
    await waitInPage(
      page,
      (count) => document.querySelectorAll('.chapter-flow .immersive-translation').length === count && !document.querySelector('[aria-label$="整理中"], [aria-label$="處理中"]'),
      pages,
      'the chapter\'s pages did not finish',
    );
    return page.evaluate(() => document.querySelector('.chapter-flow').textContent);
  };
  const methods = await flowOf(1, 2);
  assert.ok(methods.includes('Blood pressure is the force') && methods.includes('The methods were the same for every patient'), methods);
  assert.ok(!methods.includes('Most of what follows') && !methods.includes('Every patient in the study finished'), methods);
  const introduction = await flowOf(0, 2);
  assert.ok(introduction.includes('When the valves close') && introduction.includes('Most of what follows'), introduction);
  assert.ok(!introduction.includes('Blood pressure is the force'), introduction);
}, { timeout: 60_000 });
