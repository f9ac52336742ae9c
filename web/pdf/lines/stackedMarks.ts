// Dots and accents drawn as glyphs of their own at other heights than the line they stand in:
// the dots of ⋱, ⋮ and ⋰, the dots over a letter (X⃛, X⃜). Each such glyph's box is as tall as
// its type from its own baseline, so a raised dot's box reaches far above the line and the line
// builder gathers the raised dots of a line into a line of their own. Their ink stands inside
// the line's type, though: they are the line's, in their places along it.

import type { TextBox } from './pageTextLines';

/** Text of dots and accents alone. */
const MARKS = /^[\s.\u00b7\u02d9\u00a8\u00b4\u0060\u02c6\u02dc\u00b8\u02da\u02c7\u00af\u02d8\u02dd\u02db\u2024-\u2026\u22c5\u22ee-\u22f1]+$/u;
/** A mark's foot stands at least this far, in the line's type heights, below the top of the line's type. */
const MIN_DEPTH = 0.1;
/** And at most this far below the line's baseline (a dot set under a letter). */
const MAX_DROP = 0.3;
/** A mark set larger than the line's type is no mark of that line. */
const MAX_SIZE_SHARE = 1.1;
/** A line filed under more cells than this is looked at for every mark. */
const MAX_FILED_CELLS = 256;

/** A line as the line builder makes it: its fragments, its box, and the vertical extent of its type. */
export interface MarkedLine<F extends TextBox> extends TextBox {
  fragments: F[];
  bandTop: number;
  bandBottom: number;
}

export interface StackedMarkReading<F extends TextBox, L extends MarkedLine<F>> {
  text(fragment: F): string;
  /** The widest gap between the line and a fragment that is still a space between words. */
  reach(line: L, fragment: F): number;
  /** The widest reach anywhere on the page. */
  widestReach: number;
  /** Whether two lines stand on one baseline. */
  sameRow(a: L, b: L): boolean;
  /** Puts a fragment into a line. */
  add(line: L, fragment: F): void;
  /** Puts all of one line into another, leaving it empty. */
  merge(into: L, from: L): void;
}

function isMarkLine<F extends TextBox>(line: MarkedLine<F>, text: (fragment: F) => string): boolean {
  return line.fragments.every((fragment) => MARKS.test(text(fragment)));
}

/**
 * The fragments (in order of top, then left) in the order the line builder takes them: a dot or
 * accent alone by the middle of its box, nearer its ink, so that a dot raised a little over its
 * line's baseline comes after the text that begins the line and does not give the line its band.
 */
export function inInkOrder<F extends TextBox & { text: string }>(ordered: readonly F[]): readonly F[] {
  if (!ordered.some((fragment) => fragment.text.trim() !== '' && MARKS.test(fragment.text))) return ordered;
  const keyed = ordered.map((fragment) => ({
    fragment,
    top: fragment.text.trim() !== '' && MARKS.test(fragment.text) ? (fragment.top + fragment.bottom) / 2 : fragment.top,
  }));
  return keyed.sort((a, b) => a.top - b.top || a.fragment.left - b.fragment.left).map(({ fragment }) => fragment);
}

/** Whether a mark's ink, at the foot of its box, stands inside the line's type. */
function inkInType<F extends TextBox>(line: MarkedLine<F>, mark: F): boolean {
  const band = line.bandBottom - line.bandTop;
  return (
    mark.bottom - mark.top <= MAX_SIZE_SHARE * band &&
    mark.bottom > line.bandTop + MIN_DEPTH * band &&
    mark.bottom <= line.bandBottom + MAX_DROP * band
  );
}

function gapBetween(line: TextBox, box: TextBox): number {
  return Math.max(box.left - line.right, line.left - box.right, 0);
}

/**
 * The lines of text filed by cells of the page (as wide as the widest reach, as tall as the
 * type), each under the cells its type spans, so that a mark is compared only with lines near it.
 */
class TextLineCells<F extends TextBox, L extends MarkedLine<F>> {
  private readonly cells = new Map<string, L[]>();
  private readonly wide: L[] = [];

  constructor(
    lines: readonly L[],
    private readonly width: number,
    private readonly height: number,
  ) {
    for (const line of lines) {
      const band = line.bandBottom - line.bandTop;
      const [fromX, toX] = [this.column(line.left), this.column(line.right)];
      const [fromY, toY] = [this.row(line.bandTop), this.row(line.bandBottom + MAX_DROP * band)];
      if ((toX - fromX + 1) * (toY - fromY + 1) > MAX_FILED_CELLS) {
        this.wide.push(line);
        continue;
      }
      for (let row = fromY; row <= toY; row += 1) {
        for (let column = fromX; column <= toX; column += 1) {
          const key = `${row}:${column}`;
          const cell = this.cells.get(key);
          if (cell) cell.push(line);
          else this.cells.set(key, [line]);
        }
      }
    }
  }

  private column(x: number): number {
    return Math.floor(x / this.width);
  }

  private row(y: number): number {
    return Math.floor(y / this.height);
  }

  /** The lines filed in the mark's row of cells, within a cell of it either side. */
  near(mark: TextBox): Set<L> {
    const found = new Set<L>(this.wide);
    const row = this.row(mark.bottom);
    for (let column = this.column(mark.left) - 1; column <= this.column(mark.right) + 1; column += 1) {
      for (const line of this.cells.get(`${row}:${column}`) ?? []) found.add(line);
    }
    return found;
  }
}

/**
 * The lines with the dots and accents that the line builder read as lines of their own put into
 * the lines of text they stand in: a line of marks alone whose every mark has its ink inside the
 * type of a line of text, within that line's reach of words, joins it. Lines of text on one row
 * that a mark stands between (kept apart by the gap the raised marks left) become one. A line of
 * marks any of which stands inside no line of text stays as it is.
 */
export function placeStackedMarks<F extends TextBox, L extends MarkedLine<F>>(
  lines: readonly L[],
  typeSize: number,
  reading: StackedMarkReading<F, L>,
): L[] {
  const marks: L[] = [];
  const text: L[] = [];
  for (let index = 0; index < lines.length; index += 1) {
    const line = lines[index];
    if (line.fragments.length > 0) (isMarkLine(line, reading.text) ? marks : text).push(line);
  }
  if (marks.length === 0 || text.length === 0) return [...lines];
  const cells = new TextLineCells<F, L>(text, Math.max(1, reading.widestReach), Math.max(1, typeSize));
  // A line of text merged into another is found under its old cells: each stands for the line it went into.
  const mergedInto = new Map<L, L>();
  const current = (line: L): L => {
    let at = line;
    for (let next = mergedInto.get(at); next !== undefined; next = mergedInto.get(at)) at = next;
    return at;
  };
  for (const markLine of marks) {
    const hosts = markLine.fragments.map((mark) =>
      [...cells.near(mark)].filter((line) => inkInType(line, mark) && gapBetween(line, mark) <= reading.reach(line, mark)),
    );
    if (hosts.some((found) => found.length === 0)) continue;
    const fragments = markLine.fragments.splice(0);
    let first: L | undefined;
    fragments.forEach((mark, index) => {
      const [host, ...others] = [...new Set(hosts[index].map(current))].sort((a, b) => gapBetween(a, mark) - gapBetween(b, mark));
      for (const other of others) {
        if (current(other) !== other || !reading.sameRow(host, other)) continue;
        reading.merge(host, other);
        mergedInto.set(other, host);
      }
      reading.add(host, mark);
      first ??= host;
    });
    // What else the line of marks holds (the spaces drawn on it) goes with its first mark.
    reading.merge(current(first!), markLine);
  }
  return lines.filter((line) => line.fragments.length > 0);
}
