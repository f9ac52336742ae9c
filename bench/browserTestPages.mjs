// Builds the browser test pages into a temporary folder, serves them on loopback and opens chromium
// on one of them, for the benches that time the front end in a real browser.
import { createServer } from 'node:http';
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { chromium } from 'playwright-core';
import { CHROMIUM, QUIET_FLAGS } from '../tools/chromium.mjs';

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css' };

/** Runs `use(page)` on the test page at `path` (with its query); cleans up whatever happens. */
export async function withTestPage(path, use) {
  const out = mkdtempSync(join(tmpdir(), 'quillmere-bench-pages-'));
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
    await page.goto(`http://127.0.0.1:${server.address().port}${path}`);
    return await use(page);
  } finally {
    await browser.close();
    server.close();
    rmSync(out, { recursive: true, force: true });
  }
}
