// Times figure detection (operator list walk, clustering, caption and block resolution) per page
// on the generated 300-page book, with the worst single page, and on stress pages of many paths.
//   node bench/figure-detection.mjs [pages]
import { runnerImport } from 'vite';

const web = new URL('../web', import.meta.url).pathname;
const { module } = await runnerImport(new URL('./figureDetectionBench.ts', import.meta.url).pathname, {
  configFile: false,
  root: web,
  logLevel: 'error',
});
await module.runFigureDetectionBench(Number(process.argv[2] ?? 300));
