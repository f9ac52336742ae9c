// Imports a generated EPUB of about 5 MB and 200 chapters (within the reader's limits) in
// chromium, against parsing its chapters with DOMParser alone. Targets: at most 1.5 s, and at
// most 3 times the parser's time. The imported document's digest is checked against the one
// pinned for the book's size, so a faster import cannot change ids or results unnoticed.
//   node bench/epub-import.mjs [chapters] [paragraphs per chapter]
import { withBenchPage } from './chromiumPage.mjs';
import { printMachineLoad } from './machineLoad.mjs';

/** Digests of the imported document by "chapters×paragraphs", as the importer produced them before any speed work. */
const pinnedDigests = new Map([
  ['200×95', '1d54378712b1972a2f1812e022f2bf08738a0766138eb5d3ab3489d5328afd2a'],
  ['20×10', 'ccc0787db837eb4553593d59efe0f6ff6ba24bd383de41b54d808aa8ec3ae2f1'],
  ['3×5', 'fc802c410f9f11bc1aac85b51fba66a3c4ce4019df469ed26ed736077fbf3275'],
]);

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
const pinned = pinnedDigests.get(`${chapters}×${paragraphs}`);
const verdict = pinned === undefined ? 'no digest pinned for this size' : figures.digest === pinned ? 'as pinned' : `DIFFERS from the pinned ${pinned}`;
console.log(`digest of the imported document: ${figures.digest} (${verdict})`);
if (pinned !== undefined && figures.digest !== pinned) process.exitCode = 1;
