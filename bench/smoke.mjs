// Runs every bench at its smallest size, a few at a time, to show that each still runs to the end
// and prints its figures; the figures themselves are not judged. A bench that fails, prints
// nothing or is missing from the list below fails the run, by name.
//   node bench/smoke.mjs [BUILD_DIR]   (with a build folder: also the benches of the native program)
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { buildBenchPages } from './chromiumPage.mjs';
import { machineLoad } from './machineLoad.mjs';
import { buildPages } from '../tests/browser/pagesServer.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const build = process.argv[2];

/** Each bench's smallest run: [name, command, arguments]. */
const scriptBenches = [
  ['anki-export', ['anki-export.mjs', '20']],
  ['book-overview', ['book-overview.mjs', '4']],
  ['chapter-rail', ['chapter-rail.mjs', '20', 'ab']],
  ['chapter-scheduler', ['chapter-scheduler.mjs', '1']],
  ['concept-map-layout', ['concept-map-layout.mjs', '20', '30']],
  ['draft-load', ['draft-load.mjs', '20', '2']],
  ['epub-import', ['epub-import.mjs', '3', '5']],
  ['figure-detection', ['figure-detection.mjs', '4']],
  ['flashcard-rating', ['flashcard-rating.mjs', '20', '2']],
  ['flow-scrolling', ['flow-scrolling.mjs', '1']],
  ['hash-blob', ['hash-blob.mjs', '2']],
  ['learning-archive-parse', ['learning-archive-parse.mjs', '1']],
  ['open-to-ready', ['open-to-ready.mjs', '4']],
  ['page-run', ['page-run.mjs', '4']],
  ['pdf-analysis', ['pdf-analysis.mjs', '4']],
  ['pdf-page-turn', ['pdf-page-turn.mjs', '1', '3']],
  ['pdf-research-sources', ['pdf-research-sources.mjs', '4', '2']],
  ['readable-sources-listing', ['readable-sources-listing.mjs', '10', '2', '0.1']],
  ['reading-truth', ['reading-truth.mjs', 'paper']],
  ['shelf-load', ['shelf-load.mjs', '20', '2000', '1']],
  ['source-comparison', ['source-comparison.mjs']],
  ['structure-detection', ['structure-detection.mjs', '4']],
  ['workspace-render', ['workspace-render.mjs', '2', '40']],
].map(([name, [script, ...args]]) => ({ name, command: process.execPath, args: [join(root, 'bench', script), ...args] }));

/** Benches written in TypeScript (named in kebab case; the camel-case modules beside them are bench code). */
const typeScriptBenches = [
  ['auth-token-lookup', ['auth-token-lookup.ts', '1000']],
  ['ndjson-lines', ['ndjson-lines.ts', '1']],
  ['stream-overhead', ['stream-overhead.ts', '5']],
].map(([name, [script, ...args]]) => ({
  name,
  command: process.execPath,
  args: ['--import', join(root, 'tools/stand-in/typescript-hooks.mjs'), join(root, 'bench', script), ...args],
}));

const nativeBenches = build
  ? [
      { name: 'embedded-serving', command: 'bash', args: [join(root, 'bench/embedded-serving.sh'), build] },
      { name: 'desktop-start', command: 'xvfb-run', args: ['-a', process.execPath, join(root, 'bench/desktop-start.mjs'), join(build, 'src/main/quillmere'), '1'] },
    ]
  : [];

/** Modules in bench/ that are helpers or bench pages, not benches. */
const helpers = new Set(['browserTestPages.mjs', 'chromiumPage.mjs', 'importWebModule.mjs', 'machineLoad.mjs', 'smoke.mjs']);
const listed = new Set([
  ...scriptBenches.map((bench) => `${bench.name}.mjs`),
  ...typeScriptBenches.map((bench) => `${bench.name}.ts`),
  'desktop-start.mjs',
  'embedded-serving.sh',
]);
const unlisted = readdirSync(join(root, 'bench')).filter(
  (file) => (file.endsWith('.mjs') || file.endsWith('.sh') || /^[a-z]+(-[a-z]+)+\.ts$/.test(file)) && !helpers.has(file) && !listed.has(file),
);
if (unlisted.length) {
  console.error(`bench smoke run: not listed in bench/smoke.mjs: ${unlisted.join(', ')}`);
  process.exit(1);
}
if (build && !existsSync(join(build, 'src/main/quillmere'))) {
  console.error(`bench smoke run: no built program in ${build}`);
  process.exit(1);
}

/** A bench that has not ended by then hangs: it is stopped and fails the run. */
const HANG_LIMIT_MS = 5 * 60_000;

function run(bench) {
  return new Promise((resolve) => {
    const child = spawn(bench.command, bench.args, { cwd: root, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    let output = '';
    let hung = false;
    const guard = setTimeout(() => {
      hung = true;
      process.kill(-child.pid, 'SIGKILL');
    }, HANG_LIMIT_MS);
    child.stdout.on('data', (chunk) => (output += chunk));
    child.stderr.on('data', (chunk) => (output += chunk));
    child.on('close', (code, signal) => {
      clearTimeout(guard);
      resolve({ bench, output, ok: !hung && code === 0 && /\d/.test(output), code: hung ? `stopped after ${HANG_LIMIT_MS / 60_000} minutes` : (signal ?? code) });
    });
  });
}

// The page builds are shared by several benches: made (or found up to date) once, before any runs.
await buildPages();
await buildBenchPages();
// So are the native benches' programs, built on demand by their scripts: built here first, so that
// two scripts running side by side do not both run the build in one folder.
if (build) execFileSync('cmake', ['--build', build, '--target', 'embedded_serving_bench', 'bare_web_view_start'], { stdio: ['ignore', 'ignore', 'inherit'] });

// The native benches go first, so that their starts overlap the other benches rather than end the run.
const queue = [...nativeBenches, ...scriptBenches, ...typeScriptBenches];
const failed = [];
async function worker() {
  for (let bench = queue.shift(); bench; bench = queue.shift()) {
    const started = performance.now();
    const result = await run(bench);
    const seconds = ((performance.now() - started) / 1000).toFixed(1);
    const lines = result.output.trim().split('\n');
    if (result.ok) console.log(`ok   ${bench.name} (${seconds} s): ${lines.at(-1)}`);
    else {
      failed.push(bench.name);
      console.log(`FAIL ${bench.name} (exit ${result.code}):\n${result.output.trim()}`);
    }
  }
}
await Promise.all(Array.from({ length: Math.max(1, Math.min(4, Math.floor(availableParallelism() / 2))) }, worker));
if (failed.length) {
  console.error(`bench smoke run: failed: ${failed.join(', ')}`);
  process.exit(1);
}
console.log(`bench smoke run: ${scriptBenches.length + typeScriptBenches.length + nativeBenches.length} benches ran to the end in ${(performance.now() / 1000).toFixed(0)} s (${machineLoad()})`);
