// Loads 200 processed pages of the generated 300-page book as comparison sources (hashing, pdf.js,
// blocks, figures, paragraphs, triage) and prints what that adds to pdf.js's own time on the same
// pages. Target: at most 0.5 times.
//   node bench/pdf-research-sources.mjs [pages] [processed pages]
import { importWebModule } from './importWebModule.mjs';
import { printMachineLoad } from './machineLoad.mjs';

printMachineLoad();

const module = await importWebModule(new URL('./pdfResearchSourcesBench.ts', import.meta.url));
await module.runPdfResearchSourcesBench(Number(process.argv[2] ?? 300), Number(process.argv[3] ?? 200));
