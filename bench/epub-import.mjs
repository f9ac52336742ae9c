// Imports a generated EPUB of about 5 MB and 200 chapters (within the reader's limits) in
// chromium, against parsing its chapters with DOMParser alone. Targets: at most 1.5 s, and at
// most 3 times the parser's time.
//   node bench/epub-import.mjs [chapters] [paragraphs per chapter]
import { withBenchPage } from './chromiumPage.mjs';
import { printMachineLoad } from './machineLoad.mjs';

const chapters = Number(process.argv[2] ?? 200);
const paragraphs = Number(process.argv[3] ?? 95);

const figures = await withBenchPage('sources-bench', (page) =>
  page.evaluate(([count, perChapter]) => window.benchEpubImport(count, perChapter, 3), [chapters, paragraphs]),
);
const ratio = figures.importMs / figures.parserMs;
printMachineLoad();
console.log(`EPUB file: ${(figures.fileBytes / 1_048_576).toFixed(2)} MiB, ${figures.chapters} chapters, ${figures.blocks} blocks`);
console.log(`import: ${figures.importMs.toFixed(0)} ms (target ≤ 1500 ms) ${figures.importMs <= 1500 ? 'within' : 'OVER'}`);
console.log(`DOMParser on the chapters: ${figures.parserMs.toFixed(0)} ms; ratio ${ratio.toFixed(2)} (target ≤ 3) ${ratio <= 3 ? 'within' : 'OVER'}`);
console.log(`digest of the imported document: ${figures.digest}`);
