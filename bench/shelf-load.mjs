// Times `loadShelf` in chromium over 1,000 stored books with 40 KB covers: from the call until the
// three shelf lists are handed over. Target: at most 150 ms.
//   node bench/shelf-load.mjs [books] [cover bytes] [runs]
import { withBenchPage } from './chromiumPage.mjs';
import { printMachineLoad } from './machineLoad.mjs';

printMachineLoad();

const books = Number(process.argv[2] ?? 1000);
const coverBytes = Number(process.argv[3] ?? 40_000);
const runs = Number(process.argv[4] ?? 9);

const figures = await withBenchPage('shelf-bench', (page) =>
  page.evaluate(([total, bytes, count]) => window.benchShelf(total, bytes, count), [books, coverBytes, runs]),
);
const middle = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const median = middle(figures.times);
const times = [...figures.times].sort((a, b) => a - b);
console.log(`shelf listed: ${figures.recent} recent of ${figures.visible} visible books, covers of ${coverBytes} bytes`);
console.log(`loadShelf: median ${median.toFixed(1)} ms, worst ${times.at(-1).toFixed(1)} ms over ${runs} runs (target ≤ 150 ms) ${median <= 150 ? 'within' : 'OVER'}`);
console.log(`bare listDocuments (every record read whole, covers included): median ${middle(figures.listed).toFixed(1)} ms`);
