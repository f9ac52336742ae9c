// Times loading one note draft among 5,000 stored drafts of a book in chromium: from opening the
// capture sheet until its field is filled from the stored draft. Target: at most 100 ms.
//   node bench/draft-load.mjs [drafts] [opens]
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { chromium } from 'playwright-core';
import { CHROMIUM, QUIET_FLAGS } from '../tools/chromium.mjs';

const drafts = Number(process.argv[2] ?? 5000);
const opens = Number(process.argv[3] ?? 15);
const out = mkdtempSync(join(tmpdir(), 'quillmere-draft-bench-'));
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
  await page.goto(`http://127.0.0.1:${server.address().port}/learning.html?view=capture&bench`);
  await page.waitForSelector('.capture-field textarea:not([disabled])');
  await page.fill('.capture-field textarea', '要找回的草稿');
  await page.waitForFunction(() => document.querySelector('.capture-status')?.textContent === '草稿已保存');
  await page.evaluate((count) => window.learningPage.seedDrafts(count - 1), drafts);
  const times = [];
  for (let n = 0; n < opens; n += 1) {
    times.push(
      await page.evaluate(async () => {
        document.querySelector('.capture-field textarea')?.setAttribute('data-old-sheet', '');
        const started = performance.now();
        window.learningPage.reopen('note');
        await new Promise((resolve) => {
          const check = () => {
            const field = document.querySelector('.capture-field textarea:not([data-old-sheet])');
            if (field && field.value === '要找回的草稿' && document.querySelector('.capture-status')?.textContent === '草稿已保存') resolve();
            else requestAnimationFrame(check);
          };
          check();
        });
        return performance.now() - started;
      }),
    );
  }
  times.sort((a, b) => a - b);
  console.log(`one draft loaded among ${drafts}: median ${times[Math.floor(opens / 2)].toFixed(1)} ms, worst ${times.at(-1).toFixed(1)} ms (target ≤ 100 ms)`);
} finally {
  await browser.close();
  server.close();
  rmSync(out, { recursive: true, force: true });
}
