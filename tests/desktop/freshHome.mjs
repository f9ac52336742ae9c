// Runs a copy of the built program from a fresh folder that is also its home, so that a test sees
// no data or cache but its own.
import { copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { startApp } from './webdriver.mjs';

/**
 * Copies `built` into `workDir` and starts the copy there under WebKitWebDriver, with `workDir` as
 * home and its data and cache folders beneath it; `env` adds to those variables.
 */
export function startInFreshHome({ built, workDir, env = {} }) {
  const binary = join(workDir, 'quillmere');
  copyFileSync(built, binary);
  return startApp({
    binary,
    cwd: workDir,
    env: {
      ...process.env,
      HOME: workDir,
      XDG_DATA_HOME: join(workDir, 'data'),
      XDG_CACHE_HOME: join(workDir, 'cache'),
      ...env,
    },
  });
}
