import assert from 'node:assert/strict';
import { test, waitInPage } from './harness.mjs';

test('a page still translating shows the status line, then its first passage among readable source blocks, then every passage', async ({ page, url, translationStandIn }) => {
  const { standIn, url: agent } = await translationStandIn();
  const atReply = standIn.hold({ endpoint: 'run' });
  const afterOne = standIn.hold({ endpoint: 'run', afterSections: 1 });
  await page.goto(url(`/streaming.html?agent=${encodeURIComponent(agent)}`));
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.evaluate(() => window.openStreaming(2));
  await atReply.reached;
  await page.getByRole('status').filter({ hasText: '正在翻譯這一頁；原文可先閱讀。' }).waitFor();
  const sourceBlocks = await page.locator('[data-reading-kind="original"]').count();
  assert.ok(sourceBlocks >= 3, 'the source blocks are readable');
  atReply.release();
  await afterOne.reached;
  await page.waitForSelector('[data-reading-kind="translation"]');
  const partial = await page.evaluate(() => ({
    status: document.querySelector('.reflow-status')?.textContent ?? null,
    translated: document.querySelectorAll('[data-reading-kind="translation"]').length,
    original: document.querySelectorAll('[data-reading-kind="original"]').length,
  }));
  assert.equal(partial.status, null);
  assert.equal(partial.translated, 1);
  assert.ok(partial.original >= 1, 'other source blocks stay readable');
  afterOne.release();
  await waitInPage(page, () => document.querySelectorAll('[data-reading-kind="original"]').length === 0, undefined, 'not every passage arrived', 10000);
  assert.equal(standIn.requests.filter((entry) => entry.endpoint === 'run').length, 1);
});
