// Which of a page's fonts are monospaced. pdf.js names a face monospaced only where the file says
// so (a flag many typesetters never set), so a face is also judged by its own advances: every
// text run it sets is as wide as its characters times one fixed share of its size.
import { characterCount } from './characterCount';
import { median } from './median';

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
/**
 * The same for a face whose every run is code: a typesetter that places each character of a run
 * of code on its own grid (set inline in a sentence, say) may set it up to this share narrower.
 */
const CODE_ADVANCE_TOLERANCE = 0.005;
const MIN_AGREEING_RUNS = 3;
/** Two runs that agree are enough where they are code (a page may hold only a listing's first lines). */
const CODE_MARK = /[{}[\]();=<>]/u;
/**
 * Marks only code holds, for the wider tolerance: a backslash, braces, square brackets, semicolons
 * and relations. Round brackets alone do not count: a caption's credit in parentheses is set in a
 * proportional face.
 */
const CODE_ONLY_MARK = /[\\{}[\];=<>]/u;
const AGREEING_SHARE = 0.8;

function advanceShare(item: MeasuredItem, count: number): number | undefined {
  const a = item.transform?.[0];
  const b = item.transform?.[1];
  const size = Math.hypot(a === undefined ? 0 : a, b === undefined ? 0 : b);
  if (!(size > 0) || !(item.width !== undefined && item.width > 0) || count < MIN_RUN_CHARACTERS) return undefined;
  return item.width / (count * size);
}

/** The share most of the runs' shares lie within the tolerance of (their median), and how many do. */
function agreement(shares: readonly number[], tolerance: number): number {
  const middle = median(shares);
  let agreeing = 0;
  for (let index = 0; index < shares.length; index += 1) if (Math.abs(shares[index] - middle) <= tolerance * middle) agreeing += 1;
  return agreeing;
}

/** Whether a face's runs, judged one by one (words and code, each pattern once), all advance alike. */
function advancesAlike(runs: readonly MeasuredItem[]): boolean {
  const shares: number[] = [];
  let code = 0;
  let codeOnly = 0;
  // Runs that differ only in their digits (numbered lines of one pattern) are measured once.
  const seen = new Set<string>();
  for (const run of runs) {
    if (!LETTERS.test(run.str)) continue;
    const share = advanceShare(run, characterCount(run.str));
    if (share === undefined) continue;
    const pattern = run.str.replace(/\d/gu, '');
    if (seen.has(pattern)) continue;
    seen.add(pattern);
    shares.push(share);
    if (CODE_MARK.test(run.str)) code += 1;
    if (CODE_ONLY_MARK.test(run.str)) codeOnly += 1;
  }
  const least = code === shares.length ? 2 : MIN_AGREEING_RUNS;
  if (shares.length < least) return false;
  const agreeing = agreement(shares, codeOnly === shares.length ? CODE_ADVANCE_TOLERANCE : ADVANCE_TOLERANCE);
  return agreeing >= least && agreeing >= AGREEING_SHARE * shares.length;
}

/** Share of a face's runs that must agree at a first look, before they are judged one by one. */
const FIRST_LOOK_SHARE = 0.5;

/** The names of the page's monospaced fonts: those pdf.js names so, and those whose runs all advance alike. */
export function monospacedFontNames(
  items: ReadonlyArray<object>,
  styles: Readonly<Record<string, { fontFamily?: string }>> | undefined,
): Set<string> {
  const names = new Set<string>();
  // A first look at every run's advance: a face most of whose runs differ is set aside at once.
  const runs = new Map<string, { items: MeasuredItem[]; shares: number[]; allCode: boolean }>();
  for (let index = 0; index < items.length; index += 1) {
    const item = items[index] as MeasuredItem;
    const name = item.fontName;
    if (name === undefined || typeof item.str !== 'string' || names.has(name)) continue;
    if (styles?.[name]?.fontFamily === 'monospace') {
      names.add(name);
      continue;
    }
    const share = advanceShare(item, item.str.length);
    if (share === undefined) continue;
    const face = runs.get(name);
    if (face) {
      face.items.push(item);
      face.shares.push(share);
      face.allCode &&= CODE_ONLY_MARK.test(item.str);
    } else {
      runs.set(name, { items: [item], shares: [share], allCode: CODE_ONLY_MARK.test(item.str) });
    }
  }
  for (const [name, face] of runs) {
    if (names.has(name) || face.shares.length < 2) continue;
    const tolerance = face.allCode ? CODE_ADVANCE_TOLERANCE : ADVANCE_TOLERANCE;
    if (agreement(face.shares, tolerance) < FIRST_LOOK_SHARE * face.shares.length) continue;
    if (advancesAlike(face.items)) names.add(name);
  }
  return names;
}
