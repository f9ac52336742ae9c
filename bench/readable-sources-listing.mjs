// Lists 200 stored sources (20 of them EPUBs of 2 MB, whose files are hashed again on every
// read) in chromium's IndexedDB, beside the bare time of hashing those files. Target: ≤ 1 s.
//   node bench/readable-sources-listing.mjs [sources] [books] [book megabytes]
import { withBenchPage } from './chromiumPage.mjs';
import { printMachineLoad } from './machineLoad.mjs';

printMachineLoad();

const sources = Number(process.argv[2] ?? 200);
const books = Number(process.argv[3] ?? 20);
const bookBytes = Number(process.argv[4] ?? 2) * 1_000_000;

const figures = await withBenchPage('sources-bench', (page) =>
  page.evaluate(([total, epubs, size]) => window.benchListing(total, epubs, size), [sources, books, bookBytes]),
);
console.log(`listed ${figures.listed} sources (${figures.refused} refused)`);
console.log(`listSources: ${figures.listingMs.toFixed(0)} ms (target ≤ 1000 ms) ${figures.listingMs <= 1000 ? 'within' : 'OVER'}`);
console.log(`bare hashing of the ${books} EPUB files: ${figures.hashingMs.toFixed(0)} ms; listing over hashing: ${(figures.listingMs / figures.hashingMs).toFixed(2)}`);
