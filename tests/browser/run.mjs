// Runs every browser test (tests/browser/*.browser.mjs) in Debian's chromium: builds the test
// pages with Vite (or reuses the last build when nothing they are made from changed), serves them
// and web/public/ (pdf.js data, the sample book) on loopback, launches one headless browser and
// gives each test its own context, and a translation stand-in on loopback when it asks for one.
// Tests run side by side as the machine allows (its cores, fewer while it is busy); the limits
// that guard against a hang stretch with QUILLMERE_TEST_TIME_SCALE.
import '../../tools/stand-in/typescript-hooks.mjs';
import { readdirSync } from 'node:fs';
import { availableParallelism, loadavg } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { CHROMIUM, QUIET_FLAGS } from '../../tools/chromium.mjs';
import { takeRegistered } from './harness.mjs';
import { buildPages, servePages } from './pagesServer.mjs';
import { hangLimits, scaledLimitMs } from '../../tools/testTimeScale.ts';

const here = fileURLToPath(new URL('.', import.meta.url));
/** A Playwright step's own limit (a locator's wait, a navigation), scaled like the rest. */
const STEP_TIMEOUT_MS = scaledLimitMs(30_000);

/**
 * How many tests run at once: one per two cores, fewer when the last minute's load average says
 * the cores are already taken by other work.
 */
export function browserConcurrency(cores = availableParallelism(), load = loadavg()[0]) {
  const byCores = Math.max(1, Math.floor(cores / 2));
  const free = load > cores ? cores / load : 1;
  // Two at least where there are cores for it: a test mostly waits on its browser, and the limits are generous.
  return Math.max(Math.min(2, byCores), Math.floor(byCores * free));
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
  const server = await servePages(dir);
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
      browserContext.setDefaultTimeout(STEP_TIMEOUT_MS);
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
          scaledLimitMs(Math.max(hangLimits.browserTestMs, next.options.timeout ?? 0)),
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

  const concurrency = Math.min(browserConcurrency(), tests.length);
  console.log(`browser tests: ${tests.length} on ${concurrency} at once (load average ${loadavg()[0].toFixed(1)} on ${availableParallelism()} cores)`);
  try {
    await Promise.all(Array.from({ length: concurrency }, worker));
  } finally {
    await browser.close();
    server.close();
  }
  const seconds = ((Date.now() - started) / 1000).toFixed(1);
  console.log(`\nbrowser tests: ${reused ? 'reused' : 'fresh'} build, ${seconds} s`);
  console.log(`${passed} passed, ${failures.length} failed`);
  if (failures.length > 0 || tests.length === 0) process.exitCode = 1;
}

// Vite's build leaves handles open; the run ends here either way.
main()
  .catch((error) => {
    console.error(error);
    console.log('0 passed, 1 failed');
    process.exitCode = 1;
  })
  .finally(() => process.exit());
