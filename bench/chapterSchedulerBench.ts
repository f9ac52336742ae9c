// A 64-page chapter window through the page scheduler, the stand-in translation service answering
// at once (in-process, streamed). Prints the scheduler's own cost per page (against the same 64
// pages fetched by three plain loops) and the peak memory of the run. Run through
// bench/chapter-scheduler.mjs.
import { performance } from 'node:perf_hooks';
import { createAgentApiClient } from '../web/api/agentApiClient';
import { learningRequest } from '../web/api/testing/agentFixtures';
import { createTranslationStandIn } from '../tools/stand-in/translationStandIn';
import { createChapterTranslationRun, type RunPage } from '../web/translation/chapterRun/chapterTranslationRun';

const pages = 64;
const workers = 3;
const warmUp = 3;

export async function runChapterSchedulerBench(rounds: number): Promise<void> {
  const standIn = createTranslationStandIn({ monthlyPageAllowance: Number.MAX_SAFE_INTEGER });
  const client = createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => 'bench', fetcher: standIn.fetch });

  let peakHeap = 0;
  let peakRss = 0;
  function sampleMemory(): void {
    const { heapUsed, rss } = process.memoryUsage();
    peakHeap = Math.max(peakHeap, heapUsed);
    peakRss = Math.max(peakRss, rss);
  }

  const runPage: RunPage = async (page, attempt) => {
    const result = await client.runLearningStream(learningRequest(4, page), () => attempt.onProgress(), { signal: attempt.signal });
    return result.response;
  };

  /** The same pages without the scheduler: three loops over a shared list. */
  async function plain(): Promise<number> {
    const started = performance.now();
    const left = Array.from({ length: pages }, (_, page) => page);
    const loop = async () => {
      for (let page = left.shift(); page !== undefined; page = left.shift()) {
        await runPage(page, { signal: new AbortController().signal, onProgress: () => undefined, onResultKey: () => undefined, mayRequest: () => true });
      }
    };
    await Promise.all(Array.from({ length: workers }, loop));
    return performance.now() - started;
  }

  function scheduled(): Promise<number> {
    return new Promise((resolve, reject) => {
      const started = performance.now();
      const controller = new AbortController();
      let ready = 0;
      let checkpoints = 0;
      const run = createChapterTranslationRun({
        target: { key: 'bench', title: 'Bench', pageStart: 0, pageEnd: pages - 1 },
        currentPage: 0,
        authorization: 'authorized',
        signal: controller.signal,
        runPage,
        onInit: () => undefined,
        onCheckpoint: (written) => {
          checkpoints += written.length;
          sampleMemory();
        },
        onPage: (_, patch) => {
          if (patch.status === 'unavailable') reject(new Error(`page unavailable: ${patch.errorCode}`));
          if (patch.status !== 'ready') return;
          ready += 1;
          if (ready === pages) {
            const elapsed = performance.now() - started;
            run.stop();
            controller.abort();
            if (checkpoints === 0) reject(new Error('no checkpoint reported'));
            resolve(elapsed);
          }
        },
      })!;
      run.requestPages(Array.from({ length: pages }, (_, page) => page));
    });
  }

  function median(values: number[]): number {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
  }

  const plainTimes: number[] = [];
  const scheduledTimes: number[] = [];
  for (let round = 0; round < rounds + warmUp; round += 1) {
    const plainTime = await plain();
    standIn.reset();
    const scheduledTime = await scheduled();
    standIn.reset();
    if (round >= warmUp) {
      plainTimes.push(plainTime);
      scheduledTimes.push(scheduledTime);
    }
  }

  const plainMedian = median(plainTimes);
  const scheduledMedian = median(scheduledTimes);
  const mib = (bytes: number) => (bytes / 1024 / 1024).toFixed(1);
  console.log(`chapter window of ${pages} pages, ${workers} workers, ${rounds} rounds (medians)`);
  console.log(`  plain loops:      ${plainMedian.toFixed(2)} ms (${(plainMedian / pages).toFixed(3)} ms per page)`);
  console.log(`  scheduler:        ${scheduledMedian.toFixed(2)} ms (${(scheduledMedian / pages).toFixed(3)} ms per page)`);
  console.log(`  client overhead:  ${((scheduledMedian - plainMedian) / pages).toFixed(3)} ms per page`);
  console.log(`  peak memory:      heap ${mib(peakHeap)} MiB, rss ${mib(peakRss)} MiB`);
}
