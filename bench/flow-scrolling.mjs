// Wheel-scrolls a 64-page chapter flow of immersive pages with figures in chromium, once with the
// window scrolling and once with the flow scrolling itself, and prints the frame rate and the
// flow hooks' work per frame (their listeners, observer and frame callbacks; 95th percentile).
// Targets: at least 55 frames per second; at most 2 ms of hook work per frame.
//   node bench/flow-scrolling.mjs [seconds]
import { createServer } from 'node:http';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { chromium } from 'playwright-core';
import { CHROMIUM, QUIET_FLAGS } from '../tools/chromium.mjs';
import { reusableBuild } from '../tests/browser/pagesServer.mjs';
import { printMachineLoad } from './machineLoad.mjs';

printMachineLoad();

const repo = fileURLToPath(new URL('..', import.meta.url));
const seconds = Number(process.argv[2] ?? 6);
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css', '.pdf': 'application/pdf', '.wasm': 'application/wasm', '.json': 'application/json' };

const { dir: out } = await reusableBuild('quillmere-flow-bench', ['bench/flowScrolling', 'web', 'package.json', 'package-lock.json'], async (outDir) => {
  const { build } = await import('vite');
  await build({
    configFile: false,
    root: join(repo, 'bench/flowScrolling'),
    base: '/',
    publicDir: false,
    logLevel: 'warn',
    plugins: [react()],
    define: { __QUILLMERE_LOCAL_DEV__: 'false' },
    build: { outDir, emptyOutDir: true, target: 'es2022', chunkSizeWarningLimit: 10_000 },
  });
});

const roots = [out, join(repo, 'web/public')];
const server = createServer((request, response) => {
  const path = decodeURIComponent(new URL(request.url ?? '/', 'http://127.0.0.1').pathname);
  for (const root of roots) {
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (file.startsWith(root + sep) && existsSync(file) && statSync(file).isFile()) {
      response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
      response.end(readFileSync(file));
      return;
    }
  }
  response.writeHead(404).end();
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: QUIET_FLAGS });

function percentile(values, share) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))] ?? 0;
}

async function run(layout) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(`${origin}/${layout === 'self' ? '?layout=self' : ''}`);
  const ready = await page.waitForFunction(() => window.benchReady, undefined, { timeout: 30_000 }).then((handle) => handle.jsonValue());
  // Let the first pages' paragraphs and figures load before timing.
  await page.waitForFunction(() => document.querySelectorAll('.inline-flow-figure img').length > 0, undefined, { timeout: 30_000 }).catch(() => undefined);
  await page.mouse.move(640, 400);
  await page.evaluate(() => (window.hookTiming.recording = true));
  const until = Date.now() + seconds * 1000;
  let direction = 1;
  while (Date.now() < until) {
    await page.mouse.wheel(0, 120 * direction);
    await page.waitForTimeout(16);
    const atEnd = await page.evaluate(() => {
      const flow = document.querySelector('.flow');
      const scroller = flow.scrollHeight > flow.clientHeight ? flow : document.scrollingElement;
      return scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 2 || scroller.scrollTop <= 0;
    });
    if (atEnd && Date.now() > until - seconds * 1000 + 500) direction = -direction;
  }
  const { frameWork, frameTimes, figures } = await page.evaluate(() => ({
    ...window.hookTiming,
    figures: document.querySelectorAll('.inline-flow-figure img').length,
  }));
  await page.close();
  const elapsed = (frameTimes.at(-1) - frameTimes[0]) / 1000;
  const fps = (frameTimes.length - 1) / elapsed;
  const p95 = percentile(frameWork, 0.95);
  console.log(
    `${layout === 'self' ? 'flow scrolls itself' : 'window scrolls     '}: ${fps.toFixed(1)} frames/s over ${elapsed.toFixed(1)} s ` +
      `(target ≥ 55); hook work p95 ${p95.toFixed(2)} ms/frame, max ${Math.max(...frameWork).toFixed(2)} ms (target ≤ 2); ` +
      `${ready.pages} pages from a ${ready.bookPages}-page book, ${figures} figures shown`,
  );
  return fps >= 55 && p95 <= 2;
}

try {
  const results = [await run('window'), await run('self')];
  console.log(results.every(Boolean) ? 'targets met' : 'targets missed');
} finally {
  await browser.close();
  server.close();
}
