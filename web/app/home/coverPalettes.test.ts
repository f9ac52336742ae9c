import { describe, expect, it } from 'vitest';
import { coverPaletteFor, fnv1a32 } from './coverPalettes';

describe('generated cover palettes', () => {
  it.each([
    ['psychology', 314283236, 'plum'],
    ['', 2166136261, 'amber'],
    ['原文書', 4110017801, 'forest'],
    ['Introduction to Psychology', 896958219, 'rust'],
  ])('%j hashes to %i and takes %s', (title, hash, palette) => {
    expect(fnv1a32(title.toLowerCase())).toBe(hash);
    expect(coverPaletteFor(title).id).toBe(palette);
  });

  it('ignores letter case and surrounding spaces', () => {
    expect(coverPaletteFor('  INTRODUCTION to psychology \n')).toBe(coverPaletteFor('Introduction to Psychology'));
  });
});
