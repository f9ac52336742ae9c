import { withBenchPage } from './chromiumPage.mjs';
import { printMachineLoad } from './machineLoad.mjs';
await withBenchPage('sources-bench', async (page) => {
  await page.evaluate((n) => { globalThis.nobleIds = n; }, process.argv[2] === "noble"); const f = await page.evaluate(() => window.benchEpubImport(200, 95, 3));
  printMachineLoad();
  console.log(f.importMs.toFixed(0), f.parserMs.toFixed(0), (f.importMs / f.parserMs).toFixed(2), f.digest.slice(0, 12));
  console.log(await page.evaluate(() => JSON.stringify(Object.fromEntries(Object.entries(globalThis.phases).map(([k, v]) => [k, Math.round(v / 3)])))));
});
