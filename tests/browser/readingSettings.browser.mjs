// The reading settings reach every reading view: font size, line spacing and line width change the
// computed size, line height and column width of the chapter flow, the reflowed page, the
// immersive page and a local document; a 200-character word never makes the window scroll sideways.
import assert from 'node:assert/strict';
import { test, waitInPage } from './harness.mjs';

const { deriveDocumentId } = await import('../../web/store/records/identifiers.ts');

const longWord = 'w'.repeat(200);

/** The root attributes the settings sheet sets, as applyThemeAndFont sets them. */
const apply = (page, settings) =>
  page.evaluate(({ fontSize, lineHeight, readingWidth }) => {
    const root = document.documentElement;
    root.dataset.fontSize = fontSize;
    root.dataset.lineHeight = lineHeight;
    root.dataset.readingWidth = readingWidth;
  }, settings);

const measure = (page, selector) =>
  page.locator(selector).first().evaluate((element) => {
    const style = getComputedStyle(element);
    return { size: parseFloat(style.fontSize), leading: parseFloat(style.lineHeight), width: element.getBoundingClientRect().width };
  });

/** Measures the text under the standard settings and each change, and checks each one moves its measure. */
async function checkSettings(page, selector) {
  const base = { fontSize: 'standard', lineHeight: 'standard', readingWidth: 'standard' };
  await apply(page, base);
  const standard = await measure(page, selector);
  await apply(page, { ...base, fontSize: 'large' });
  const large = await measure(page, selector);
  await apply(page, { ...base, lineHeight: 'airy' });
  const airy = await measure(page, selector);
  await apply(page, { ...base, lineHeight: 'snug' });
  const snug = await measure(page, selector);
  await apply(page, { ...base, readingWidth: 'narrow' });
  const narrow = await measure(page, selector);
  await apply(page, { ...base, readingWidth: 'wide' });
  const wide = await measure(page, selector);
  const where = `${selector}: ${JSON.stringify({ standard, large, airy, snug, narrow, wide })}`;
  assert.ok(large.size > standard.size * 1.2, `font size did not grow: ${where}`);
  assert.ok(large.leading > standard.leading * 1.2, `line height did not follow the font size: ${where}`);
  assert.equal(airy.size, standard.size, where);
  assert.ok(airy.leading > standard.leading && snug.leading < standard.leading, `line spacing did nothing: ${where}`);
  assert.ok(narrow.width < standard.width && wide.width > standard.width, `line width did nothing: ${where}`);
}

const noSidewaysScroll = (page) =>
  page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);

test('the immersive page follows font size, line spacing and width', async ({ page, url }) => {
  await page.goto(url('/immersive.html'));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.evaluate(() => window.openImmersive(0));
  await page.waitForSelector('.immersive-translation-text');
  await checkSettings(page, '.immersive-translation-text');
}, { viewport: { width: 1280, height: 840 } });

test('the reflowed page follows the settings and wraps a 200-character word at 960 px', async ({ page, url }) => {
  await page.goto(url('/reflow.html'));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.evaluate(() => window.openReflow({}, 2));
  await page.waitForSelector('.reflow-block');
  const block = await page.locator('.reflow-block').nth(1).evaluate((element) => ({ blockId: element.dataset.blockId, text: element.textContent }));
  await page.evaluate((r) => window.setTranslation(r), {
    taskId: '6f1c2a3b-4d5e-4f60-8a7b-9c0d1e2f3a4b',
    mode: 'translate',
    title: '測試',
    summary: '測試',
    method: 'faithful-translation',
    sections: [{ heading: '為何學心理學', body: `學生修第一門心理學課，常是出於好奇。${longWord}`, evidence: [{ blockId: block.blockId, pageIndex: 2, excerpt: block.text }] }],
    followUp: '無',
    verificationStatus: 'verified',
    verificationIssues: [],
    warnings: [],
    captionTranslations: [],
    glossaryAdditions: [],
  });
  await page.waitForSelector('[data-reading-kind="translation"]');
  await checkSettings(page, '[data-reading-kind="translation"]');
  await page.setViewportSize({ width: 960, height: 640 });
  for (const fontSize of ['standard', 'large']) {
    await apply(page, { fontSize, lineHeight: 'standard', readingWidth: 'wide' });
    assert.equal(await noSidewaysScroll(page), 0, `the long word scrolls the page sideways at ${fontSize}`);
  }
}, { viewport: { width: 1280, height: 840 } });

test('the chapter flow follows font size, line spacing and width', async ({ page, url, translationStandIn }) => {
  const { url: agent } = await translationStandIn();
  const documentId = deriveDocumentId('chapter desk test book');
  const sections = [{ sectionId: 'c1', documentId, title: '1 Introduction', depth: 0, pageStart: 0, pageEnd: 2, source: 'pdf-outline' }];
  await page.goto(url(`/chapterDesk.html?agent=${encodeURIComponent(agent)}`));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.evaluate((setup) => window.desk.open(setup), { sections, pageIndex: 0 });
  await page.getByRole('button', { name: '開始讀這一章' }).click();
  await page.locator('.chapter-flow .immersive-translation-text').first().waitFor();
  await checkSettings(page, '.chapter-flow .immersive-translation-text');
}, { viewport: { width: 1280, height: 840 }, timeout: 40_000 });

test('a local document follows the settings and wraps a 200-character word at 960 px', async ({ page, url }) => {
  await page.goto(url('/workspace.html'));
  await waitInPage(page, () => window.pageEvents?.includes('ready'), undefined, 'the workspace page did not get ready', 15_000);
  await page.evaluate(() => window.mountWorkspace({ accountId: 'reader' }));
  await page.getByRole('button', { name: '加入文件' }).first().click();
  await page.getByLabel('文章標題').fill('Reading settings');
  await page.getByLabel('貼上文章原文').fill(`A paragraph with one unbroken word ${longWord} in the middle of it.\n\nA second paragraph.`);
  await page.getByRole('button', { name: '保存並閱讀文章' }).click();
  await page.locator('article.local-readable-document .local-readable-block p').first().waitFor();
  await checkSettings(page, '.local-readable-block p');
  await page.setViewportSize({ width: 960, height: 640 });
  for (const fontSize of ['standard', 'large']) {
    await apply(page, { fontSize, lineHeight: 'standard', readingWidth: 'wide' });
    assert.equal(await noSidewaysScroll(page), 0, `the long word scrolls the page sideways at ${fontSize}`);
    const area = await page.locator('article.local-readable-document').evaluate((element) => element.scrollWidth - element.clientWidth);
    assert.equal(area, 0, `the long word widens the document at ${fontSize}`);
  }
}, { viewport: { width: 1280, height: 840 } });
