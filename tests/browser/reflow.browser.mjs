import assert from 'node:assert/strict';
import { afterPageTask, stopPageClock, test, waitInPage } from './harness.mjs';

const TASK_ID = '6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b';

async function open(page, url, pageIndex, source = {}) {
  await page.goto(url('/reflow.html'));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.evaluate(([s, p]) => window.openReflow(s, p), [source, pageIndex]);
  await page.waitForSelector('.reflow-block');
  return page.evaluate(() =>
    [...document.querySelectorAll('.reflow-block')].map((element) => ({ blockId: element.dataset.blockId, text: element.textContent })),
  );
}

function response(sections) {
  return {
    taskId: TASK_ID,
    mode: 'translate',
    title: '測試',
    summary: '測試',
    method: 'faithful-translation',
    sections,
    followUp: '無',
    verificationStatus: 'verified',
    verificationIssues: [],
    warnings: [],
    captionTranslations: [],
    glossaryAdditions: [],
  };
}

const cite = (block, pageIndex = 2) => ({ blockId: block.blockId, pageIndex, excerpt: block.text });

async function translate(page, sections) {
  await page.evaluate((r) => window.setTranslation(r), response(sections));
  await page.waitForSelector('[data-reading-kind="translation"]');
}

/** Selects from `offset` of the first marked text to `endOffset` of the second, by a real drag. */
async function drag(page, fromSelector, toSelector) {
  const from = await page.locator(fromSelector).first().boundingBox();
  const to = await page.locator(toSelector).first().boundingBox();
  await page.mouse.move(from.x + 2, from.y + 6);
  await page.mouse.down();
  await page.mouse.move(to.x + 30, to.y + 6, { steps: 10 });
  await page.mouse.up();
}

const toolbar = (page) => page.getByRole('toolbar', { name: '選取文字工具' });

/** Selects the whole contents of an element, as the document selection. */
const selectContents = (page, selector) =>
  page.evaluate((s) => {
    const range = document.createRange();
    range.selectNodeContents(document.querySelector(s));
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
  }, selector);

test('a drag over a passage and a source block around an unmarked button gives both parts, mixed, with the source sheet', async ({ page, url }) => {
  const blocks = await open(page, url, 2);
  await translate(page, [{ heading: '為何學心理學', body: '學生修第一門心理學課，常是出於好奇。', evidence: [cite(blocks[1])] }]);
  // The page's clock stands still through the drag, so the toolbar cannot show a selection the drag
  // passed through, however long a busy machine takes between its steps; it shows the drag's end.
  await stopPageClock(page);
  await drag(page, '[data-reading-kind="translation"]', `[data-block-id="${blocks[2].blockId}"] [data-reading-text]`);
  assert.equal(await toolbar(page).count(), 0);
  await checkSelection(page);
  await page.getByRole('button', { name: '看原文' }).click();
  const sheet = page.getByRole('dialog', { name: '選取內容與原文' });
  await sheet.waitFor();
  assert.equal(await toolbar(page).count(), 0);
  const shown = await sheet.evaluate((element) => ({
    heading: element.querySelector('h3').textContent,
    quote: element.querySelector('blockquote').textContent,
    pages: [...element.querySelectorAll('.reading-source-block button')].map((button) => button.textContent),
  }));
  assert.equal(shown.heading, '你選取的文字');
  const [first, second] = shown.quote.split('\n');
  assert.ok('為何學心理學 學生修第一門心理學課，常是出於好奇。'.includes(first.trim()) && first.length > 4, first);
  assert.ok(blocks[2].text.startsWith(second), second);
  assert.equal(shown.quote.split('\n').length, 2);
  assert.deepEqual(shown.pages, ['查看第 3 頁', '查看第 3 頁']);
  await sheet.getByRole('button', { name: '查看第 3 頁' }).first().click();
  // The sheet hands the page on at the next frame, which the stopped clock gives when moved.
  await page.clock.runFor(16);
  await afterPageTask(page);
  assert.ok(await page.evaluate(() => window.handed.some((entry) => entry.tool === 'page' && entry.page === 2)), 'the page was not opened');
  assert.equal(await page.getByRole('dialog', { name: '選取內容與原文' }).count(), 0);
});

test('two passages citing the same excerpt give one source; a press on the bar keeps the selection; an emoji counts one', async ({ page, url }) => {
  const blocks = await open(page, url, 2);
  await translate(page, [
    { heading: '好奇', body: '前半段😀譯文。', evidence: [cite(blocks[1])] },
    { heading: '興趣', body: '後半段譯文。', evidence: [cite(blocks[1])] },
  ]);
  await page.evaluate((id) => {
    const holders = document.querySelectorAll(`[data-block-id="${id}"] [data-reading-text]`);
    const range = document.createRange();
    range.setStart(holders[0], 0);
    range.setEnd(holders[1], holders[1].childNodes.length);
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
  }, blocks[1].blockId);
  await toolbar(page).waitFor();
  const count = await page.locator('.reading-selection-count').textContent();
  const expected = [...'好奇 前半段😀譯文。\n興趣 後半段譯文。'].length;
  assert.equal(count, `已選取 ${expected} 字`);
  const box = await page.locator('.reading-selection-count').boundingBox();
  await page.mouse.move(box.x + 4, box.y + 4);
  await page.mouse.down();
  await page.mouse.up();
  assert.notEqual(await page.evaluate(() => window.getSelection().toString()), '');
  await page.getByRole('button', { name: '解說' }).click();
  const handed = await page.evaluate(() => window.handed.at(-1));
  assert.equal(handed.tool, 'explain');
  assert.deepEqual(handed.selection.sources, [{ pageIndex: 2, blockId: blocks[1].blockId, excerpt: blocks[1].text }]);
  assert.equal(handed.selection.kind, 'translation');
  assert.equal(await page.evaluate(() => window.getSelection().rangeCount), 0);
  assert.equal(await toolbar(page).count(), 0);
});

test('Escape closes the source sheet and leaves the page as it was', async ({ page, url }) => {
  const blocks = await open(page, url, 2);
  await selectContents(page, `[data-block-id="${blocks[1].blockId}"] [data-reading-text]`);
  await toolbar(page).waitFor();
  await page.getByRole('button', { name: '看原文' }).click();
  const sheet = page.getByRole('dialog', { name: '選取內容與原文' });
  await sheet.waitFor();
  await page.keyboard.press('Escape');
  await waitInPage(page, () => !document.querySelector('[role="dialog"]'), undefined, 'Escape did not close the source sheet');
  assert.equal(await toolbar(page).count(), 0);
  assert.deepEqual(await page.evaluate(() => window.handed), []);
  assert.ok(await page.locator(`[data-block-id="${blocks[1].blockId}"]`).isVisible());
});

test('bad sources, an open dialog and a selection inside a dialog show no toolbar', async ({ page, url }) => {
  const blocks = await open(page, url, 2);
  const holder = `[data-block-id="${blocks[1].blockId}"] [data-reading-text]`;
  await selectContents(page, holder);
  await toolbar(page).waitFor();
  // The selection is looked at 120 ms after its last event, by the page's clock, which the test moves.
  await stopPageClock(page);
  await page.evaluate(() => window.openDialog());
  await page.keyboard.press('Shift');
  await page.clock.runFor(119);
  await afterPageTask(page);
  assert.equal(await toolbar(page).count(), 1, 'the selection was looked at before 120 ms');
  await page.clock.runFor(1);
  await afterPageTask(page);
  assert.equal(await toolbar(page).count(), 0, 'an open dialog left the toolbar');
  await selectContents(page, '[role="dialog"] [data-reading-text]');
  await page.clock.runFor(120);
  await afterPageTask(page);
  assert.equal(await toolbar(page).count(), 0);
  await page.keyboard.press('Escape');
  await page.locator(holder).evaluate((element) => element.setAttribute('data-reading-sources', '[{"pageIndex":-1,"excerpt":"x"}]'));
  await selectContents(page, holder);
  await page.clock.runFor(120);
  await afterPageTask(page);
  assert.equal(await toolbar(page).count(), 0);
});

/** Lets the stopped page clock reach the selection check after the last selection event. */
async function checkSelection(page) {
  await page.clock.runFor(120);
  await afterPageTask(page);
  await toolbar(page).waitFor();
}

/**
 * Triple-clicks the paragraph and returns the text the toolbar hands on. The page's clock stands
 * still, so the toolbar shows the paragraph, never the word the second click selected on the way.
 */
async function tripleClicked(page, selector) {
  await page.locator(selector).click({ clickCount: 3, position: { x: 10, y: 8 } });
  await checkSelection(page);
  await page.getByRole('button', { name: '寫筆記' }).click();
  return page.evaluate(() => window.handed.at(-1).selection);
}

test('a triple click selects the paragraph, also before a source toggle; a formula counts once, as its TeX source', async ({ page, url }) => {
  const blocks = await open(page, url, 2);
  const passage = '學生修第一門心理學課，常是出於好奇。';
  await translate(page, [
    { heading: '能量', body: '質能等價 $E=mc^2$ 成立。', evidence: [cite(blocks[1])] },
    { heading: '好奇', body: passage, evidence: [cite(blocks[2])] },
  ]);
  await page.waitForSelector('.katex');
  await stopPageClock(page);
  // Chromium ends this range at offset 0 of the "對照原文" button after the passage.
  const translated = await tripleClicked(page, `[data-block-id="${blocks[2].blockId}"] [data-reading-kind="translation"] p`);
  assert.ok(translated.text.endsWith(passage), translated.text);
  assert.equal(translated.kind, 'translation');
  const original = await tripleClicked(page, `[data-block-id="${blocks[3].blockId}"] p`);
  assert.equal(original.text, blocks[3].text.trim());
  await selectContents(page, '[data-reading-kind="translation"]');
  await checkSelection(page);
  await page.getByRole('button', { name: '解說' }).click();
  const formula = await page.evaluate(() => window.handed.at(-1).selection.text);
  assert.equal(formula, '能量 質能等價 E=mc^2 成立。');
});

test('a figure shows its placeholder before its image', async ({ page, url }) => {
  await page.goto(url('/reflow.html'));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.evaluate(() => {
    window.figureSteps = [];
    /** Which of the two shows, and the block that follows it. */
    const note = (step, element) => {
      const before = element.nextElementSibling?.getAttribute('data-block-id') ?? null;
      if (window.figureSteps.at(-1)?.step !== step) window.figureSteps.push({ step, before });
    };
    new MutationObserver(() => {
      const placeholder = document.querySelector('.reflow-figure-placeholder');
      const image = document.querySelector('.reflow-figure');
      if (placeholder) note('placeholder', placeholder);
      if (image) note('image', image);
    }).observe(document.body, { subtree: true, childList: true });
  });
  await page.evaluate(() => window.openReflow({}, 4));
  await page.locator('.reflow-figure img').first().waitFor();
  const [placeholder, image, ...rest] = await page.evaluate(() => window.figureSteps);
  assert.deepEqual(
    [placeholder?.step, image?.step, rest.length],
    ['placeholder', 'image', 0],
  );
  assert.equal(placeholder.before, image.before, 'the image took the placeholder\'s place');
  assert.equal(await page.locator('.reflow-figure-placeholder').count(), 0, 'every placeholder gave way to its image');
});

test('a figure opens enlarged, traps focus and closes on Escape', async ({ page, url }) => {
  await open(page, url, 4);
  const frame = page.locator('.reflow-figure-frame').first();
  await frame.waitFor();
  await page.getByRole('button', { name: '點擊放大' }).first().click();
  const modal = page.getByRole('dialog', { name: '圖表高解析檢視' });
  await modal.waitFor();
  assert.match(await modal.locator('h2').textContent(), /^第 5 頁圖表高解析檢視$/);
  for (let n = 0; n < 5; n += 1) {
    await page.keyboard.press('Tab');
    assert.ok(await modal.evaluate((element) => element.contains(document.activeElement)), 'focus left the modal');
  }
  await page.keyboard.press('Escape');
  await waitInPage(page, () => !document.querySelector('[role="dialog"]'), undefined, 'Escape did not close the modal');
});

test('a figure whose image cannot be made disappears and its caption returns as text', async ({ page, url }) => {
  await page.addInitScript(() => {
    const original = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function getContext(...args) {
      if (!window.refuseCanvas) return original.apply(this, args);
      window.canvasRefusals += 1;
      return null;
    };
    window.refuseCanvas = true;
    window.canvasRefusals = 0;
  });
  const blocks = await open(page, url, 4);
  // The figure's image was attempted and refused; what follows the refusal has then rendered.
  await waitInPage(page, () => window.canvasRefusals > 0, undefined, 'no figure image was attempted');
  await afterPageTask(page);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  assert.equal(await page.locator('.reflow-figure, .reflow-figure-placeholder').count(), 0);
  assert.ok(blocks.some((block) => block.text.startsWith('Figure 1.2')), 'the caption shows as text');
});

test('a page without text says so and points back to the page view; once translated from its recognition it shows the passages', async ({ page, url }) => {
  const { PDFDocument } = await import('pdf-lib');
  const pdf = await PDFDocument.create();
  pdf.addPage([612, 792]);
  const base64 = Buffer.from(await pdf.save()).toString('base64');
  await page.goto(url('/reflow.html'));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.evaluate((b) => window.openReflow({ base64: b }, 0), base64);
  await page.getByText('這一頁沒有可擷取的文字，請切換回原頁檢視。').waitFor();
  // Translated from its recognition, the page shows its passages as the chapter flow does.
  await page.evaluate((r) => window.setTranslation(r), response([{ heading: '', body: '辨識出的第一段。', evidence: [{ blockId: 'ocr-line', pageIndex: 0, excerpt: 'Recognised line' }] }]));
  await page.getByText('辨識出的第一段。').waitFor();
  assert.equal(await page.getByText('這一頁沒有可擷取的文字，請切換回原頁檢視。').count(), 0);
});

test('a paragraph over a page break reads whole on the page it starts on, and its end on the next page is marked as continued, with the page that holds its translation', async ({ page, url }) => {
  const whole = 'Am I allowed to cut it down, or must I ask the owner first and wait for the answer to come?';
  await open(page, url, 0, { essay: true });
  await waitInPage(page, (text) => [...document.querySelectorAll('.reflow-block')].some((block) => block.textContent.includes(text)), whole, 'the paragraph never read whole');
  assert.equal(await page.locator('.reflow-continued').count(), 0);
  const blocks = await open(page, url, 1, { essay: true });
  assert.ok(blocks[0].text.includes('lowed to cut it down'), blocks[0].text);
  await page.locator('.reflow-block').first().locator('.reflow-continued', { hasText: '續上頁' }).waitFor();
  assert.equal(await page.locator('.reflow-continued').count(), 1);
  // Translated, the page says where the carried paragraph's translation is; a translation that
  // cites the carried part itself (a reading window that starts on this page) shows it in place.
  const [carried, own] = await page.evaluate(() => [...document.querySelectorAll('.reflow-block')].map((element) => element.dataset.blockId));
  const section = (blockId, body) => ({ heading: '', body, evidence: [{ blockId, pageIndex: 1, excerpt: 'source' }] });
  await page.evaluate((r) => window.setTranslation(r), response([section(own, '法律沒有答案。')]));
  await page.locator('.reflow-continued', { hasText: '續上頁：整段的譯文在第 1 頁' }).waitFor();
  await page.evaluate((r) => window.setTranslation(r), response([section(carried, '可以砍掉它嗎？'), section(own, '法律沒有答案。')]));
  await page.locator('.reflow-block').first().getByText('可以砍掉它嗎？').waitFor();
  assert.equal(await page.locator('.reflow-continued').count(), 0);
});
