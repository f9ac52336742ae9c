// Times the real program from its process start to the home screen, under Xvfb, in a fresh home
// folder, and shows where the time goes: from the process start to the page's navigation start
// (the host, GTK, the web view and its processes), from there to DOMContentLoaded (the page's
// modules fetched and evaluated), and from there to the home screen with its shelf (first render,
// store open, shelf); beside it, how long the page then took to draw its first frame of the home
// screen. The driver's own start-up is left out. The goal: at most 2 s. Beside each
// start: the load average at that moment, and the processor time the program and its web processes
// had spent by the home screen, which depends less on the machine's load than the elapsed time.
// The part before navigation is split at the moment the program started its web process, and the
// minor page faults of the program and its web process are shown (each one costs the kernel a
// page's worth of work: mapping libraries, relocating them, touching fresh memory).
// The baseline, started just before each start of the program under the same load: a bare web
// view (bench/bare_web_view_start.cpp) set up as the program sets up its platform, showing one
// line of Chinese: what any window with a web view costs on this machine. The ratio of the two
// medians is the program's own share, which depends far less on the machine than either figure.
//   xvfb-run -a node bench/desktop-start.mjs BUILT_TEST_PROGRAM [rounds]
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { startInFreshHome } from '../tests/desktop/freshHome.mjs';

const [built, roundsText = '5'] = process.argv.slice(2);
if (!built) {
  console.error('usage: xvfb-run -a node bench/desktop-start.mjs BUILT_TEST_PROGRAM [rounds]');
  process.exit(2);
}

// The page is visible too: the program may keep its web view out of the window until it is ready.
const HOME_SHOWN =
  'document.visibilityState === "visible" && document.querySelector("main.app-shell .landing-stage:not(.shelf-loading)") !== null';
const CLOCK_TICKS = 100; // USER_HZ on Linux

const statFields = (pid) => {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
};

/** The process running `binary` and the start of it, in epoch milliseconds (10 ms resolution). */
function processStart(binary) {
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    let exe;
    try {
      exe = readlinkSync(`/proc/${pid}/exe`);
    } catch {
      continue;
    }
    if (exe !== binary) continue;
    const startTicks = Number(statFields(pid)[19]);
    const uptimeMs = Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000;
    return { pid: Number(pid), started: Date.now() - (uptimeMs - (startTicks / CLOCK_TICKS) * 1000) };
  }
  throw new Error(`no running process for ${binary}`);
}

/**
 * `root` and every process below it, each with its name, its start (clock ticks since boot), its
 * minor page faults and its processor time (user and system) in milliseconds.
 */
function processTree(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const parent = Number(statFields(entry)[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // The process ended while the list was read.
    }
  }
  const tree = [];
  for (const pending = [root]; pending.length > 0; ) {
    const pid = pending.pop();
    try {
      const fields = statFields(pid);
      tree.push({
        name: readFileSync(`/proc/${pid}/comm`, 'utf8').trim(),
        startTicks: Number(fields[19]),
        minorFaults: Number(fields[7]),
        cpu: ((Number(fields[11]) + Number(fields[12])) / CLOCK_TICKS) * 1000,
      });
    } catch {
      continue;
    }
    pending.push(...(children.get(pid) ?? []));
  }
  return tree;
}

/** The build folder the program was built in: the nearest folder above it with a build.ninja. */
function buildFolderOf(program) {
  for (let folder = dirname(resolve(program)); folder !== dirname(folder); folder = dirname(folder))
    if (existsSync(join(folder, 'build.ninja'))) return folder;
  throw new Error(`no build folder above ${program}`);
}

const build = buildFolderOf(built);
execFileSync('cmake', ['--build', build, '--target', 'bare_web_view_start'], { stdio: ['ignore', 'ignore', 'inherit'] });
const bareProgram = join(build, 'bench/bare_web_view_start');

/** One start of the bare web view in a fresh home folder: milliseconds from its process start. */
function bareStart() {
  const home = mkdtempSync(join(tmpdir(), 'quillmere-bare-start-'));
  try {
    const printed = execFileSync(bareProgram, {
      env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache') },
      encoding: 'utf8',
      timeout: 60_000,
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const total = Number(printed.trim());
    if (!Number.isFinite(total)) throw new Error(`the bare web view printed ${JSON.stringify(printed)}`);
    return total;
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

// Xvfb resets itself whenever its last client leaves, and a process that connects during the reset
// waits for it; a desktop's display never resets. A client kept connected for the whole bench
// spares every start that wait, the program's and the baseline's alike. It has connected once it
// has printed the root window's properties.
const displayHolder = spawn('xprop', ['-root', '-spy'], { stdio: ['ignore', 'pipe', 'inherit'] });
await new Promise((connected, failed) => {
  displayHolder.stdout.once('data', connected);
  displayHolder.once('error', failed);
  displayHolder.once('exit', (code) => failed(new Error(`xprop ended with status ${code}`)));
}).catch((error) => {
  throw new Error(`cannot keep the display open with xprop (x11-utils): ${error.message}`);
});
displayHolder.stdout.resume();

const rounds = [];
try {
  for (let round = 0; round < Number(roundsText); round += 1) {
    const bare = bareStart();
    const workDir = mkdtempSync(join(tmpdir(), 'quillmere-start-bench-'));
    const app = await startInFreshHome({ built, workDir });
    try {
      const { pid, started } = processStart(join(workDir, 'quillmere'));
      // One wait in the page rather than a poll: polling through the driver every few milliseconds
      // costs the program's own processes a command each time (the window's main thread and the
      // page's), and those commands competed with the start-up they were timing. The page answers as
      // soon as the home screen is there and visible; the answer still has to cross the driver, so
      // the instant taken here is, as before, at or after the home screen's.
      await app.executeAsync(`const done = arguments[arguments.length - 1];
        const shown = () => ${HOME_SHOWN};
        const framed = () => {
          const at = performance.now();
          requestAnimationFrame(() => setTimeout(() => (window.__homeFrameMs = performance.now() - at)));
          done(true);
        };
        if (shown()) return framed();
        const check = () => {
          if (!shown()) return;
          observer.disconnect();
          document.removeEventListener('visibilitychange', check);
          framed();
        };
        const observer = new MutationObserver(check);
        observer.observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ['class'] });
        document.addEventListener('visibilitychange', check);`).catch((error) => {
        throw new Error(`the home screen did not appear: ${error.message}`);
      });
      const shown = Date.now();
      const tree = processTree(pid);
      const page = await app.execute(
        'const n = performance.getEntriesByType("navigation")[0]; return { origin: performance.timeOrigin, modules: n ? n.domContentLoadedEventEnd : null };',
      );
      // Shown as a figure beside the target, not part of it: how long the page took, from the home
      // screen's instant, to draw its first frame of it.
      let frame = null;
      for (const until = Date.now() + 60_000; frame === null && Date.now() < until; ) {
        frame = await app.execute('return window.__homeFrameMs ?? null;');
        if (frame === null) await new Promise((resolve) => setTimeout(resolve, 50));
      }
      const [program] = tree;
      const web = tree.find((p) => p.name === 'WebKitWebProces');
      rounds.push({
        bare,
        load: loadavg()[0],
        cpu: tree.reduce((sum, p) => sum + p.cpu, 0),
        faults: program.minorFaults,
        webFaults: web?.minorFaults ?? NaN,
        toWebProcess: web ? ((web.startTicks - program.startTicks) / CLOCK_TICKS) * 1000 : NaN,
        total: shown - started,
        toNavigation: page.origin - started,
        modules: page.modules,
        toHome: shown - page.origin - (page.modules ?? 0),
        frame: frame ?? NaN,
      });
    } finally {
      await app.close();
      rmSync(workDir, { recursive: true, force: true });
    }
  }
} finally {
  displayHolder.kill();
}

const median = (key) => {
  const sorted = rounds.map((r) => r[key]).sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
const [one, five, fifteen] = loadavg();
console.log(`load average: ${one.toFixed(1)} ${five.toFixed(1)} ${fifteen.toFixed(1)} on ${cpus().length} cores`);
for (const r of rounds)
  console.log(`  start: ${r.total.toFixed(0)} ms = ${r.toNavigation.toFixed(0)} to navigation (web process started at ${r.toWebProcess.toFixed(0)}) + ${r.modules.toFixed(0)} to DOMContentLoaded + ${r.toHome.toFixed(0)} to the home screen, its first frame drawn ${r.frame.toFixed(0)} ms later; processor ${r.cpu.toFixed(0)} ms; minor faults ${r.faults} program, ${r.webFaults} web process; load ${r.load.toFixed(1)}; the bare web view just before: ${r.bare.toFixed(0)} ms`);
console.log(`process start to home screen: median ${median('total').toFixed(0)} ms over ${rounds.length} starts (min ${Math.min(...rounds.map((r) => r.total)).toFixed(0)}); to navigation ${median('toNavigation').toFixed(0)} (web process started at ${median('toWebProcess').toFixed(0)}), modules ${median('modules').toFixed(0)}, home ${median('toHome').toFixed(0)} (its first frame ${median('frame').toFixed(0)} later); processor ${median('cpu').toFixed(0)} ms; minor faults ${median('faults')} program, ${median('webFaults')} web process`);
console.log(`bare web view (the baseline): median ${median('bare').toFixed(0)} ms (${rounds.map((r) => r.bare.toFixed(0)).join(', ')}); the program ÷ the baseline: ${(median('total') / median('bare')).toFixed(2)}`);
console.log(`target ≤ 2000 ms: ${median('total') <= 2000 ? 'met' : 'NOT met'}`);
