// Serves the browser test pages (built as the browser tests build them, or their last build
// reused) on loopback and opens chromium on one of them, for the benches that time the front end
// in a real browser.
import { chromium } from 'playwright-core';
import { CHROMIUM, QUIET_FLAGS } from '../tools/chromium.mjs';
import { buildPages, servePages } from '../tests/browser/pagesServer.mjs';

/** Runs `use(page)` on the test page at `path` (with its query); cleans up whatever happens. */
export async function withTestPage(path, use) {
  const { dir } = await buildPages();
  const server = await servePages(dir);
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: QUIET_FLAGS });
  try {
    const page = await browser.newPage();
    await page.goto(`http://127.0.0.1:${server.address().port}${path}`);
    return await use(page);
  } finally {
    await browser.close();
    server.close();
  }
}
