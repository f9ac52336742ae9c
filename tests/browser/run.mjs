// Runs every browser test (tests/browser/*.browser.mjs) in Debian's chromium: builds the test
// pages with Vite (or reuses the last build when nothing they are made from changed), serves them
// and web/public/ (pdf.js data, the sample book) on loopback, launches one headless browser and
// gives each test its own context, and a translation stand-in on loopback when it asks for one.
import '../../tools/stand-in/typescript-hooks.mjs';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { extname, join, normalize, relative, resolve, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { CHROMIUM, QUIET_FLAGS } from '../../tools/chromium.mjs';
import { takeRegistered } from './harness.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const repo = resolve(here, '../..');
// One build folder per checkout: worktrees share node_modules, and a run must never serve pages
// that another checkout's run is rebuilding.
const cacheDir = join(repo, 'node_modules/.cache', `quillmere-browser-pages-${createHash('sha256').update(repo).digest('hex').slice(0, 12)}`);
const publicDir = join(repo, 'web/public');
const CONCURRENCY = 3;
const TEST_TIMEOUT_MS = 20_000;

/** Every file the pages are built from; their contents decide whether a build can be reused. */
const BUILD_INPUTS = ['tests/browser/pages', 'tests/browser/vite.config.ts', 'web', 'package.json', 'package-lock.json'];
const SKIPPED = new Set(['node_modules', 'public']);

function listFiles(path) {
  const stat = statSync(path, { throwIfNoEntry: false });
  if (!stat) return [];
  if (stat.isFile()) return [path];
  return readdirSync(path)
    .filter((name) => !SKIPPED.has(name))
    .sort()
    .flatMap((name) => listFiles(join(path, name)));
}

function inputDigest() {
  const hash = createHash('sha256');
  for (const file of BUILD_INPUTS.flatMap((input) => listFiles(join(repo, input)))) {
    if (/\.test\.tsx?$/.test(file)) continue;
    hash.update(relative(repo, file)).update('\0').update(readFileSync(file)).update('\0');
  }
  return hash.digest('hex');
}

async function buildPages() {
  const digest = inputDigest();
  const stamp = join(cacheDir, '.input-digest');
  if (existsSync(stamp) && readFileSync(stamp, 'utf8') === digest) return { dir: cacheDir, reused: true };
  const { build } = await import('vite');
  process.env.QUILLMERE_BROWSER_PAGES_OUT = cacheDir;
  await build({ configFile: join(here, 'vite.config.ts'), logLevel: 'warn' });
  writeFileSync(stamp, digest);
  return { dir: cacheDir, reused: false };
}

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.ttf': 'font/ttf',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.pdf': 'application/pdf',
  '.wasm': 'application/wasm',
  '.webp': 'image/webp',
};

/** The file under one of the roots (the first that has it), or nothing. */
function servedFile(roots, path) {
  for (const root of roots) {
    const file = normalize(join(root, path === '/' ? 'index.html' : path));
    if (file.startsWith(root + sep) && existsSync(file) && statSync(file).isFile()) return file;
  }
  return undefined;
}

/** pdf.js's data files are copied into web/public/pdfjs/ by the sync script; copy them when missing. */
function ensurePdfjsData() {
  if (existsSync(join(publicDir, 'pdfjs/cmaps'))) return;
  execFileSync(process.execPath, [join(repo, 'tools/sync-pdfjs-assets.mjs')], { stdio: 'inherit' });
}

function serve(roots) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? '/', 'http://127.0.0.1').pathname);
    const file = servedFile(roots, path);
    if (!file) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, {
      'content-type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream',
      'cache-control': 'no-store',
    });
    response.end(readFileSync(file));
  });
  return new Promise((resolveServer) => {
    server.listen(0, '127.0.0.1', () => resolveServer(server));
  });
}

async function loadTests() {
  const files = readdirSync(here)
    .filter((name) => name.endsWith('.browser.mjs'))
    .sort();
  const tests = [];
  for (const file of files) {
    await import(pathToFileURL(join(here, file)).href);
    for (const registered of takeRegistered()) tests.push({ ...registered, name: `${file.replace(/\.browser\.mjs$/, '')} › ${registered.name}` });
  }
  return tests;
}

function withTimeout(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} timed out after ${ms} ms`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function main() {
  const started = Date.now();
  const filter = process.argv[2];
  const tests = (await loadTests()).filter((t) => !filter || t.name.includes(filter));
  const { dir, reused } = await buildPages();
  ensurePdfjsData();
  const server = await serve([dir, publicDir]);
  const { port } = server.address();
  const origin = `http://127.0.0.1:${port}`;
  const { createTranslationStandIn } = await import('../../tools/stand-in/translationStandIn.ts');
  const { listenOnLoopback } = await import('../../tools/stand-in/loopbackServer.ts');
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    // Playwright gives every launch a fresh, temporary user-data directory of its own.
    headless: true,
    args: QUIET_FLAGS,
  });

  let passed = 0;
  const failures = [];
  const queue = [...tests];
  async function worker() {
    for (let next = queue.shift(); next; next = queue.shift()) {
      const browserContext = await browser.newContext({
        viewport: next.options.viewport ?? { width: 1280, height: 800 },
        hasTouch: next.options.hasTouch ?? false,
        deviceScaleFactor: next.options.deviceScaleFactor ?? 1,
        reducedMotion: next.options.reducedMotion ?? 'no-preference',
      });
      const page = await browserContext.newPage();
      const pageErrors = [];
      page.on('pageerror', (error) => pageErrors.push(error));
      const standIns = [];
      /** A translation stand-in on loopback that the page's origin may call; closed after the test. */
      const translationStandIn = async (options = {}) => {
        const standIn = createTranslationStandIn({ monthlyPageAllowance: 1_000, ...options, allowedOrigins: [origin] });
        const server = await listenOnLoopback(standIn.handle, '127.0.0.1', 0);
        standIns.push(server);
        return { standIn, url: server.url };
      };
      try {
        await withTimeout(
          next.run({ page, browserContext, url: (path) => origin + path, translationStandIn }),
          next.options.timeout ?? TEST_TIMEOUT_MS,
          next.name,
        );
        if (pageErrors.length) throw pageErrors[0];
        passed += 1;
        console.log(`ok    ${next.name}`);
      } catch (error) {
        failures.push(next.name);
        console.log(`FAIL  ${next.name}\n      ${error instanceof Error ? error.stack ?? error.message : error}`);
      } finally {
        await browserContext.close().catch(() => {});
        await Promise.all(standIns.map((server) => server.close()));
      }
    }
  }

  try {
    await Promise.all(Array.from({ length: Math.min(CONCURRENCY, tests.length) }, worker));
  } finally {
    await browser.close();
    server.close();
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`\nbrowser tests: ${reused ? 'reused' : 'fresh'} build, ${seconds} s`);
  console.log(`${passed} passed, ${failures.length} failed`);
  if (failures.length > 0 || tests.length === 0) process.exitCode = 1;
}

mkdirSync(cacheDir, { recursive: true });
// Vite's build leaves handles open; the run ends here either way.
main()
  .catch((error) => {
    console.error(error);
    console.log('0 passed, 1 failed');
    process.exitCode = 1;
  })
  .finally(() => process.exit());
