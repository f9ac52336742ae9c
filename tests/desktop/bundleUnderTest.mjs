// Bundles a front-end entry written for a desktop test into one script that the test runs in the
// real program's page; the script sets the global `name` to the entry's exports.
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

const repo = fileURLToPath(new URL('../..', import.meta.url));

/** The script text of `entry` (relative to the repository) as an IIFE assigning `name`. */
export async function bundleUnderTest(entry, name) {
  const [output] = await build({
    configFile: false,
    logLevel: 'warn',
    define: { 'process.env.NODE_ENV': '"production"', __QUILLMERE_LOCAL_DEV__: 'false' },
    build: {
      write: false,
      minify: false,
      target: 'es2022',
      lib: { entry: join(repo, entry), formats: ['iife'], name },
    },
  });
  return output.output.find((chunk) => chunk.type === 'chunk').code;
}
