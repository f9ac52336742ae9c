// Times figure detection (operator list walk, clustering, caption and block resolution) per page
// on the generated 300-page book, with the worst single page, and on stress pages of many paths.
//   node bench/figure-detection.mjs [pages]
import { importWebModule } from './importWebModule.mjs';
import { printMachineLoad, printReferenceWork } from './machineLoad.mjs';

printMachineLoad();

const module = await importWebModule(new URL('./figureDetectionBench.ts', import.meta.url));
await module.runFigureDetectionBench(Number(process.argv[2] ?? 300));
printReferenceWork();
