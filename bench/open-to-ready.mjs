// Times opening a generated 300-page book from its file to the shell's "ready" state, beside what
// pdf.js's open and the content hash alone take. The goal: at most 1.25 times the two alone.
//   node bench/open-to-ready.mjs [pages]
import { importWebModule } from './importWebModule.mjs';
import { printMachineLoad } from './machineLoad.mjs';

printMachineLoad();

const module = await importWebModule(new URL('./openToReadyBench.ts', import.meta.url));
await module.runOpenToReadyBench(Number(process.argv[2] ?? 300));
