// A draw of pages from the corpus that the same seed repeats on the same corpus: files are drawn
// without replacement, so a 500-page manual is no likelier than a 4-page paper, then one page of
// each file.

export interface DrawnPage {
  path: string;
  /** From 0. */
  pageIndex: number;
}

/** A 32-bit FNV-1a hash of the seed's text: any seed, words or digits, starts the generator. */
function seedNumber(seed: string): number {
  let hash = 0x811c9dc5;
  for (let i = 0; i < seed.length; i += 1) {
    hash ^= seed.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return hash;
}

/** Mulberry32: numbers from 0 (inclusive) to 1 (exclusive), the same sequence for the same seed. */
function generator(seed: string): () => number {
  let state = seedNumber(seed);
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/**
 * Draws `count` pages, each of another file, from the files of at least `minPages` pages (at
 * least 1); fewer when there are fewer such files. The files' order matters: pass them in a fixed
 * order (the index's is by path).
 */
export function drawPages(
  files: readonly { path: string; pages: number }[],
  { seed, count, minPages = 1 }: { seed: string; count: number; minPages?: number },
): DrawnPage[] {
  const random = generator(seed);
  const pool = files.filter((file) => file.pages >= Math.max(1, minPages));
  const drawn: DrawnPage[] = [];
  while (drawn.length < count && pool.length > 0) {
    const [file] = pool.splice(Math.floor(random() * pool.length), 1);
    drawn.push({ path: file.path, pageIndex: Math.floor(random() * file.pages) });
  }
  return drawn;
}
