// Types a search into the chapter rail of a 500-chapter book in Debian's chromium, one keystroke
// at a time and back again, and prints the work from each keystroke until the filtered rail is laid
// out and painted (the wait for the screen's next frame left out), the first once the rail's first
// draw is over. Target: at most 16 ms per keystroke.
//   node bench/chapter-rail.mjs [chapters] [query]
import { withBenchPage } from './chromiumPage.mjs';
import { printMachineLoad, ratioToReference, referenceWorkMs } from './machineLoad.mjs';

printMachineLoad();

const chapters = Number(process.argv[2] ?? 500);
const query = process.argv[3] ?? 'renal physiology';

const { keystrokes, referenceMs } = await withBenchPage('chapter-rail-bench', async (page) => ({
  keystrokes: await page.evaluate(([count, typed]) => window.benchRail(count, typed), [chapters, query]),
  referenceMs: await page.evaluate(referenceWorkMs),
}));
const sorted = [...keystrokes].sort((a, b) => a.ms - b.ms);
const median = sorted[Math.floor(sorted.length / 2)].ms;
const slowest = sorted[sorted.length - 1];
const worst = slowest.ms;
console.log(`${chapters} chapters, ${keystrokes.length} keystrokes of "${query}" and back`);
console.log(`median ${median.toFixed(1)} ms, slowest ${worst.toFixed(1)} ms per keystroke (target ≤ 16 ms) ${worst <= 16 ? 'within' : 'OVER'}`);
console.log(`slowest keystroke: number ${keystrokes.indexOf(slowest) + 1}, the search then "${slowest.search}"`);
console.log(`slowest's ${ratioToReference(worst, referenceMs)} in the page`);
