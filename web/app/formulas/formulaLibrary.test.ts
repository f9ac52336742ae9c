import { describe, expect, it, vi } from 'vitest';
import { createMathLibraryLoader, typesetFormula, typesetOptions, type MathLibrary } from './formulaLibrary';

const library: MathLibrary = { renderToString: (source) => `<b>${source}</b>` };

describe('createMathLibraryLoader', () => {
  it('imports once and shares the result', async () => {
    const importer = vi.fn(async () => library);
    const load = createMathLibraryLoader(importer);
    expect(await Promise.all([load(), load()])).toEqual([library, library]);
    await load();
    expect(importer).toHaveBeenCalledTimes(1);
  });

  it('shares a failure among waiting callers and tries again on the next need', async () => {
    const importer = vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValueOnce(library);
    const load = createMathLibraryLoader(importer);
    const first = load();
    const second = load();
    await expect(first).rejects.toThrow('offline');
    await expect(second).rejects.toThrow('offline');
    await expect(load()).resolves.toBe(library);
    expect(importer).toHaveBeenCalledTimes(2);
  });
});

describe('typesetFormula', () => {
  it('passes the fixed options with a fresh macro set each time', () => {
    const seen: Array<Record<string, unknown>> = [];
    const spy: MathLibrary = {
      renderToString: (_source, options) => {
        seen.push(options);
        return '';
      },
    };
    typesetFormula(spy, 'a', true);
    typesetFormula(spy, 'b', false);
    expect(seen[0]).toEqual({ displayMode: true, output: 'htmlAndMathml', throwOnError: true, trust: false, maxSize: 20, maxExpand: 100, macros: {} });
    expect(seen[1]).toEqual(typesetOptions(false));
    expect(seen[0].macros).not.toBe(seen[1].macros);
  });

  it('gives nothing when the library rejects the formula', () => {
    const failing: MathLibrary = {
      renderToString: () => {
        throw new Error('ParseError');
      },
    };
    expect(typesetFormula(failing, '\\bad', false)).toBeUndefined();
  });
});
