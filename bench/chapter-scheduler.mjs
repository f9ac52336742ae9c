// A 64-page chapter window through the page scheduler with the stand-in service answering at once:
// the scheduler's cost per page over three plain loops, and the peak memory.
//   node bench/chapter-scheduler.mjs [rounds]
import { importWebModule } from './importWebModule.mjs';
import { printMachineLoad, printReferenceWork } from './machineLoad.mjs';

printMachineLoad();

const module = await importWebModule(new URL('./chapterSchedulerBench.ts', import.meta.url), { define: { __QUILLMERE_LOCAL_DEV__: 'false' } });
await module.runChapterSchedulerBench(Number(process.argv[2] ?? 20));
printReferenceWork();
