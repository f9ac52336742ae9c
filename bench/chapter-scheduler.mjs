// A 64-page chapter window through the page scheduler with the stand-in service answering at once:
// the scheduler's cost per page over three plain loops, and the peak memory.
//   node bench/chapter-scheduler.mjs [rounds]
import { runnerImport } from 'vite';

const web = new URL('../web', import.meta.url).pathname;
const { module } = await runnerImport(new URL('./chapterSchedulerBench.ts', import.meta.url).pathname, {
  configFile: false,
  root: web,
  logLevel: 'error',
  define: { __QUILLMERE_LOCAL_DEV__: 'false' },
});
await module.runChapterSchedulerBench(Number(process.argv[2] ?? 20));
