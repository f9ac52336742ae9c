// Times loading one note draft among 5,000 stored drafts of a book in chromium: from opening the
// capture sheet until its field is filled from the stored draft. Target: at most 100 ms.
//   node bench/draft-load.mjs [drafts] [opens]
import { withTestPage } from './browserTestPages.mjs';
import { printMachineLoad, ratioToReference, referenceWorkMs } from './machineLoad.mjs';

printMachineLoad();

const drafts = Number(process.argv[2] ?? 5000);
const opens = Number(process.argv[3] ?? 15);

await withTestPage('/learning.html?view=capture&bench', async (page) => {
  await page.waitForSelector('.capture-field textarea:not([disabled])');
  await page.fill('.capture-field textarea', '要找回的草稿');
  await page.waitForFunction(() => document.querySelector('.capture-status')?.textContent === '草稿已保存');
  await page.evaluate((count) => window.learningPage.seedDrafts(count - 1), drafts);
  const times = [];
  for (let n = 0; n < opens; n += 1) {
    times.push(
      await page.evaluate(async () => {
        document.querySelector('.capture-field textarea')?.setAttribute('data-old-sheet', '');
        const started = performance.now();
        window.learningPage.reopen('note');
        await new Promise((resolve) => {
          const check = () => {
            const field = document.querySelector('.capture-field textarea:not([data-old-sheet])');
            if (field?.value === '要找回的草稿' && document.querySelector('.capture-status')?.textContent === '草稿已保存') resolve();
            else requestAnimationFrame(check);
          };
          check();
        });
        return performance.now() - started;
      }),
    );
  }
  times.sort((a, b) => a - b);
  console.log(`one draft loaded among ${drafts}: median ${times[Math.floor(opens / 2)].toFixed(1)} ms, worst ${times.at(-1).toFixed(1)} ms (target ≤ 100 ms)`);
  console.log(`median's ${ratioToReference(times[Math.floor(opens / 2)], await page.evaluate(referenceWorkMs))} in the page`);
});
