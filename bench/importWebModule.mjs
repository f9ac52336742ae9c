// Loads a TypeScript bench module through Vite with the front end's folder as root, so that it
// imports the web/ code as the program does.
import { runnerImport } from 'vite';

const web = new URL('../web', import.meta.url).pathname;

/** The module at `url`; `define` replaces build-time constants as the front end's build would. */
export async function importWebModule(url, { define } = {}) {
  const { module } = await runnerImport(url.pathname, {
    configFile: false,
    root: web,
    logLevel: 'error',
    ...(define ? { define } : {}),
  });
  return module;
}
