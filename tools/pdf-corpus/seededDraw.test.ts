import { describe, expect, it } from 'vitest';
import { drawPages } from './seededDraw';

const files = Array.from({ length: 40 }, (_, n) => ({ path: `/corpus/${String(n).padStart(2, '0')}.pdf`, pages: n % 5 }));

describe('drawPages', () => {
  it('draws the same pages for the same seed, and others for another seed', () => {
    const draw = (seed: string) => drawPages(files, { seed, count: 10 });
    expect(draw('quillmere')).toEqual(draw('quillmere'));
    expect(draw('quillmere')).not.toEqual(draw('quillmere2'));
  });

  it('draws each file once, a page inside it, and only files of the pages asked for', () => {
    const drawn = drawPages(files, { seed: 'corpus', count: 20, minPages: 2 });
    expect(drawn).toHaveLength(20);
    expect(new Set(drawn.map((page) => page.path)).size).toBe(20);
    for (const { path, pageIndex } of drawn) {
      const { pages } = files.find((file) => file.path === path)!;
      expect(pages).toBeGreaterThanOrEqual(2);
      expect(pageIndex).toBeGreaterThanOrEqual(0);
      expect(pageIndex).toBeLessThan(pages);
    }
  });

  it.each([
    ['more pages than files', 1, 32],
    ['files of at least four pages', 4, 8],
  ])('draws fewer pages when there are fewer files: %s', (_, minPages, expected) => {
    expect(drawPages(files, { seed: 'corpus', count: 100, minPages })).toHaveLength(expected);
  });
});
