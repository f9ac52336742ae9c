// Times the page analysis (lines, blocks, paragraphs, triage) on a generated 300-page book and
// prints it per page beside pdf.js's own text extraction for the same pages. The goal: the
// analysis adds less than half of what pdf.js spends extracting the text.
//   node bench/pdf-analysis.mjs [pages]
import { importWebModule } from './importWebModule.mjs';

const module = await importWebModule(new URL('./pdfAnalysisBench.ts', import.meta.url));
await module.runPdfAnalysisBench(Number(process.argv[2] ?? 300));
