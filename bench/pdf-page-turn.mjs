// Page turns of the source page view in chromium on the sample book, at zoom 1 and 2 on a 2×
// screen: the time from the turn to the view's `ready` (canvas drawn and text layer laid), against
// pdf.js doing the same work on its own (text content, drawing, text layer). Prints the median and
// the 95th percentile of both and the view's share beyond pdf.js's own work.
//   node bench/pdf-page-turn.mjs [rounds] [pages]   (pages: the book's first ones only, for a short run)
import { chromium } from 'playwright-core';
import { CHROMIUM, QUIET_FLAGS } from '../tools/chromium.mjs';
import { buildPages, servePages } from '../tests/browser/pagesServer.mjs';
import { printMachineLoad } from './machineLoad.mjs';

printMachineLoad();

const rounds = Number(process.argv[2] ?? 3);
const pagesLimit = process.argv[3] === undefined ? Infinity : Number(process.argv[3]);
const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

const { dir } = await buildPages();
const server = await servePages(dir);
const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: QUIET_FLAGS });
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, deviceScaleFactor: 2 });
  const page = await context.newPage();
  page.on('crash', () => console.error('the page crashed'));
  page.on('pageerror', (error) => console.error(error));
  await page.goto(`http://127.0.0.1:${server.address().port}/pdfPage.html`);
  await page.waitForFunction(() => window.pageEvents?.includes('ready'));
  await page.evaluate(() => window.openPdfPage({ url: '/samples/openstax-psychology-ch1.pdf' }, 0));
  await page.waitForFunction(() => document.querySelector('.pdf-page')?.dataset.status === 'ready', undefined, { timeout: 30_000 });
  const pageCount = Math.min(pagesLimit, await page.evaluate(() => window.pdfDocument.numPages));

  // pdf.js alone opens its own copy of the document now, outside the figures.
  await page.evaluate(() => window.drawDirectly(0, 1));
  const settle = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 50)))));
  const turnView = (pageIndex, zoom) =>
    page.evaluate(
      ([p, z]) =>
        new Promise((resolve) => {
          const started = performance.now();
          const element = document.querySelector('.pdf-page');
          const label = `PDF 第 ${p + 1} 頁`;
          // Ready for the new page: a fast turn may never show the loading state at all.
          const observer = new MutationObserver(() => {
            if (element.dataset.status === 'ready' && element.querySelector('.pdf-drawing canvas')?.getAttribute('aria-label') === label) {
              observer.disconnect();
              resolve(performance.now() - started);
            }
          });
          observer.observe(element, { attributes: true, childList: true, subtree: true });
          setTimeout(() => {
            observer.disconnect();
            resolve(Number.NaN);
          }, 10_000);
          window.showPage(p, z);
        }),
      [pageIndex, zoom],
    );

  for (const zoom of [1, 2]) {
    const view = [];
    const direct = [];
    for (let round = 0; round < rounds; round += 1) {
      for (let pageIndex = 1; pageIndex < pageCount; pageIndex += 1) {
        const shown = round % 2 === 0 ? pageIndex : pageCount - 1 - pageIndex;
        // Each side draws every page from its own document; which goes first alternates, and
        // the browser settles (frames composited, canvases released) before each measurement.
        const sides = [
          async () => direct.push(await page.evaluate(([p, z]) => window.drawDirectly(p, z), [shown, zoom])),
          async () => view.push(await turnView(shown, zoom)),
        ];
        if (pageIndex % 2 === 1) sides.reverse();
        for (const side of sides) {
          await settle();
          await side();
        }
      }
    }
    const missed = view.filter((time) => Number.isNaN(time)).length;
    if (missed > 0) console.log(`zoom ${zoom}: ${missed} turns never became ready within 10 s`);
    view.splice(0, view.length, ...view.filter((time) => !Number.isNaN(time)));
    const median = [quantile(view, 0.5), quantile(direct, 0.5)];
    const p95 = [quantile(view, 0.95), quantile(direct, 0.95)];
    const beyond = (median[0] - median[1]) / median[1];
    console.log(
      `zoom ${zoom}: ${view.length} turns · view median ${median[0].toFixed(1)} ms, p95 ${p95[0].toFixed(1)} ms · ` +
        `pdf.js alone median ${median[1].toFixed(1)} ms, p95 ${p95[1].toFixed(1)} ms · beyond pdf.js ${(beyond * 100).toFixed(1)}% (target ≤ 20%)`,
    );
  }
} finally {
  await browser.close();
  server.close();
}
