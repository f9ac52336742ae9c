// Times the page analysis (lines, blocks, paragraphs, triage) on a generated 300-page book and
// prints it per page beside pdf.js's own text extraction for the same pages, on this thread's CPU
// time (goal: at most a quarter of it), then the whole road of opening a book beside pdf.js's own open and extraction
// (goal: at most 1.3 times), for that book and for a one-page drawing of 380,000 operations. The
// road and its baseline run pdf.js in its worker on a thread of its own, as the web view does.
//   node bench/pdf-analysis.mjs [pages]
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';
import { importWebModule, withWebModule } from './importWebModule.mjs';
import { printMachineLoad } from './machineLoad.mjs';

/** The argument this script gives itself to run the road alone. */
const ROAD_ONLY = 'open-road';

if (process.argv[2] === ROAD_ONLY) {
  // The page run loads its analysis on first use, so the road runs while its module runner is open.
  await withWebModule(new URL('./openRoadBench.ts', import.meta.url), (road) => road.runOpenRoadBench());
} else {
  printMachineLoad();
  const module = await importWebModule(new URL('./pdfAnalysisBench.ts', import.meta.url));
  await module.runPdfAnalysisBench(Number(process.argv[2] ?? 300));
  // The road runs in a process of its own, as a reader's program does: not in the heap the analysis
  // of the whole book leaves behind, whose collections would land in the road's turns.
  const road = spawn(process.execPath, [...process.execArgv, fileURLToPath(import.meta.url), ROAD_ONLY], { stdio: 'inherit' });
  const [code, signal] = await once(road, 'exit');
  if (code !== 0) {
    console.error(`open road bench: ended with ${signal ?? `exit code ${code}`}`);
    process.exitCode = 1;
  }
}
