// Times a flashcard rating in chromium on a 2,000-card deck: from the rating key press until the
// serial save has read, overlaid and written the whole deck to IndexedDB. Target: at most 50 ms.
//   node bench/flashcard-rating.mjs [cards] [ratings]
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { chromium } from 'playwright-core';
import { CHROMIUM, QUIET_FLAGS } from '../tools/chromium.mjs';

const cards = Number(process.argv[2] ?? 2000);
const ratings = Number(process.argv[3] ?? 30);
const out = mkdtempSync(join(tmpdir(), 'quillmere-rating-bench-'));
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };

process.env.QUILLMERE_BROWSER_PAGES_OUT = out;
await build({ configFile: fileURLToPath(new URL('../tests/browser/vite.config.ts', import.meta.url)), logLevel: 'warn' });
const server = createServer((request, response) => {
  const file = normalize(join(out, new URL(request.url ?? '/', 'http://127.0.0.1').pathname));
  if (!file.startsWith(out + sep) || !existsSync(file) || !statSync(file).isFile()) return response.writeHead(404).end();
  response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' }).end(readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: QUIET_FLAGS });
try {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/study.html?view=review&cards=${cards}`);
  await page.waitForSelector('.review-card');
  for (let n = 1; n <= ratings; n += 1) {
    await page.keyboard.press('Space');
    await page.keyboard.press('3');
    await page.waitForFunction((count) => window.studyPage.ratingTimes.length === count, n);
  }
  const times = (await page.evaluate(() => window.studyPage.ratingTimes)).sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`flashcard rating saved, ${cards} cards, ${ratings} ratings: median ${median.toFixed(1)} ms, worst ${times.at(-1).toFixed(1)} ms (target ≤ 50 ms)`);
} finally {
  await browser.close();
  server.close();
  rmSync(out, { recursive: true, force: true });
}
