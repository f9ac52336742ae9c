import assert from 'node:assert/strict';
import { test, waitForPageAnswer, waitInPage } from './harness.mjs';

const block = (n) => `2b1b2c3d-4e5f-4a6b-8c7d-${n.toString(16).padStart(12, '0')}`;
const events = (page) => page.evaluate(() => window.pageEvents);
const activeSections = (page) => page.evaluate(() => [...document.querySelectorAll('.synced-section.is-active')].map((element) => element.dataset.blockIds));

async function openView(page, url, query) {
  await page.goto(url(`/learning.html?${query}`));
}

test('hover and focus make a synced section\'s first evidence block active, without scrolling', async ({ page, url }) => {
  await openView(page, url, 'view=answer');
  await page.waitForSelector('.synced-section');
  const sections = page.locator('.synced-section');
  assert.equal(await sections.nth(0).getAttribute('data-block-ids'), `${block(1)} ${block(2)}`);
  await sections.nth(0).hover({ position: { x: 10, y: 10 } });
  assert.deepEqual(await activeSections(page), [`${block(1)} ${block(2)}`]);
  await sections.nth(1).evaluate((element) => element.focus({ preventScroll: true }));
  assert.deepEqual(await activeSections(page), [block(3)]);
  assert.deepEqual(await events(page), [`active:${block(1)}:notes`, `active:${block(3)}:notes`]);
  assert.equal(await page.evaluate(() => document.getElementById('answer-scroll').scrollTop), 0);
});

test('a section scrolls into view only when the reader set the active block', async ({ page, url }) => {
  await openView(page, url, 'view=answer');
  await page.waitForSelector('.synced-section');
  await page.evaluate((id) => window.learningPage.setReaderBlock(id), block(3));
  await waitInPage(page, () => document.getElementById('answer-scroll').scrollTop > 0, undefined, 'the active section did not scroll into view');
  await page.evaluate(() => (document.getElementById('answer-scroll').scrollTop = 0));
  await page.locator('.synced-section').nth(1).evaluate((element) => element.dispatchEvent(new FocusEvent('focusin', { bubbles: true })));
  await waitInPage(page, () => document.querySelectorAll('.synced-section')[1].dataset.active === 'true', undefined, 'the focused section is not active');
  // A scroll into view would start in the effect of that render and move on every frame after it.
  await page.evaluate(() => new Promise((resolve) => {
    let frames = 5;
    const next = () => (--frames === 0 ? resolve() : requestAnimationFrame(next));
    requestAnimationFrame(next);
  }));
  assert.equal(await page.evaluate(() => document.getElementById('answer-scroll').scrollTop), 0);
});

test('an evidence jump does not activate its section; a section without evidence keeps its caution', async ({ page, url }) => {
  await openView(page, url, 'view=answer');
  await page.click('text=查看原文');
  assert.equal(await page.locator('.evidence-toggle').textContent(), '收起原文');
  await page.click(`text=返回原文第 6 頁`);
  assert.deepEqual(await events(page), [`jump:${block(3)}`]);
  assert.deepEqual(await activeSections(page), []);
  const third = page.locator('.synced-section').nth(2);
  assert.equal(await third.locator('.response-caution').textContent(), '這段未提供原文依據，請勿視為書中結論。');
  assert.equal(await third.locator('.evidence-list').count(), 0);
  assert.equal(await page.locator('.response-label').textContent(), 'AI 整理 · 請核對原文');
  assert.equal(await page.evaluate(() => window.injected), undefined);
  assert.equal(await page.locator('.response-summary img').count(), 0);
});

test('a source-only answer never shows the AI label', async ({ page, url }) => {
  await openView(page, url, 'view=source-only');
  await page.waitForSelector('.is-source-only');
  const text = await page.locator('#root').textContent();
  assert.equal(text.includes('AI 整理 · 請核對原文'), false);
  assert.equal(await page.locator('summary', { hasText: '查看原文依據' }).count(), 3);
});

test('a concept-map node jumps to its first known block; labels stay text', async ({ page, url }) => {
  await openView(page, url, 'view=map');
  await page.waitForSelector('.concept-map-node');
  assert.equal(await page.locator('#concept-arrow').getAttribute('orient'), 'auto-start-reverse');
  assert.equal(await page.locator('.concept-map-node').nth(0).locator('.concept-map-node-label').textContent(), '<i>腎元</i>');
  assert.equal(await page.locator('.concept-map-edge-label').textContent(), '<b>包含</b>');
  assert.equal(await page.locator('.concept-map-node-pages').nth(1).textContent(), '第 4、6 頁');
  await page.locator('.concept-map-node').nth(0).click();
  await page.locator('.concept-map-node').nth(2).click();
  assert.deepEqual(await events(page), [`jump:${block(2)}:4:Block 2`]);
  assert.equal(await page.locator('.concept-map-edge').first().getAttribute('d'), 'M 176 88 C 224 88, 192 38, 240 38');
});

test('a forty-node map fits its sheet: no sideways scroll, every box inside the drawing, no edge label on a box, every label at least 12 px', async ({ page, url }) => {
  await openView(page, url, 'view=long-map');
  await page.waitForSelector('.concept-map-node');
  const seen = await page.evaluate(() => {
    const frame = document.querySelector('.concept-map-frame');
    const sizer = frame.querySelector('.concept-map-sizer').getBoundingClientRect();
    const boxes = [...frame.querySelectorAll('.concept-map-node')].map((node) => node.getBoundingClientRect());
    const outside = boxes.filter((box) => box.left < sizer.left - 0.5 || box.right > sizer.right + 0.5 || box.top < sizer.top - 0.5 || box.bottom > sizer.bottom + 0.5);
    const labels = [...frame.querySelectorAll('.concept-map-node-label, .concept-map-node-pages, .concept-map-edge-label')];
    // The size a reader sees: the computed size times the drawing's scale.
    const scale = sizer.width / frame.querySelector('.concept-map-canvas').offsetWidth;
    const smallest = Math.min(...labels.map((label) => parseFloat(getComputedStyle(label).fontSize) * scale));
    // As drawn: a box's text fits the height the layout gave it, so no edge label lands on a box.
    const edgeLabels = [...frame.querySelectorAll('.concept-map-edge-label')].map((label) => label.getBoundingClientRect());
    const covered = edgeLabels.filter((label) => boxes.some((box) => label.left < box.right && box.left < label.right && label.top < box.bottom && box.top < label.bottom));
    const overfull = [...frame.querySelectorAll('.concept-map-node')].filter((node) => node.scrollHeight > node.clientHeight);
    return {
      covered: covered.length,
      overfull: overfull.length,
      nodes: boxes.length,
      outside: outside.length,
      sideways: frame.scrollWidth - frame.clientWidth,
      reachable: frame.scrollHeight >= sizer.height - 0.5,
      smallest,
      zoom: document.querySelector('.concept-map-zoom-level').textContent,
    };
  });
  assert.equal(seen.nodes, 40);
  assert.equal(seen.outside, 0);
  assert.equal(seen.covered, 0);
  assert.equal(seen.overfull, 0);
  assert.equal(seen.sideways, 0);
  assert.equal(seen.reachable, true);
  assert.ok(seen.smallest >= 12, `smallest label ${seen.smallest} px`);
  assert.equal(seen.zoom, '100%');
}, { viewport: { width: 960, height: 640 } });

const field = (page) => page.locator('.capture-field textarea').first();
const status = (page) => page.locator('.capture-status').textContent();

async function openCapture(page, url, query = '') {
  await page.goto(url(`/learning.html?view=capture${query}`));
  await page.waitForSelector('.capture-field textarea:not([disabled])');
}

test('three typed characters write three drafts in order; reopening restores the text, card mode starts empty', async ({ page, url }) => {
  await openCapture(page, url);
  await field(page).pressSequentially('腎元過', { delay: 30 });
  await waitInPage(page, () => document.querySelector('.capture-status')?.textContent === '草稿已保存', undefined, 'the draft was not saved');
  assert.deepEqual(await page.evaluate(() => window.learningPage.writes), ['腎', '腎元', '腎元過']);
  await page.click('[aria-label="關閉把這段留下來"]');
  await waitInPage(page, () => window.pageEvents.includes('close'), undefined, 'the sheet did not close');
  await page.evaluate(() => window.learningPage.reopen('note'));
  await page.waitForSelector('.capture-field textarea:not([disabled])');
  await waitInPage(page, () => document.querySelector('.capture-field textarea').value === '腎元過', undefined, 'the draft was not restored');
  assert.equal(await status(page), '草稿已保存');
  await page.click('text=做記憶卡');
  await waitInPage(page, () => document.querySelectorAll('.capture-field textarea').length === 2, undefined, 'card mode did not open');
  assert.deepEqual(await page.locator('.capture-field textarea').evaluateAll((fields) => fields.map((element) => element.value)), ['', '']);
});

test('a non-uuid block id finds the draft through the anchor\'s one block id', async ({ page, url }) => {
  await openCapture(page, url);
  await field(page).fill('同一段');
  await waitInPage(page, () => document.querySelector('.capture-status')?.textContent === '草稿已保存', undefined, 'the draft was not saved');
  await openCapture(page, url, '&nonUuidBlock');
  await waitInPage(page, () => document.querySelector('.capture-field textarea').value === '同一段', undefined, 'the draft was not found');
});

test('typing during a held save keeps the sheet open with the new text as a draft', async ({ page, url }) => {
  await openCapture(page, url, '&hold');
  await field(page).fill('第一版');
  await page.click('.capture-submit');
  await waitInPage(page, () => window.learningPage.saves.length === 1, undefined, 'the save did not start');
  assert.equal(await page.locator('.capture-submit').textContent(), '儲存中…');
  await field(page).fill('第一版，再補充');
  await page.evaluate(() => window.learningPage.releaseSave());
  await waitInPage(page, () => document.querySelector('.capture-submit')?.textContent === '儲存筆記', undefined, 'the save did not end');
  await waitForPageAnswer(page, async () => (await window.learningPage.drafts()).map((draft) => draft.body).join() === '第一版，再補充', undefined, 'the new text is not the draft');
  assert.equal((await events(page)).includes('close'), false);
});

test('closing right after a save writes nothing, and pagehide flushes', async ({ page, url }) => {
  await openCapture(page, url);
  await field(page).fill('存起來');
  await page.click('.capture-submit');
  await waitInPage(page, () => window.pageEvents.includes('close'), undefined, 'the sheet did not close after the save');
  const writes = await page.evaluate(() => window.learningPage.writes.length);
  assert.deepEqual(await page.evaluate(() => window.learningPage.drafts()), []);
  await page.evaluate(() => window.learningPage.reopen('note'));
  await page.waitForSelector('.capture-field textarea:not([disabled])');
  await field(page).fill('頁面要關了');
  await waitInPage(page, () => document.querySelector('.capture-status')?.textContent === '草稿已保存', undefined, 'the draft was not saved');
  // Nothing the closed sheet held was written since it closed: only the new draft.
  assert.deepEqual(
    [...new Set(await page.evaluate((count) => window.learningPage.writes.slice(count), writes))],
    ['頁面要關了'],
  );
  const before = await page.evaluate(() => window.learningPage.writes.length);
  await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')));
  await waitInPage(page, (count) => window.learningPage.writes.length === count + 1, before, 'pagehide did not flush');
});

test('without a store the sheet says drafts cannot be kept and still saves', async ({ page, url }) => {
  await openCapture(page, url, '&nostore');
  assert.equal(await status(page), '此裝置無法保存草稿');
  await field(page).fill('沒有儲存空間');
  await page.click('.capture-submit');
  await waitInPage(page, () => window.pageEvents.includes('close'), undefined, 'the save did not close the sheet');
  assert.deepEqual(await page.evaluate(() => window.learningPage.saves), ['note']);
});

test('a failing write offers "重試", and a failing clean-up "重試清理"', async ({ page, url }) => {
  await openCapture(page, url);
  await page.evaluate(() => window.learningPage.failWrites(true));
  await field(page).fill('寫不進去');
  await page.waitForSelector('text=草稿保存失敗，請重試。');
  await page.evaluate(() => window.learningPage.failWrites(false));
  await page.click('.capture-status button:has-text("重試")');
  await waitInPage(page, () => document.querySelector('.capture-status')?.textContent === '草稿已保存', undefined, 'the retry did not write');
  await page.evaluate(() => window.learningPage.failDeletes(true));
  await page.click('.capture-submit');
  await page.waitForSelector('text=筆記已儲存，草稿清理失敗');
  await page.evaluate(() => window.learningPage.failDeletes(false));
  await page.click('text=重試清理');
  await waitInPage(page, () => window.pageEvents.includes('close'), undefined, 'the clean-up retry did not close the sheet');
  assert.deepEqual(await page.evaluate(() => window.learningPage.drafts()), []);
});

test('the note review stops choosing at 100 notes', async ({ page, url }) => {
  await page.goto(url('/learning.html?view=review'));
  await page.waitForSelector('text=這本書有 101 則筆記；一次最多保存 100 張記憶卡。');
  const boxes = page.locator('.note-review input[type="checkbox"]');
  for (let n = 0; n < 100; n += 1) await boxes.nth(n).check();
  assert.equal(await boxes.nth(100).isDisabled(), true);
  await boxes.nth(0).uncheck();
  assert.equal(await boxes.nth(100).isDisabled(), false);
});

test('a long source passage in the note review shows whole lines: nothing of the line past the limit shows', async ({ page, url }) => {
  await page.goto(url('/learning.html?view=review'));
  await page.waitForSelector('.note-review-preview blockquote');
  const quote = await page.locator('.note-review-preview blockquote').nth(1).evaluate((element) => {
    const style = getComputedStyle(element);
    return { shown: element.clientHeight, whole: element.scrollHeight, line: parseFloat(style.lineHeight), lines: Number(style.getPropertyValue('--quote-lines')) };
  });
  assert.ok(quote.whole > quote.shown, 'the passage was not cut');
  assert.ok(Math.abs(quote.shown - quote.lines * quote.line) < 1, `${quote.shown} px shown for ${quote.lines} lines of ${quote.line} px`);
});
