// Times the page analysis (lines, blocks, paragraphs, triage) on a generated 300-page book and
// prints it per page beside pdf.js's own text extraction for the same pages. The goal: the
// analysis adds less than half of what pdf.js spends extracting the text.
//   node bench/pdf-analysis.mjs [pages]
import { runnerImport } from 'vite';

const web = new URL('../web', import.meta.url).pathname;
const { module } = await runnerImport(new URL('./pdfAnalysisBench.ts', import.meta.url).pathname, {
  configFile: false,
  root: web,
  logLevel: 'error',
});
await module.runPdfAnalysisBench(Number(process.argv[2] ?? 300));
