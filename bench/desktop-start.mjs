// Times the real program from its start to the home screen, under Xvfb, in a fresh home folder.
// The figure includes starting WebKitWebDriver, so it is an upper bound. The goal: at most 2 s.
//   xvfb-run -a node bench/desktop-start.mjs BUILT_TEST_PROGRAM [rounds]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { startInFreshHome } from '../tests/desktop/freshHome.mjs';

const [built, roundsText = '5'] = process.argv.slice(2);
if (!built) {
  console.error('usage: xvfb-run -a node bench/desktop-start.mjs BUILT_TEST_PROGRAM [rounds]');
  process.exit(2);
}

const HOME_SHOWN = 'document.querySelector("main.app-shell .landing-stage:not(.shelf-loading)") !== null';
const times = [];
for (let round = 0; round < Number(roundsText); round += 1) {
  const workDir = mkdtempSync(join(tmpdir(), 'quillmere-start-bench-'));
  const started = performance.now();
  const app = await startInFreshHome({ built, workDir });
  try {
    await app.waitFor(HOME_SHOWN, 20000);
    times.push(performance.now() - started);
  } finally {
    await app.close();
    rmSync(workDir, { recursive: true, force: true });
  }
}
const sorted = [...times].sort((a, b) => a - b);
const median = sorted[Math.floor(sorted.length / 2)];
console.log(`process start to home screen: median ${median.toFixed(0)} ms over ${times.length} starts (min ${sorted[0].toFixed(0)}, max ${sorted.at(-1).toFixed(0)})`);
console.log(`target ≤ 2000 ms: ${median <= 2000 ? 'met' : 'NOT met'}`);
