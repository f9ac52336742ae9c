// Times a flashcard rating in chromium on a 2,000-card deck: from the rating key press until the
// serial save has read, overlaid and written the whole deck to IndexedDB. Target: at most 50 ms.
//   node bench/flashcard-rating.mjs [cards] [ratings]
import { withTestPage } from './browserTestPages.mjs';
import { printMachineLoad, ratioToReference, referenceWorkMs } from './machineLoad.mjs';

printMachineLoad();

const cards = Number(process.argv[2] ?? 2000);
const ratings = Number(process.argv[3] ?? 30);

await withTestPage(`/study.html?view=review&cards=${cards}`, async (page) => {
  await page.waitForSelector('.review-card');
  for (let n = 1; n <= ratings; n += 1) {
    await page.keyboard.press('Space');
    await page.keyboard.press('3');
    await page.waitForFunction((count) => window.studyPage.ratingTimes.length === count, n);
  }
  const times = (await page.evaluate(() => window.studyPage.ratingTimes)).sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`flashcard rating saved, ${cards} cards, ${ratings} ratings: median ${median.toFixed(1)} ms, worst ${times.at(-1).toFixed(1)} ms (target ≤ 50 ms)`);
  console.log(`median's ${ratioToReference(median, await page.evaluate(referenceWorkMs))} in the page`);
});
