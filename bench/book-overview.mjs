// Times the whole-book overview of a generated book without chapters (2,000 pages by default),
// the stand-in translation service answering at once in the same process. The overview's own work
// (everything but reading the pages: segments, batches, requests, quote checks and the save after
// every segment) is set against reading the pages (pdf.js's text extraction and the page analysis
// that the overview's readPage does), and the peak memory is printed. The goal: the overview's own
// work takes at most half the time of reading the pages.
//   node bench/book-overview.mjs [pages]
import { createServer, createServerModuleRunner } from 'vite';

const web = new URL('../web', import.meta.url).pathname;
// The overview's modules reach stylesheets through the subsystems' front doors; a server module
// runner takes them as it takes any module.
const server = await createServer({
  configFile: false,
  root: web,
  logLevel: 'error',
  server: { middlewareMode: true, hmr: false, ws: false },
});
const runner = createServerModuleRunner(server.environments.ssr, { hmr: false });
try {
  const module = await runner.import(new URL('./bookOverviewBench.ts', import.meta.url).pathname);
  await module.runBookOverviewBench(Number(process.argv[2] ?? 2_000));
} finally {
  await runner.close();
  await server.close();
}
