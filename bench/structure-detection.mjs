// Times structure detection on a generated book (300 pages by default): sections from the
// outline, from the printed contents page, the book map over every page, and the sections
// detected from its headings.
//   node bench/structure-detection.mjs [pages]
import { runnerImport } from 'vite';

const web = new URL('../web', import.meta.url).pathname;
const { module } = await runnerImport(new URL('./structureDetectionBench.ts', import.meta.url).pathname, {
  configFile: false,
  root: web,
  logLevel: 'error',
});
await module.runStructureDetectionBench(Number(process.argv[2] ?? 300));
