// Runs a copy of the built program from a fresh folder that is also its home, so that a test sees
// no data or cache but its own.
import { copyFileSync } from 'node:fs';
import { join } from 'node:path';
import { pollUntil, startApp } from './webdriver.mjs';

/**
 * Copies the program over its copy from an earlier start, once that program has ended: a window
 * that is closing may still be writing, and its file cannot be replaced while it runs.
 */
async function copyWhenFree(from, to) {
  // Only "busy" is waited out; any other failure (no such program, say) ends the wait at once.
  let failure;
  await pollUntil(
    () => {
      try {
        copyFileSync(from, to);
        return true;
      } catch (error) {
        if (error?.code === 'ETXTBSY') return false;
        failure = error;
        return true;
      }
    },
    { what: `${to} to be free to replace` },
  );
  if (failure) throw failure;
}

/**
 * Copies `built` into `workDir` and starts the copy there under WebKitWebDriver, with `workDir` as
 * home and its data and cache folders beneath it; `env` adds to those variables.
 */
export async function startInFreshHome({ built, workDir, env = {} }) {
  const binary = join(workDir, 'quillmere');
  await copyWhenFree(built, binary);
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

