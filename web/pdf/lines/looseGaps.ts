/**
 * Justified lines can hold gaps wider than the reach that joins words (a loose line, two spaces
 * after a sentence, a section number before its title). Such a gap parts a line only where the
 * lines around it leave it open too: a gutter between columns, or the gap between the cells of a
 * table, runs on above or below. Where the lines around it run across the gap, the two pieces are
 * one line.
 */

export interface GapBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface LooseGapReading<T extends GapBox> {
  /** The height the line's own type is set in. */
  height(line: T): number;
  /** Whether two lines stand on one baseline. */
  sameRow(a: T, b: T): boolean;
  /** The two lines as one. */
  join(left: T, right: T): T;
}

/** A gap wider than this many times the type's height is never taken for a space. */
const MAX_GAP_SHARE = 4;
/** Lines around a gap are those whose centres stand within this many heights of the line's. */
const AROUND_SHARE = 2.5;
/** At most this many lines on either side of a line (in order of top) are looked at. */
const MAX_LOOKED_AT = 48;

function centreY(box: GapBox): number {
  return (box.top + box.bottom) / 2;
}

/** The nearest line right of the line on its row, within the widest gap, looking at lines near it by top. */
function rightNeighbour<T extends GapBox>(lines: readonly T[], index: number, reading: LooseGapReading<T>): T | undefined {
  const line = lines[index];
  const widest = MAX_GAP_SHARE * reading.height(line);
  let best: T | undefined;
  const from = Math.max(0, index - MAX_LOOKED_AT);
  const to = Math.min(lines.length - 1, index + MAX_LOOKED_AT);
  for (let at = from; at <= to; at += 1) {
    const other = lines[at];
    if (at === index || other.left < line.right || other.left - line.right > widest) continue;
    if (best && other.left >= best.left) continue;
    if (reading.sameRow(line, other)) best = other;
  }
  return best;
}

/**
 * Whether the lines around the gap between `left` and `right` leave it open: some row of them has
 * text on both sides of the gap's middle and none over it (a gutter or the gap between two cells),
 * or none of them runs across the whole gap.
 */
function isOpenGap<T extends GapBox>(lines: readonly T[], index: number, left: T, right: T, reading: LooseGapReading<T>): boolean {
  const middle = (left.right + right.left) / 2;
  const centre = centreY(left);
  const around = AROUND_SHARE * reading.height(left);
  const rows: T[] = [];
  const from = Math.max(0, index - MAX_LOOKED_AT);
  const to = Math.min(lines.length - 1, index + MAX_LOOKED_AT);
  for (let at = from; at <= to; at += 1) {
    const other = lines[at];
    if (other === left || other === right || reading.sameRow(left, other)) continue;
    if (Math.abs(centreY(other) - centre) > around || other.right <= left.left || other.left >= right.right) continue;
    rows.push(other);
  }
  let crossed = false;
  for (const line of rows) {
    // A line that runs across the whole gap: the gap is a space in a paragraph (a margin note's
    // gap ends where the body's lines start, and they do not run across it).
    if (line.left < left.right && line.right > right.left) crossed = true;
    if (line.left < middle && line.right > middle) continue;
    if (line.right > middle) continue;
    // A line ending before the middle: is there text after the middle on its row, and none over it?
    let after = false;
    let over = false;
    for (const other of rows) {
      if (other !== line && !reading.sameRow(line, other)) continue;
      if (other.left >= middle) after = true;
      else if (other.left < middle && other.right > middle) over = true;
    }
    if (after && !over) return true;
  }
  return !crossed;
}

/** The lines (in order of top, then left) with the pieces of one line parted at loose gaps joined again. */
export function joinAcrossLooseGaps<T extends GapBox>(lines: readonly T[], reading: LooseGapReading<T>): T[] {
  const next = new Map<T, T>();
  const joined = new Set<T>();
  lines.forEach((line, index) => {
    const right = rightNeighbour(lines, index, reading);
    if (!right || joined.has(right) || isOpenGap(lines, index, line, right, reading)) return;
    next.set(line, right);
    joined.add(right);
  });
  if (next.size === 0) return [...lines];
  const result: T[] = [];
  for (const line of lines) {
    if (joined.has(line)) continue;
    let whole = line;
    for (let piece = next.get(line); piece; piece = next.get(piece)) whole = reading.join(whole, piece);
    result.push(whole);
  }
  return result;
}
