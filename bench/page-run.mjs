// Times the client side of the page run (page analysis, glossary, cache key, result lookup and
// cache write) on a generated 300-page book, with the stand-in translation service answering at
// once in the same process, and prints it per page.
//   node bench/page-run.mjs [pages]
import { createServer, createServerModuleRunner } from 'vite';

const web = new URL('../web', import.meta.url).pathname;
// The page run loads its analysis modules on first use, so the module runner stays open.
const server = await createServer({
  configFile: false,
  root: web,
  logLevel: 'error',
  server: { middlewareMode: true, hmr: false, ws: false },
});
const runner = createServerModuleRunner(server.environments.ssr, { hmr: false });
try {
  const module = await runner.import(new URL('./pageRunBench.ts', import.meta.url).pathname);
  await module.runPageRunBench(Number(process.argv[2] ?? 300));
} finally {
  await runner.close();
  await server.close();
}
