// Times the whole-book overview of a generated book without chapters (2,000 pages by default),
// the stand-in translation service answering at once in the same process. The overview's own work
// (everything but reading the pages: segments, batches, requests, quote checks and the save after
// every segment) is set against reading the pages (pdf.js's text extraction and the page analysis
// that the overview's readPage does), and the peak memory is printed. The goal: the overview's own
// work takes at most half the time of reading the pages.
//   node bench/book-overview.mjs [pages]
import { withWebModule } from './importWebModule.mjs';
import { printMachineLoad } from './machineLoad.mjs';

printMachineLoad();

await withWebModule(new URL('./bookOverviewBench.ts', import.meta.url), (module) => module.runBookOverviewBench(Number(process.argv[2] ?? 2_000)));
