// The math library, loaded with its stylesheet the first time a formula is shown, and the one
// set of typesetting options every formula uses.

export interface MathLibrary {
  renderToString(source: string, options: Record<string, unknown>): string;
}

export type MathLibraryImporter = () => Promise<MathLibrary>;

/**
 * A loader that starts the import on its first call and shares it with every later call. A
 * failed import is not kept: the next call tries again, so a passing network fault does not
 * leave formulas untypeset until the application restarts.
 */
export function createMathLibraryLoader(importer: MathLibraryImporter): () => Promise<MathLibrary> {
  let pending: Promise<MathLibrary> | undefined;
  return () => {
    if (!pending) {
      const attempt = importer();
      pending = attempt;
      attempt.catch(() => {
        if (pending === attempt) pending = undefined;
      });
    }
    return pending;
  };
}

export const loadMathLibrary = createMathLibraryLoader(() =>
  import('./formulaKatex').then((module) => module.default as MathLibrary),
);

/** A fresh options object, with a fresh macro set, for every formula: definitions never leak. */
export function typesetOptions(displayMode: boolean) {
  return {
    displayMode,
    output: 'htmlAndMathml',
    throwOnError: true,
    trust: false,
    maxSize: 20,
    maxExpand: 100,
    macros: {},
  } as const;
}

/** The library's markup for one formula, or undefined when the library rejects it. */
export function typesetFormula(library: MathLibrary, source: string, displayMode: boolean): string | undefined {
  try {
    return library.renderToString(source, typesetOptions(displayMode));
  } catch {
    return undefined;
  }
}
