// Lets Node run the stand-ins and the benchmarks from their TypeScript sources: Node strips the
// types itself; this hook adds the ".ts" (or a folder's "/index.ts") that the sources leave off
// their relative imports.
import { registerHooks } from 'node:module';

const relative = /^\.{1,2}\//;
const withExtension = /\.[cm]?[jt]sx?$|\.json$/;

registerHooks({
  resolve(specifier, context, nextResolve) {
    try {
      return nextResolve(specifier, context);
    } catch (error) {
      if (!relative.test(specifier) || withExtension.test(specifier)) throw error;
      // A folder's import means its index module, as the bundler reads it.
      if (error?.code === 'ERR_UNSUPPORTED_DIR_IMPORT') return nextResolve(`${specifier.replace(/\/$/, '')}/index.ts`, context);
      if (error?.code !== 'ERR_MODULE_NOT_FOUND') throw error;
      return nextResolve(`${specifier}.ts`, context);
    }
  },
});
