// Times the client side of the page run (page analysis, glossary, cache key, result lookup and
// cache write) on a generated 300-page book, with the stand-in translation service answering at
// once in the same process, and prints it per page.
//   node bench/page-run.mjs [pages]
import { withWebModule } from './importWebModule.mjs';
import { printMachineLoad, printReferenceWork } from './machineLoad.mjs';

printMachineLoad();

await withWebModule(new URL('./pageRunBench.ts', import.meta.url), (module) => module.runPageRunBench(Number(process.argv[2] ?? 300)));
printReferenceWork();
