// Times a keyword comparison over 10,000 passages (the largest the device compares). Target: ≤ 50 ms.
//   node bench/source-comparison.mjs
import { importWebModule } from './importWebModule.mjs';
import { printMachineLoad, printReferenceWork } from './machineLoad.mjs';

printMachineLoad();

const module = await importWebModule(new URL('./sourceComparisonBench.ts', import.meta.url));
module.runSourceComparisonBench();
printReferenceWork();
