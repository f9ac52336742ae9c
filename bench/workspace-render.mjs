// A 20,000-block EPUB stored at its last block, in chromium: opening it from the library (the
// store's read and hash included), then rendering its last window once the book is read.
// Target: the render ≤ 100 ms.
//   node bench/workspace-render.mjs [chapters] [paragraphs per chapter]
import { withBenchPage } from './chromiumPage.mjs';
import { printMachineLoad, ratioToReference, referenceWorkMs } from './machineLoad.mjs';

printMachineLoad();

const chapters = Number(process.argv[2] ?? 100);
const paragraphs = Number(process.argv[3] ?? 200);

const figures = await withBenchPage('workspace-bench', async (page) => {
  const blocks = await page.evaluate(([c, p]) => window.benchSeed(c, p), [chapters, paragraphs]);
  const openMs = await page.evaluate(() => window.benchOpen());
  const renders = [];
  for (let run = 0; run < 5; run += 1) renders.push(await page.evaluate(() => window.benchRender()));
  return { blocks, openMs, renders, referenceMs: await page.evaluate(referenceWorkMs) };
});
const render = [...figures.renders].sort((a, b) => a - b)[Math.floor(figures.renders.length / 2)];
console.log(`${figures.blocks} blocks`);
console.log(`opening at the last window from the library: ${figures.openMs.toFixed(0)} ms`);
console.log(`rendering the last window once read: median ${render.toFixed(1)} ms of ${figures.renders.length} (target ≤ 100 ms) ${render <= 100 ? 'within' : 'OVER'}`);
console.log(`render's ${ratioToReference(render, figures.referenceMs)} in the page`);
