// Builds the bench pages under bench/pages with Vite, serves one on loopback and opens it in
// Debian's chromium, so a bench measures the front end's code in a real browser engine.
import { createServer } from 'node:http';
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { CHROMIUM, QUIET_FLAGS } from '../tools/chromium.mjs';
import { reusableBuild } from '../tests/browser/pagesServer.mjs';

const pagesRoot = fileURLToPath(new URL('./pages', import.meta.url));
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8' };

/**
 * Every bench page built at once, or the last build reused when nothing they are made from
 * changed; a run of several benches builds them once.
 */
export function buildBenchPages() {
  return reusableBuild('quillmere-bench-pages', ['bench/pages', 'web', 'package.json', 'package-lock.json'], async (outDir) => {
    const { build } = await import('vite');
    const pages = readdirSync(pagesRoot).filter((file) => file.endsWith('.html'));
    await build({
      root: pagesRoot,
      base: '/',
      publicDir: false,
      logLevel: 'warn',
      configFile: false,
      define: { __QUILLMERE_LOCAL_DEV__: 'false' },
      build: {
        outDir,
        emptyOutDir: true,
        target: 'es2022',
        minify: false,
        rolldownOptions: { input: Object.fromEntries(pages.map((file) => [file.replace(/\.html$/, ''), join(pagesRoot, file)])) },
      },
    });
  });
}

/** Runs `use(page)` on the built page `name` (bench/pages/NAME.html) and cleans up afterwards. */
export async function withBenchPage(name, use) {
  const { dir: outDir } = await buildBenchPages();
  const server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://127.0.0.1').pathname;
    const file = normalize(join(outDir, path));
    if (!file.startsWith(outDir + sep) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' }).end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: QUIET_FLAGS });
  try {
    const page = await browser.newPage();
    page.setDefaultTimeout(120_000);
    await page.goto(`http://127.0.0.1:${server.address().port}/${name}.html`);
    return await use(page);
  } finally {
    await browser.close();
    server.close();
  }
}
