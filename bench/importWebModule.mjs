// Loads a TypeScript bench module through Vite with the front end's folder as root, so that it
// imports the web/ code as the program does.
import { readFileSync } from 'node:fs';
import { createServer, createServerModuleRunner, runnerImport } from 'vite';

// pdf.js needs a newer Node than the machine's own: on an older one it reads text as usual but
// cuts a page's operator list short where it meets what that Node lacks, with only a warning, so a
// bench or the corpus tools would find other figures and print another reading of the same page.
const { engines } = JSON.parse(readFileSync(new URL('../package.json', import.meta.url), 'utf8'));
const lowestMajor = Number(/^>=\s*(\d+)/.exec(engines.node)?.[1]);
if (Number(process.versions.node.split('.')[0]) < lowestMajor) {
  throw new Error(
    `Node ${process.versions.node} is older than the project's (${engines.node}): run \`source tools/env.sh\` first to put the pinned Node on PATH`,
  );
}

const web = new URL('../web', import.meta.url).pathname;

/** Style sheets that components import mean nothing to a bench under Node: each loads as an empty module. */
const noStyleSheets = {
  name: 'bench-no-style-sheets',
  enforce: 'pre',
  resolveId: (source) => (source.endsWith('.css') ? '\0bench-style-sheet' : null),
  load: (id) => (id === '\0bench-style-sheet' ? 'export default "";' : null),
};

/** The module at `url`; `define` replaces build-time constants as the front end's build would. */
export async function importWebModule(url, { define } = {}) {
  const { module } = await runnerImport(url.pathname, {
    configFile: false,
    root: web,
    logLevel: 'error',
    plugins: [noStyleSheets],
    ...(define ? { define } : {}),
  });
  return module;
}

/**
 * Runs `run` with the module at `url` while its module runner stays open, for benches whose code
 * loads more modules on first use (the page run loads its analysis that way).
 */
export async function withWebModule(url, run) {
  const server = await createServer({
    configFile: false,
    root: web,
    logLevel: 'error',
    server: { middlewareMode: true, hmr: false, ws: false },
  });
  const runner = createServerModuleRunner(server.environments.ssr, { hmr: false });
  try {
    return await run(await runner.import(url.pathname));
  } finally {
    await runner.close();
    await server.close();
  }
}
