// Which of a page's fonts are monospaced. pdf.js names a face monospaced only where the file says
// so (a flag many typesetters never set), so a face is also judged by its own advances: every
// text run it sets is as wide as its characters times one fixed share of its size.
import { characterCount } from './characterCount';

interface MeasuredItem {
  str: string;
  fontName?: string;
  width?: number;
  transform?: number[];
}

/** Runs measured: at least this many characters, two of them letters. */
const MIN_RUN_CHARACTERS = 4;
const LETTERS = /\p{L}.*\p{L}/su;
/** How far a run's advance per character may stray from the face's, as a share of it. */
const ADVANCE_TOLERANCE = 0.0005;
const MIN_AGREEING_RUNS = 3;
/** Two runs that agree are enough where they are code (a page may hold only a listing's first lines). */
const CODE_MARK = /[{}[\]();=<>]/u;
const AGREEING_SHARE = 0.8;

function advanceShare(item: MeasuredItem): number | undefined {
  const [a = 0, b = 0] = item.transform ?? [];
  const size = Math.hypot(a, b);
  const count = characterCount(item.str);
  if (!(size > 0) || !(item.width !== undefined && item.width > 0) || count < MIN_RUN_CHARACTERS) return undefined;
  if (!LETTERS.test(item.str)) return undefined;
  return item.width / (count * size);
}

/** The names of the page's monospaced fonts: those pdf.js names so, and those whose runs all advance alike. */
export function monospacedFontNames(
  items: ReadonlyArray<object>,
  styles: Readonly<Record<string, { fontFamily?: string }>> | undefined,
): Set<string> {
  const names = new Set<string>();
  const shares = new Map<string, number[]>();
  const code = new Map<string, number>();
  // Runs that differ only in their digits (numbered lines of one pattern) are measured once.
  const seen = new Set<string>();
  for (const item of items as ReadonlyArray<MeasuredItem>) {
    const name = item.fontName;
    if (name === undefined || typeof item.str !== 'string') continue;
    if (styles?.[name]?.fontFamily === 'monospace') {
      names.add(name);
      continue;
    }
    const share = advanceShare(item);
    if (share === undefined) continue;
    const pattern = `${name}\u0000${item.str.replace(/\d/gu, '')}`;
    if (seen.has(pattern)) continue;
    seen.add(pattern);
    const list = shares.get(name);
    if (list) list.push(share);
    else shares.set(name, [share]);
    if (CODE_MARK.test(item.str)) code.set(name, (code.get(name) ?? 0) + 1);
  }
  for (const [name, list] of shares) {
    const least = code.get(name) === list.length ? 2 : MIN_AGREEING_RUNS;
    if (names.has(name) || list.length < least) continue;
    const sorted = [...list].sort((x, y) => x - y);
    const middle = sorted[Math.floor(sorted.length / 2)];
    const agreeing = list.filter((share) => Math.abs(share - middle) <= ADVANCE_TOLERANCE * middle).length;
    if (agreeing >= least && agreeing >= AGREEING_SHARE * list.length) names.add(name);
  }
  return names;
}
