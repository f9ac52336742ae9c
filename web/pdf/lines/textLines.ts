import { characterCount } from './characterCount';
import { orderByGutters } from './columnOrder';
import { joinAcrossLooseGaps } from './looseGaps';
import { withMarginNotesApart } from './marginNotes';
import { joinSpacedLetters } from './spacedLetters';
import { isStackedOver, withStackedScriptsInTurn } from './stackedScripts';
import { withStrayScriptsPlaced } from './strayScripts';
import { accented, isSpacingAccent, isSpacingAccentAmidSpace, normaliseGlyphForms } from './glyphForms';
import { median } from './median';
import { withDropCapsPlaced } from './dropCaps';
import { CJK_CHAR } from './scripts';
import { sortedBy } from './sortedBy';
import { inInkOrder, placeStackedMarks } from './stackedMarks';
import { collapseWhiteSpace, isWhiteSpaceAt } from './whiteSpace';

/** A run of text with its box; y grows downwards. */
export interface PositionedFragment {
  text: string;
  left: number;
  top: number;
  right: number;
  bottom: number;
  /** Writing direction of the text, where the source knows it; right-to-left lines are joined from the right. */
  dir?: 'ltr' | 'rtl';
  /** Set in a monospaced face, where the source knows it. */
  monospace?: boolean;
  /** The name the source gives the face it is set in, where it names one. */
  face?: string;
}

/** One line of the reading order with the box that covers its fragments. */
export interface PositionedLine {
  text: string;
  left: number;
  top: number;
  right: number;
  bottom: number;
  /** The type size most of the line's characters are set in (the height of their fragments). */
  size: number;
  /** Whether most of the line is set in a monospaced face: a listing, whose spacing is kept. */
  preformatted: boolean;
  /** The width of one character of a preformatted line (0 for other lines). */
  characterWidth: number;
  /** The face the whole line is set in, where the source names its faces and the line keeps to one. */
  face?: string;
  /** Whether a preformatted line opens with a word in a face of prose: a sentence that runs into code. */
  opensWithProse?: boolean;
  /**
   * Whether a line mostly in a face of prose opens with code in a monospaced face: a listing's row
   * whose result, set beside its code, is longer than the code.
   */
  opensWithCode?: boolean;
  /** A note set in the page's outer margin, beside the text block. */
  inMargin?: boolean;
}

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

interface LineGroup extends Box {
  fragments: PositionedFragment[];
  /** Space items drawn on the line: each stands for a space between the fragments around it. */
  spaces: Box[];
  /** The vertical extent of the line's tallest fragment: what later fragments are matched against. */
  bandTop: number;
  bandBottom: number;
  /** Bookkeeping of the open lines: when the line was made, the columns it is filed under, its last visit. */
  made: number;
  filedFrom: number;
  filedTo: number;
  visited: number;
  /** A title set letter-spaced: its gaps are spaces between its letters, never a gutter between columns. */
  letterSpaced?: boolean;
}

const REACH_WIDTH_SHARE = 0.06;
const REACH_HEIGHT_FACTOR = 1.05;
const MIN_OVERLAP_SHARE = 0.5;
const BASELINE_SHARE = 0.5;
const CENTRE_SHARE = 0.4;
const SPACE_GAP_FACTOR = 0.08;
const DUPLICATE_SHARE = 0.15;
const MAX_FILED_COLUMNS = 256;
const MAX_KEPT_COLUMNS = 1024;
/** Found lines up to this many are sorted where they stand; more are sorted as a copy. */
const SORTED_IN_PLACE = 16;
const SUBSCRIPT_SHARE = 0.85;
const SUBSCRIPT_INSIDE_SHARE = 0.25;
const SUBSCRIPT_DEPTH_SHARE = 0.75;
const SUBSCRIPT_MIN_SHARE = 0.4;
const SPACE_BASELINE_SHARE = 0.3;
/** A word gap is at least this share of the type size (closer fragments are pieces of one word). */
const WORD_GAP_MIN_SHARE = 0.15;
/** Same-size neighbours on one baseline differ by at most this share of their size. */
const WORD_GAP_BASELINE_SHARE = 0.15;
/** Gaps measured at a size before the page's own spacing bounds the reach at that size. */
const MIN_WORD_GAPS = 6;
/** Multi-word fragments of a size whose spaces tell its word spacing, where no gaps were measured. */
const MIN_SPACED_FRAGMENTS = 3;
/** A word space against the mean advance of a run of words and their spaces in a proportional face. */
const SPACE_SHARE_OF_ADVANCE = 0.6;
const SPACED_WORDS = /\S\s+\S/u;
/** The reach at a measured size: this many of the page's word gaps, and at least half the size. */
const WORD_GAP_REACH_FACTOR = 3;
const WORD_GAP_REACH_MIN_SHARE = 0.5;

const CLOSING_MARK_START = /^[,.;:!?%\])}，。；：！？、]/u;
const OPENING_MARK_END = /[(\[{（「『《]$/u;
const PAUSE_END = /[,:;]$/u;
const CJK_END = new RegExp(`${CJK_CHAR.source}$`, 'u');
const CJK_START = new RegExp(`^${CJK_CHAR.source}`, 'u');
const LETTER = /\p{L}/u;

function isUsable(fragment: PositionedFragment): boolean {
  return (
    fragment.text.trim() !== '' &&
    Number.isFinite(fragment.left) &&
    Number.isFinite(fragment.top) &&
    Number.isFinite(fragment.right) &&
    Number.isFinite(fragment.bottom) &&
    fragment.right > fragment.left &&
    fragment.bottom > fragment.top
  );
}

function byTopThenLeft(a: Box, b: Box): number {
  return a.top - b.top || a.left - b.left;
}

function height(box: Box): number {
  return box.bottom - box.top;
}

/**
 * Whether a fragment repeats text that another, at least as long, already draws at the same
 * place (a common way to fake bold; pdf.js may merge a copy with the next word): its text occurs
 * in the other's where the other's average character width puts it, within a small tolerance.
 */
function isDrawnOver(copy: PositionedFragment, other: PositionedFragment): boolean {
  const text = copy.text.trim();
  const within = other.text.trim();
  if (text === '' || text.length > within.length) return false;
  const characterWidth = (other.right - other.left) / within.length;
  const tolerance = Math.max(DUPLICATE_SHARE * height(copy), characterWidth / 2);
  if (Math.abs(copy.top - other.top) > tolerance || Math.abs(copy.bottom - other.bottom) > tolerance) return false;
  for (let at = within.indexOf(text); at >= 0; at = within.indexOf(text, at + 1)) {
    if (Math.abs(other.left + at * characterWidth - copy.left) <= tolerance) return true;
  }
  return false;
}

/** Whether a fragment (in order of left) starts before one to its left ends. */
function overlapsAny(byLeft: readonly PositionedFragment[]): boolean {
  let reaching: PositionedFragment | undefined;
  for (const fragment of byLeft) {
    if (reaching && fragment.left < reaching.right) return true;
    if (!reaching || fragment.right > reaching.right) reaching = fragment;
  }
  return false;
}

/** The line's fragments in order of left, without the copies drawn over longer fragments. */
function withoutCopies(fragments: readonly PositionedFragment[]): PositionedFragment[] {
  const byLeft = [...fragments].sort((a, b) => a.left - b.left || a.top - b.top);
  // Only fragments that overlap another can be copies; most lines have none.
  if (!overlapsAny(byLeft)) return byLeft;
  const overlapping = new Set<PositionedFragment>();
  let reaching: PositionedFragment | undefined;
  for (const fragment of byLeft) {
    if (reaching && fragment.left < reaching.right) overlapping.add(fragment).add(reaching);
    if (!reaching || fragment.right > reaching.right) reaching = fragment;
  }
  const longestFirst = [...overlapping].sort((a, b) => b.text.trim().length - a.text.trim().length);
  const kept = new Set<PositionedFragment>();
  for (const fragment of longestFirst) {
    let copy = false;
    for (const other of kept) {
      if (other.left < fragment.right && fragment.left < other.right && isDrawnOver(fragment, other)) {
        copy = true;
        break;
      }
    }
    if (!copy) kept.add(fragment);
  }
  return byLeft.filter((fragment) => !overlapping.has(fragment) || kept.has(fragment));
}

/**
 * Whether a fragment sits on a line: it overlaps the line's band by a real share of the smaller
 * height, and shares its baseline or its vertical centre (within a share of that height), so a
 * subscript joins its line without reaching into the next one.
 */
function sitsOnLine(line: LineGroup, fragment: Box): boolean {
  return sitsInBand(line, fragment.top, fragment.bottom);
}

/** Whether the band of another line, its tallest fragment, sits on the line as a fragment of it would. */
function sharesBand(line: LineGroup, other: LineGroup): boolean {
  return sitsInBand(line, other.bandTop, other.bandBottom);
}

/** Whether what reaches from `top` to `bottom` sits on the line (see `sitsOnLine`). */
function sitsInBand(line: LineGroup, top: number, bottom: number): boolean {
  const smaller = Math.min(line.bandBottom - line.bandTop, bottom - top);
  const overlap = Math.min(line.bandBottom, bottom) - Math.max(line.bandTop, top);
  if (isSubscript(line, top, bottom)) return true;
  if (overlap < MIN_OVERLAP_SHARE * smaller) return false;
  return (
    Math.abs(line.bandBottom - bottom) <= BASELINE_SHARE * smaller ||
    Math.abs((line.bandTop + line.bandBottom) / 2 - (top + bottom) / 2) <= CENTRE_SHARE * smaller
  );
}

/**
 * Whether what reaches from `top` to `bottom` is a subscript of the line: set smaller than the
 * line's type, its top inside the line's band, and hanging below the baseline by less than its
 * own height. Mathematics sets subscripts deep (more than half their height below the baseline),
 * which the shared-baseline test above does not reach.
 */
function isSubscript(line: LineGroup, top: number, bottom: number): boolean {
  const own = bottom - top;
  const band = line.bandBottom - line.bandTop;
  return (
    own <= SUBSCRIPT_SHARE * band &&
    own >= SUBSCRIPT_MIN_SHARE * band &&
    bottom > line.bandBottom &&
    top >= line.bandTop &&
    top <= line.bandBottom - SUBSCRIPT_INSIDE_SHARE * own &&
    bottom - line.bandBottom <= SUBSCRIPT_DEPTH_SHARE * own
  );
}

/** Whether a space item (a sliver on its baseline, where the text content gives it no height) is on the line's baseline. */
function spaceSitsOnLine(line: LineGroup, space: Box): boolean {
  return Math.abs(space.bottom - line.bandBottom) <= SPACE_BASELINE_SHARE * (line.bandBottom - line.bandTop);
}

function addToLine(line: LineGroup, fragment: PositionedFragment): void {
  line.fragments.push(fragment);
  line.left = Math.min(line.left, fragment.left);
  line.top = Math.min(line.top, fragment.top);
  line.right = Math.max(line.right, fragment.right);
  line.bottom = Math.max(line.bottom, fragment.bottom);
  if (height(fragment) > line.bandBottom - line.bandTop) {
    line.bandTop = fragment.top;
    line.bandBottom = fragment.bottom;
  }
}

/**
 * The open lines of one column, in the order they were filed. The first `count` entries are the
 * column's lines; the array keeps its storage as lines leave it (a column is emptied by almost
 * every line of a page and filled again by the next), so filing a line makes no garbage.
 */
interface Column {
  lines: LineGroup[];
  count: number;
}

/**
 * The lines that can still take fragments, filed by columns of the page as wide as the largest
 * reach, so that a fragment is compared only with the lines near it. Fragments come by top (a dot
 * or accent alone by its middle, which no line it sits on ends above), so a line whose band ends
 * above the current top can take no more and is dropped when met.
 */
class OpenLines {
  private readonly cells = new Map<number, Column>();
  /** Lines too wide to file column by column (a damaged item can be miles wide): always compared. */
  private readonly wide: Column = { lines: [], count: 0 };
  private visit = 0;
  /** The lines the last `near` found: its first `foundCount` entries (the storage is kept between visits). */
  readonly found: LineGroup[] = [];
  private foundCount = 0;

  constructor(private readonly cellWidth: number) {}

  private cellOf(x: number): number {
    return Math.floor(x / this.cellWidth);
  }

  private fileUnder(line: LineGroup, from: number, to: number): void {
    for (let cell = from; cell <= to; cell += 1) {
      const column = this.cells.get(cell);
      if (column) {
        column.lines[column.count] = line;
        column.count += 1;
      } else {
        this.cells.set(cell, { lines: [line], count: 1 });
      }
    }
  }

  /** Files a new or grown line under every column it spans that it was not filed under yet. */
  file(line: LineGroup): void {
    const from = this.cellOf(line.left);
    const to = this.cellOf(line.right);
    if (line.filedFrom > line.filedTo && to - from > MAX_FILED_COLUMNS) {
      this.wide.lines[this.wide.count] = line;
      this.wide.count += 1;
      line.filedFrom = -Infinity;
      line.filedTo = Infinity;
      return;
    }
    if (line.filedFrom > line.filedTo) {
      this.fileUnder(line, from, to);
      line.filedFrom = from;
      line.filedTo = to;
      return;
    }
    this.fileUnder(line, from, Math.min(to, line.filedFrom - 1));
    this.fileUnder(line, Math.max(from, line.filedTo + 1), to);
    line.filedFrom = Math.min(from, line.filedFrom);
    line.filedTo = Math.max(to, line.filedTo);
  }

  /**
   * Keeps in the column those lines that can still take a fragment at the box's top, and adds
   * those not yet found in this visit to the found lines; the number kept.
   */
  private take(column: Column, box: Box): number {
    const { lines } = column;
    let kept = 0;
    for (let index = 0; index < column.count; index += 1) {
      const line = lines[index];
      if (line.bandBottom <= box.top || line.fragments.length === 0) continue;
      lines[kept] = line;
      kept += 1;
      if (line.visited === this.visit) continue;
      line.visited = this.visit;
      this.found[this.foundCount] = line;
      this.foundCount += 1;
    }
    column.count = kept;
    return kept;
  }

  /**
   * Takes the open lines of a column. A column left empty is kept for the lines filed there
   * next (a page files each line under the columns the line above it emptied), unless the page
   * has used many columns.
   */
  private collect(cell: number, box: Box): void {
    const column = this.cells.get(cell);
    if (column && this.take(column, box) === 0 && this.cells.size > MAX_KEPT_COLUMNS) this.cells.delete(cell);
  }

  /**
   * Finds the open lines filed within one column of the box: the first entries of `found`, in
   * the order they were made (each line has its own time of making); gives their number.
   */
  near(box: Box): number {
    this.visit += 1;
    this.foundCount = 0;
    this.take(this.wide, box);
    const from = this.cellOf(box.left) - 1;
    const to = this.cellOf(box.right) + 1;
    if (to - from > MAX_FILED_COLUMNS) for (const cell of [...this.cells.keys()]) this.collect(cell, box);
    else for (let cell = from; cell <= to; cell += 1) this.collect(cell, box);
    const { found, foundCount } = this;
    if (foundCount > SORTED_IN_PLACE) {
      const sorted = found.slice(0, foundCount).sort((x, y) => x.made - y.made);
      for (let index = 0; index < foundCount; index += 1) found[index] = sorted[index];
      return foundCount;
    }
    // A handful of lines, mostly in order already: sorted where they stand.
    for (let index = 1; index < foundCount; index += 1) {
      const line = found[index];
      let at = index;
      for (; at > 0 && found[at - 1].made > line.made; at -= 1) found[at] = found[at - 1];
      found[at] = line;
    }
    return foundCount;
  }
}

function isSpaceItem(fragment: PositionedFragment): boolean {
  return (
    fragment.text !== '' &&
    fragment.text.trim() === '' &&
    [fragment.left, fragment.top, fragment.right, fragment.bottom].every(Number.isFinite) &&
    fragment.right >= fragment.left &&
    fragment.bottom > fragment.top
  );
}

function addTo(lists: Map<number, number[]>, bucket: number, value: number): void {
  const list = lists.get(bucket);
  if (list) list.push(value);
  else lists.set(bucket, [value]);
}

/**
 * The gap the page puts between words of each type size (by whole points): the median gap between
 * same-size fragments that follow one another on a baseline a space or more apart, within the
 * widest reach; where the page draws its words in runs instead, the width of a space in its runs
 * of words of that size. Sizes the page shows too little of have none.
 */
function pageWordGaps(ordered: readonly PositionedFragment[], widestReach: (size: number) => number): Map<number, number> {
  const gaps = new Map<number, number[]>();
  const advances = new Map<number, number[]>();
  let previous: PositionedFragment | undefined;
  for (let index = 0; index < ordered.length; index += 1) {
    const fragment = ordered[index];
    if (!isUsable(fragment)) continue;
    const size = height(fragment);
    if (!fragment.monospace && SPACED_WORDS.test(fragment.text)) {
      addTo(advances, Math.round(size), (fragment.right - fragment.left) / characterCount(fragment.text));
    }
    if (previous) {
      const gap = fragment.left - previous.right;
      const sameSize = Math.abs(height(previous) - size) <= WORD_GAP_BASELINE_SHARE * size;
      const sameBaseline = Math.abs(previous.bottom - fragment.bottom) <= WORD_GAP_BASELINE_SHARE * size;
      if (sameSize && sameBaseline && gap >= WORD_GAP_MIN_SHARE * size && gap <= widestReach(size)) {
        addTo(gaps, Math.round(size), gap);
      }
    }
    previous = fragment;
  }
  const measured = new Map<number, number>();
  for (const [bucket, list] of advances) {
    if (list.length >= MIN_SPACED_FRAGMENTS) measured.set(bucket, SPACE_SHARE_OF_ADVANCE * median(list));
  }
  for (const [bucket, list] of gaps) if (list.length >= MIN_WORD_GAPS) measured.set(bucket, median(list));
  return measured;
}

/** The fragments gathered into lines, by top, then left, with the type size of the page (the median fragment height). */
function groupIntoLines(fragments: readonly PositionedFragment[], width: number): { lines: readonly LineGroup[]; typeSize: number } {
  const kept: PositionedFragment[] = [];
  const heights: number[] = [];
  for (let index = 0; index < fragments.length; index += 1) {
    const fragment = fragments[index];
    if (isUsable(fragment)) {
      kept.push(fragment);
      heights.push(height(fragment));
    } else if (isSpaceItem(fragment)) kept.push(fragment);
  }
  const ordered = sortedBy(kept, byTopThenLeft);
  const m = Math.max(1, median(heights));
  const maxReach = REACH_WIDTH_SHARE * width;
  // The reach grows with the larger type of the pair: a word set large keeps its wide spaces. Where
  // the page sets enough words of that size apart, it is bounded by their spacing, so a margin note
  // or a column a little further off is not taken for the next word. A gap that runs down the page
  // as a gutter is found by the column split, which parts a line joined across it.
  const widestReach = (size: number) => Math.min(maxReach, REACH_HEIGHT_FACTOR * Math.max(m, size));
  const wordGaps = pageWordGaps(ordered, widestReach);
  const reachOf = (line: LineGroup, fragment: Box) => {
    const size = Math.max(line.bandBottom - line.bandTop, height(fragment));
    const reach = widestReach(size);
    const gap = wordGaps.size === 0 ? undefined : wordGaps.get(Math.round(size));
    return gap === undefined ? reach : Math.min(reach, Math.max(WORD_GAP_REACH_MIN_SHARE * size, WORD_GAP_REACH_FACTOR * gap));
  };
  const lines: LineGroup[] = [];
  const open = new OpenLines(maxReach);
  // The lines the fragment could join: the first `candidateCount` entries (the storage is kept).
  const candidates: LineGroup[] = [];
  const inInk = inInkOrder(ordered);
  for (let index = 0; index < inInk.length; index += 1) {
    const fragment = inInk[index];
    const space = isSpaceItem(fragment);
    const centre = (fragment.top + fragment.bottom) / 2;
    let candidateCount = 0;
    let best: LineGroup | undefined;
    let bestDistance = Infinity;
    const nearCount = open.near(fragment);
    for (let index = 0; index < nearCount; index += 1) {
      const line = open.found[index];
      const gap = Math.max(fragment.left - line.right, line.left - fragment.right, 0);
      if (gap > reachOf(line, fragment) || !(space ? spaceSitsOnLine(line, fragment) : sitsOnLine(line, fragment))) continue;
      candidates[candidateCount] = line;
      candidateCount += 1;
      const distance = Math.abs((line.bandTop + line.bandBottom) / 2 - centre);
      if (distance < bestDistance) {
        best = line;
        bestDistance = distance;
      }
    }
    if (space) {
      // A space item only marks a space on a line its words make; it neither makes nor grows one.
      best?.spaces.push(pickBox(fragment));
    } else if (best) {
      // A fragment that bridges two pieces of one line joins them.
      for (let index = 0; index < candidateCount; index += 1) {
        const other = candidates[index];
        if (other !== best && sharesBand(best, other)) {
          for (const piece of other.fragments) addToLine(best, piece);
          best.spaces.push(...other.spaces);
          other.fragments = [];
        }
      }
      addToLine(best, fragment);
      open.file(best);
    } else {
      const line: LineGroup = {
        left: fragment.left,
        top: fragment.top,
        right: fragment.right,
        bottom: fragment.bottom,
        fragments: [fragment],
        spaces: [],
        bandTop: fragment.top,
        bandBottom: fragment.bottom,
        made: lines.length,
        filedFrom: 0,
        filedTo: -1,
        visited: 0,
      };
      lines.push(line);
      open.file(line);
    }
  }
  const placed = placeStackedMarks<PositionedFragment, LineGroup>(lines, m, {
    text: (fragment) => fragment.text,
    reach: reachOf,
    widestReach: maxReach,
    sameRow: sharesBand,
    add: addToLine,
    merge: (into, from) => {
      for (const piece of from.fragments) addToLine(into, piece);
      into.spaces.push(...from.spaces);
      from.fragments = [];
      from.spaces = [];
    },
  });
  return { lines: sortedBy(placed.filter((line) => line.fragments.length > 0), byTopThenLeft), typeSize: m };
}

function pickBox(box: Box): Box {
  return { left: box.left, top: box.top, right: box.right, bottom: box.bottom };
}

/** Two pieces of one line as one line. */
function joinedLines(left: LineGroup, right: LineGroup): LineGroup {
  const line: LineGroup = { ...left, fragments: [...left.fragments], spaces: [...left.spaces, ...right.spaces] };
  for (const fragment of right.fragments) addToLine(line, fragment);
  return line;
}

/** The line parted at x: its fragments left of x and those right of it, where none crosses x. */
function splitAt(line: LineGroup, x: number): [LineGroup, LineGroup] | undefined {
  const byLeft = [...line.fragments].sort((a, b) => a.left - b.left);
  const leftPart = byLeft.filter((fragment) => fragment.right <= x);
  const rightPart = byLeft.filter((fragment) => fragment.left >= x);
  if (leftPart.length === 0 || rightPart.length === 0 || leftPart.length + rightPart.length !== byLeft.length) return undefined;
  const pieceOf = (fragments: PositionedFragment[]): LineGroup => {
    const piece: LineGroup = { ...line, ...pickBox(fragments[0]), fragments: [], spaces: [] };
    for (const fragment of fragments) addToLine(piece, fragment);
    piece.spaces = line.spaces.filter((space) => space.left >= piece.left && space.right <= piece.right);
    return piece;
  };
  return [pieceOf(leftPart), pieceOf(rightPart)];
}

function needsSpace(previous: string, next: string, gap: number, fontSize: number): boolean {
  return (
    gap > SPACE_GAP_FACTOR * fontSize &&
    !CLOSING_MARK_START.test(next) &&
    !OPENING_MARK_END.test(previous) &&
    !(CJK_END.test(previous) && CJK_START.test(next))
  );
}

/** Whether most of the line's lettered text is written right to left. */
function isRightToLeft(fragments: readonly PositionedFragment[]): boolean {
  // Only fragments written right to left weigh for it: a line without one needs no count.
  if (!fragments.some((fragment) => fragment.dir === 'rtl')) return false;
  let balance = 0;
  for (const fragment of fragments) {
    if (fragment.dir === undefined || !LETTER.test(fragment.text)) continue;
    balance += fragment.dir === 'rtl' ? fragment.text.length : -fragment.text.length;
  }
  return balance > 0;
}

function characterWidth(fragment: PositionedFragment, length: number): number {
  return (fragment.right - fragment.left) / Math.max(1, length);
}

/** Whether a fragment (in order of left) starts before the one just before it ends. */
function overlapsPrevious(byLeft: readonly PositionedFragment[]): boolean {
  for (let index = 1; index < byLeft.length; index += 1) if (!(byLeft[index].left >= byLeft[index - 1].right)) return true;
  return false;
}

/**
 * Drops the start of a fragment that repeats the end of the fragment before it at the same
 * place: a copy drawn over the same glyphs at a small offset (overprint, shadow, fake bold set
 * glyph by glyph), which the text content gives as runs that overlap ("Te", "es", "st", "t").
 */
function withoutOverprintedStarts(byLeft: PositionedFragment[]): PositionedFragment[] {
  if (!overlapsPrevious(byLeft)) return byLeft;
  return byLeft.map((fragment, index) => {
    const previous = byLeft[index - 1];
    if (!previous || fragment.left >= previous.right) return fragment;
    const before = [...previous.text.trim()];
    const own = [...fragment.text.trim()];
    const tolerance = Math.max(DUPLICATE_SHARE * height(fragment), characterWidth(previous, before.length) / 2);
    if (Math.abs(fragment.top - previous.top) > tolerance || Math.abs(fragment.bottom - previous.bottom) > tolerance) return fragment;
    for (let k = Math.min(before.length, own.length); k > 0; k -= 1) {
      if (before.slice(before.length - k).join('') !== own.slice(0, k).join('')) continue;
      const at = previous.left + (before.length - k) * characterWidth(previous, before.length);
      if (Math.abs(at - fragment.left) > tolerance) continue;
      const left = fragment.left + k * characterWidth(fragment, own.length);
      return { ...fragment, text: own.slice(k).join(''), left: Math.min(left, fragment.right) };
    }
    return fragment;
  });
}

/**
 * Puts an accent drawn as a glyph of its own into the fragment it sits over, after the character
 * beneath it, so that it combines with that letter; an accent over nothing stays where it is.
 */
function withAccentsPlaced(byLeft: PositionedFragment[]): PositionedFragment[] {
  if (!byLeft.some((fragment) => isSpacingAccentAmidSpace(fragment.text))) return byLeft;
  const placed = [...byLeft];
  for (const accent of byLeft) {
    const mark = accent.text.trim();
    if (!isSpacingAccent(mark)) continue;
    const centre = (accent.left + accent.right) / 2;
    const at = placed.findIndex(
      (other) => other !== accent && !isSpacingAccent(other.text.trim()) && other.left <= centre && centre <= other.right,
    );
    if (at < 0) continue;
    const over = placed[at];
    const chars = [...over.text.trim()];
    const index = Math.min(chars.length - 1, Math.floor((centre - over.left) / characterWidth(over, chars.length)));
    const combined = accented(chars[index], mark);
    if (combined === undefined) continue;
    chars[index] = combined;
    placed[at] = { ...over, text: chars.join('') };
    placed.splice(placed.indexOf(accent), 1);
  }
  return placed;
}

/** The height most of the fragments' characters are set at. */
function typeSize(fragments: readonly PositionedFragment[]): number {
  const first = height(fragments[0]);
  if (fragments.every((fragment) => height(fragment) === first)) return first;
  const weighted = fragments
    .map((fragment) => ({ size: height(fragment), count: characterCount(fragment.text.trim()) }))
    .sort((a, b) => a.size - b.size);
  const total = weighted.reduce((sum, entry) => sum + entry.count, 0);
  let seen = 0;
  for (const entry of weighted) {
    seen += entry.count;
    if (seen * 2 > total) return entry.size;
  }
  return weighted.at(-1)?.size ?? 0;
}

/** A fragment that holds a letter or a digit (a space or a mark may come in any face). */
const WORD_CHARACTER = /[\p{L}\p{N}]/u;

/** The face every word of the line is set in, where its fragments name their faces and keep to one. */
function lineFace(fragments: readonly PositionedFragment[]): string | undefined {
  let face: string | undefined;
  for (const fragment of fragments) {
    if (!WORD_CHARACTER.test(fragment.text)) continue;
    if (fragment.face === undefined || (face !== undefined && fragment.face !== face)) return undefined;
    face = fragment.face;
  }
  return face;
}

function centreOf(box: Box): number {
  return (box.left + box.right) / 2;
}

const NOTE_MARK = /^(?:\d{1,3}|[*†‡])$/u;
const NOTE_MARK_SHARE = 0.8;
const NOTE_RAISE_SHARE = 0.2;
/** Where a note's reference mark follows: the end of a word of two letters or more, or of a sentence. */
const NOTE_MARK_AFTER = /(?:\p{L}{2}|[.,;:!?)\]"'”’])$/u;
const SUPERSCRIPT_DIGITS = '⁰¹²³⁴⁵⁶⁷⁸⁹';

function superscript(mark: string): string {
  return mark.replace(/\d/gu, (digit) => SUPERSCRIPT_DIGITS[Number(digit)]);
}

/**
 * Whether a fragment is a note's mark: a number (or *, †, ‡) set smaller than the line and
 * raised above its baseline. A raised number after a single letter is an exponent, not a mark.
 */
function isRaisedMark(fragment: PositionedFragment, piece: string, line: LineGroup, size: number): boolean {
  const own = height(fragment);
  return own <= NOTE_MARK_SHARE * size && fragment.bottom <= line.bandBottom - NOTE_RAISE_SHARE * own && NOTE_MARK.test(piece);
}

/** The line's text; `size` is the type size most of it is set in. */
function lineText(line: LineGroup, size: number): string {
  const rightToLeft = isRightToLeft(line.fragments);
  const byLeft = withoutCopies(line.fragments);
  const fragments = rightToLeft
    ? byLeft.sort((a, b) => b.right - a.right || a.top - b.top)
    : withStackedScriptsInTurn(withAccentsPlaced(withoutOverprintedStarts(byLeft)), size);
  // Space items in reading order: one between two fragments stands for a space there.
  const spaces = line.spaces.map(centreOf).sort((a, b) => (rightToLeft ? b - a : a - b));
  const before = (a: number, b: number) => (rightToLeft ? a > b : a < b);
  let nextSpace = 0;
  let text = '';
  let spaceAfter = false;
  fragments.forEach((fragment, index) => {
    const piece = collapseWhiteSpace(fragment.text);
    const spaceBefore = spaceAfter || (fragment.text !== '' && isWhiteSpaceAt(fragment.text, 0));
    const centre = centreOf(fragment);
    let spaced = false;
    while (nextSpace < spaces.length && before(spaces[nextSpace], centre)) {
      spaced = true;
      nextSpace += 1;
    }
    if (piece === '') {
      spaceAfter ||= fragment.text !== '';
      return;
    }
    spaceAfter = isWhiteSpaceAt(fragment.text, fragment.text.length - 1);
    if (!rightToLeft && isRaisedMark(fragment, piece, line, size)) {
      // A note's number opening the line is the note's own; after a word it is a reference to
      // a note, kept as a superscript on the word, apart from the text that follows.
      if (text === '' || NOTE_MARK_AFTER.test(text)) {
        text = text === '' ? piece : text + superscript(piece);
        spaceAfter = true;
        return;
      }
    }
    if (text === '') {
      text = piece;
      return;
    }
    const previous = fragments[index - 1];
    const gap = rightToLeft ? previous.left - fragment.right : fragment.left - previous.right;
    const fontSize = Math.max(1, Math.min(height(previous), height(fragment)));
    // A script set under the one before it is read after it, a space apart.
    const drawnSpace = spaced || spaceBefore || (!rightToLeft && isStackedOver(previous, fragment, size));
    // A space drawn after a comma, colon or semicolon stands before a full stop too: dots that open
    // the next item (an ellipsis, the dots of a symbol, ".NET").
    const dotsAfterPause = drawnSpace && piece.startsWith('.') && PAUSE_END.test(text);
    text += dotsAfterPause || needsSpace(text, piece, drawnSpace ? Infinity : gap, fontSize) ? ` ${piece}` : piece;
  });
  return normaliseGlyphForms(text);
}

const PREFORMATTED_SHARE = 0.8;
const LINE_NUMBER = /^\d{1,6}$/u;
const BULLET_START = /^[•◦▪‣∙●]/u;

const PLACEHOLDER_MARK = /[〈⟨〉⟩]/u;
const PLACEHOLDER_OPEN = /[〈⟨]/u;
const PLACEHOLDER_CLOSE = /[〉⟩]/u;

/**
 * How many characters of the line's fragments in a face of prose stand in a placeholder between
 * angle brackets ("⟨options⟩"): the argument a command takes, which its syntax sets in the face
 * of prose amid the code. The brackets and what they hold may come as fragments of their own.
 */
function placeholderCharacters(fragments: readonly PositionedFragment[]): number {
  if (!fragments.some((fragment) => !fragment.monospace && PLACEHOLDER_MARK.test(fragment.text))) return 0;
  let count = 0;
  let open = false;
  for (const fragment of [...fragments].sort((a, b) => a.left - b.left)) {
    if (fragment.monospace) {
      open = false;
      continue;
    }
    for (const character of fragment.text.trim()) {
      if (PLACEHOLDER_OPEN.test(character)) open = true;
      if (open) count += 1;
      if (PLACEHOLDER_CLOSE.test(character)) open = false;
    }
  }
  return count;
}

/**
 * Whether most of the line's characters are set in a monospaced face, and are the ASCII that
 * listings are written in (CJK faces are monospaced too, and set prose). A command's placeholders
 * count as its code.
 */
function isPreformatted(fragments: readonly PositionedFragment[]): boolean {
  if (!fragments.some((fragment) => fragment.monospace)) return false;
  let mono = 0;
  let ascii = 0;
  let all = 0;
  // A listing's line number may be set in another face: it does not count.
  let first = fragments[0];
  for (const fragment of fragments) if (fragment.left < first.left) first = fragment;
  for (const fragment of fragments) {
    const text = fragment.text.trim();
    if (fragment === first && !fragment.monospace && LINE_NUMBER.test(text)) continue;
    all += text.length;
    if (fragment.monospace) mono += text.length;
    ascii += text.replace(/[^\x20-\x7e〈⟨〉⟩]/gu, '').length;
  }
  mono += placeholderCharacters(fragments);
  // A list item's bullet may come in a face pdf.js calls monospaced: a bulleted line is prose.
  return all > 0 && mono >= PREFORMATTED_SHARE * all && ascii >= PREFORMATTED_SHARE * all && !BULLET_START.test(first.text.trim());
}

const WORD_START = /^\p{L}/u;

/** Whether the line's leftmost fragment is a word set in a face that is not monospaced. */
function opensWithProseWord(fragments: readonly PositionedFragment[]): boolean {
  let first = fragments[0];
  for (const fragment of fragments) if (fragment.left < first.left) first = fragment;
  return !first.monospace && WORD_START.test(first.text.trim());
}

/** The least characters of code a line in a face of prose must open with to open with code. */
const MIN_CODE_OPENING = 4;
const CODE_OPENING = /^[\x20-\x7e]+$/u;
/** Marks only code holds: a backslash, braces, square brackets, semicolons and relations. */
const CODE_MARK = /[\\{}[\];=<>]/u;

/**
 * Whether the line's leftmost fragment is code: ASCII in a monospaced face, with a mark only code
 * holds (a face of CJK prose is monospaced too).
 */
function opensWithCodeFragment(fragments: readonly PositionedFragment[]): boolean {
  let first = fragments[0];
  for (const fragment of fragments) if (fragment.left < first.left) first = fragment;
  const text = first.text.trim();
  return Boolean(first.monospace) && text.length >= MIN_CODE_OPENING && CODE_OPENING.test(text) && CODE_MARK.test(text);
}

/** The width of one character of the line's monospaced fragments. */
function monospaceWidth(fragments: readonly PositionedFragment[]): number {
  const widths = fragments
    .filter((fragment) => fragment.monospace && fragment.text.length > 0)
    .map((fragment) => (fragment.right - fragment.left) / characterCount(fragment.text));
  return median(widths);
}

/**
 * A listing's line: its fragments with the spaces the gaps between them hold (in characters of
 * the face), white space inside them kept. A line number set in a face of its own stays a word
 * apart from its code, however close the code is set to it (code at the numbers' margin). Where
 * the face changes, a gap of a word space in the prose face (narrower than a character of the
 * code's) is a space: a sentence's words around an address or a command keep theirs.
 */
function preformattedText(line: LineGroup, characterWidth: number): string {
  const fragments = [...line.fragments].sort((a, b) => a.left - b.left);
  let text = '';
  let right = fragments[0].left;
  const [first] = fragments;
  let previous = first;
  for (const fragment of fragments) {
    const gap = fragment.left - right;
    const spaces = text === '' || characterWidth <= 0 ? 0 : Math.max(0, Math.round(gap / characterWidth));
    const afterNumber = text !== '' && !first.monospace && fragment.monospace && LINE_NUMBER.test(text);
    const faceChange =
      text !== '' &&
      Boolean(previous.monospace) !== Boolean(fragment.monospace) &&
      gap > SPACE_GAP_FACTOR * Math.min(height(previous), height(fragment)) &&
      !isWhiteSpaceAt(text, text.length - 1) &&
      !isWhiteSpaceAt(fragment.text, 0);
    text += ' '.repeat(afterNumber || faceChange ? Math.max(1, spaces) : spaces) + fragment.text;
    right = Math.max(right, fragment.right);
    previous = fragment;
  }
  return normaliseGlyphForms(text.replace(/\s+$/u, '').replace(/^\s+/u, ''));
}

/**
 * Groups fragments into lines and returns them in reading order (columns, full-width lines). The
 * frame's height is given for a page's lines: a sheet wider than it is tall may hold two pages.
 */
export function orderPositionedTextLines(fragments: readonly PositionedFragment[], width: number, height?: number): PositionedLine[] {
  if (!(width > 0)) throw new RangeError('Page width must be positive');
  const { lines: grouped, typeSize: pageTypeSize } = groupIntoLines(withDropCapsPlaced(fragments), width);
  const withScripts = withStrayScriptsPlaced(grouped, {
    fragments: (line) => line.fragments,
    merge: (line, script) => {
      for (const fragment of script.fragments) addToLine(line, fragment);
      line.spaces.push(...script.spaces);
    },
  });
  const spaced = joinSpacedLetters(withScripts, {
    text: (line) => (line.fragments.length === 1 ? line.fragments[0].text : ''),
    height: (line) => line.bandBottom - line.bandTop,
    sameRow: sharesBand,
    join: (left, right) => ({ ...joinedLines(left, right), letterSpaced: true }),
  });
  const found = joinAcrossLooseGaps(spaced, {
    height: (line) => line.bandBottom - line.bandTop,
    sameRow: sharesBand,
    join: joinedLines,
  });
  // A page's lines are read within its frame; a selection has no margins.
  const { lines: parted, notes } =
    height === undefined
      ? { lines: found, notes: new Set<LineGroup>() }
      : withMarginNotesApart(found, { width, height, typeSize: pageTypeSize, fragments: (line) => line.fragments, split: splitAt });
  const lines = orderByGutters(parted, {
    width,
    height,
    typeSize: pageTypeSize,
    fragments: (line) => (line.letterSpaced ? [line] : line.fragments),
    split: splitAt,
  });
  const result: PositionedLine[] = [];
  for (let index = 0; index < lines.length; index += 1) {
    const line = lines[index];
    const preformatted = isPreformatted(line.fragments);
    const characterWidth = preformatted ? monospaceWidth(line.fragments) : 0;
    const size = typeSize(line.fragments);
    const text = preformatted ? preformattedText(line, characterWidth) : lineText(line, size);
    if (text !== '') {
      const positioned: PositionedLine = { text, left: line.left, top: line.top, right: line.right, bottom: line.bottom, size, preformatted, characterWidth };
      if (preformatted && opensWithProseWord(line.fragments)) positioned.opensWithProse = true;
      if (!preformatted && opensWithCodeFragment(line.fragments)) positioned.opensWithCode = true;
      if (notes.has(line)) positioned.inMargin = true;
      const face = lineFace(line.fragments);
      if (face !== undefined) positioned.face = face;
      result.push(positioned);
    }
  }
  return withoutStrokesOverText(result);
}

/** Glyphs that carry no text (control codes), as a font draws a stroke or a rule with them. */
const GLYPHS_WITHOUT_TEXT = /^[\p{Cc}\s]+$/u;
const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;

/**
 * The lines without those drawn over a line of text in glyphs that carry no text: a stroke that
 * cancels a word, set a little off its baseline. Read as a line of its own it would part the
 * sentence it crosses; a page whose text is all such glyphs keeps them, as nothing else overlaps.
 */
function withoutStrokesOverText(lines: PositionedLine[]): PositionedLine[] {
  if (!lines.some((line) => GLYPHS_WITHOUT_TEXT.test(line.text))) return lines;
  const overText = (stroke: PositionedLine) =>
    lines.some(
      (line) =>
        line !== stroke &&
        LETTER_OR_DIGIT.test(line.text) &&
        line.left <= stroke.left &&
        line.right >= stroke.right &&
        line.top < stroke.bottom &&
        stroke.top < line.bottom,
    );
  return lines.filter((line) => !GLYPHS_WITHOUT_TEXT.test(line.text) || !overText(line));
}

const SPACE_BEFORE_CLOSING = /\s+(?=[,.;:!?%\])}，。；：！？、])/gu;
const SPACE_AFTER_FULL_WIDTH_OPENING = /(?<=[（「『《])\s+/gu;
const SPACE_BETWEEN_CJK = new RegExp(`(?<=${CJK_CHAR.source})\\s+(?=${CJK_CHAR.source})`, 'gu');

/** Orders the fragments of a selection and joins them into one quotable text. */
export function orderSelectionFragments(
  fragments: readonly PositionedFragment[],
  width: number,
): { text: string; lines: string[] } {
  const lines = orderPositionedTextLines(fragments, width).map((line) => line.text);
  const text = lines
    .join(' ')
    .replace(SPACE_BEFORE_CLOSING, '')
    .replace(SPACE_AFTER_FULL_WIDTH_OPENING, '')
    .replace(SPACE_BETWEEN_CJK, '')
    .trim();
  return { text, lines };
}
