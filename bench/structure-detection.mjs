// Times structure detection on a generated book (300 pages by default): sections from the
// outline, from the printed contents page, the book map over every page, and the sections
// detected from its headings.
//   node bench/structure-detection.mjs [pages]
import { importWebModule } from './importWebModule.mjs';
import { printMachineLoad, printReferenceWork } from './machineLoad.mjs';

printMachineLoad();

const module = await importWebModule(new URL('./structureDetectionBench.ts', import.meta.url));
await module.runStructureDetectionBench(Number(process.argv[2] ?? 300));
printReferenceWork();
