// Lets Node run the stand-ins and the benchmarks from their TypeScript sources: Node strips the
// types itself; this hook adds the ".ts" that the sources leave off their relative imports.
import { registerHooks } from 'node:module';

const relative = /^\.{1,2}\//;
const withExtension = /\.[cm]?[jt]sx?$|\.json$/;

registerHooks({
  resolve(specifier, context, nextResolve) {
    try {
      return nextResolve(specifier, context);
    } catch (error) {
      if (error?.code !== 'ERR_MODULE_NOT_FOUND' || !relative.test(specifier) || withExtension.test(specifier)) {
        throw error;
      }
      return nextResolve(`${specifier}.ts`, context);
    }
  },
});
