// Names set in the margin beside the text they label: documented code sets the names of the
// macros or functions an item defines in the left margin, beside the item's first line (and one
// under another where an item defines several). They are read with their item: before it, or at
// the start of its first line when a line of prose stands beside them.
import type { PageTextLine, TextBox } from './pageTextLines';

/** The longest name read as a margin label. */
const MAX_LABEL_LENGTH = 48;
/** Beyond this many candidates a page is not documented code: no labels are looked for. */
const MAX_CANDIDATES = 200;
/** How far above or below a label the text column is looked at, as a share of the page's height. */
const NEIGHBOURHOOD = 0.25;
/** How far right of a label its item's text may start, in type sizes. */
const MAX_REACH = 4;
/** Labels one under another at most this far apart (in type sizes) name one item. */
const STACK_GAP = 0.6;
/** Lines whose bottoms differ by at most this share of their size stand on one baseline. */
const BASELINE_SHARE = 0.5;

function isCandidate(line: PageTextLine): boolean {
  return line.inMargin === true || (line.preformatted && line.text.length <= MAX_LABEL_LENGTH && !/\s/u.test(line.text));
}

function overlapsAcross(a: TextBox, b: TextBox): boolean {
  return Math.min(a.right, b.right) > Math.max(a.left, b.left);
}

/**
 * Whether a candidate stands in the margin: no other line near it but a candidate reaches into
 * its stretch of the page's width, and a line starts a little to its right (or, in the right
 * margin, ends a little to its left).
 */
function standsInMargin(label: PageTextLine, lines: readonly PageTextLine[], candidates: ReadonlySet<PageTextLine>): boolean {
  const reach = NEIGHBOURHOOD * label.framePageHeight;
  const box = label.reading;
  const nearGap = (gap: number) => gap >= 0 && gap <= MAX_REACH * label.size;
  let beside = false;
  for (const other of lines) {
    const { top, bottom, left, right } = other.reading;
    if (other === label || bottom < box.top - reach || top > box.bottom + reach) continue;
    if (!candidates.has(other) && overlapsAcross(box, other.reading)) return false;
    const near = nearGap(left - box.right) || (label.inMargin === true && nearGap(box.left - right));
    if (near && bottom >= box.top && top <= box.bottom + MAX_REACH * label.size) beside = true;
  }
  return beside;
}

function sameBaseline(a: PageTextLine, b: PageTextLine): boolean {
  return Math.abs(a.reading.bottom - b.reading.bottom) <= BASELINE_SHARE * Math.max(1, Math.min(a.size, b.size));
}

function union(boxes: readonly TextBox[]): TextBox {
  return {
    left: Math.min(...boxes.map((box) => box.left)),
    top: Math.min(...boxes.map((box) => box.top)),
    right: Math.max(...boxes.map((box) => box.right)),
    bottom: Math.max(...boxes.map((box) => box.bottom)),
  };
}

/** Labels one under another, from the top, that name one item. */
function stacks(labels: PageTextLine[]): PageTextLine[][] {
  const sorted = [...labels].sort((a, b) => a.reading.top - b.reading.top);
  const result: PageTextLine[][] = [];
  for (const label of sorted) {
    const stack = result.at(-1);
    const above = stack?.at(-1);
    const under = above !== undefined && overlapsAcross(above.reading, label.reading);
    if (stack && above && under && label.reading.top - above.reading.bottom <= STACK_GAP * Math.max(1, above.size)) stack.push(label);
    else result.push([label]);
  }
  return result;
}

/** A label read on its own: code still, but no line of a listing beside it. */
function standingAlone(label: PageTextLine): PageTextLine {
  return { ...label, marginLabel: true };
}

/**
 * The item line a stack labels: the first line at or below its first label's baseline and near it
 * (or, where none is, a line beside the label that ends over its middle: a note pushed down by
 * the one above it), starting to its right (or, for a note in the right margin, ending to its
 * left); of lines on one row, the one nearest the label. A note in the left margin labels a line
 * that starts within reach of it: what stands further off on its row (the pieces of a display) is
 * no text beside it; a line left of a note in the right margin ends where its text does, however
 * short.
 */
function labelledLine(stack: readonly PageTextLine[], lines: readonly PageTextLine[], labels: ReadonlySet<PageTextLine>): number {
  const first = stack[0];
  const box = first.reading;
  const middle = (box.top + box.bottom) / 2;
  const lowest = box.bottom + MAX_REACH * first.size;
  const reach = first.inMargin ? MAX_REACH * first.size : Infinity;
  /** How far the line stands off the label across, or undefined where it is not beside it. */
  const offBy = (line: PageTextLine): number | undefined => {
    if (line.reading.left >= box.right) return line.reading.left - box.right;
    if (first.inMargin && line.reading.right <= box.left) return box.left - line.reading.right;
    return undefined;
  };
  const nearest = (lowestBottom: number): number => {
    let best = -1;
    let bestOff = Infinity;
    lines.forEach((line, index) => {
      const off = offBy(line);
      const tooFar = off !== undefined && line.reading.left >= box.right && off > reach;
      if (labels.has(line) || off === undefined || tooFar || line.reading.bottom < lowestBottom || line.reading.top > lowest) return;
      const current = lines[best];
      const sameRow = current !== undefined && line.reading.top < current.reading.bottom && current.reading.top < line.reading.bottom;
      if (!current || (sameRow ? off < bestOff : line.reading.top < current.reading.top)) {
        best = index;
        bestOff = off;
      }
    });
    return best;
  };
  const item = nearest(middle);
  return item >= 0 || !first.inMargin ? item : nearest(box.top);
}

/** A line's text ends a sentence (its closing quotes and the mark of a note after it). */
const SENTENCE_END = /[.!?]["'”’»«›‹)\]]*[⁰¹²³⁴⁵⁶⁷⁸⁹*†‡]*$/u;

/** The line a line carries on from is looked for among this many lines before it in reading order. */
const LINES_LOOKED_BACK = 8;
/** Lines of one paragraph differ in type size by at most this share. */
const SAME_SIZE_SHARE = 0.1;
/** A line set larger than the prose under it by this share is a heading. */
const HEADING_SHARE = 0.05;
/** A line of prose holds at least this many characters. */
const MIN_PROSE_LENGTH = 12;
/** How far a paragraph's first line may be set in from the lines under it, in type sizes. */
const MAX_INDENT = 4;

/** The line nearest above a line, overlapping it across, within two of its steps; -1 where none is. */
function lineAbove(lines: readonly PageTextLine[], index: number): number {
  const line = lines[index];
  let above = -1;
  for (let at = Math.max(0, index - LINES_LOOKED_BACK); at < index; at += 1) {
    const other = lines[at];
    if (other.reading.bottom > line.reading.top || line.reading.top - other.reading.bottom > 2 * line.size) continue;
    if (!overlapsAcross(other.reading, line.reading)) continue;
    if (above < 0 || other.reading.bottom > lines[above].reading.bottom) above = at;
  }
  return above;
}

/** The right edge of the measure a line is set in: the furthest the lines around it that overlap it across reach. */
function measureRight(lines: readonly PageTextLine[], index: number): number {
  const line = lines[index];
  let right = line.reading.right;
  const to = Math.min(lines.length - 1, index + LINES_LOOKED_BACK);
  for (let at = Math.max(0, index - LINES_LOOKED_BACK); at <= to; at += 1) {
    const other = lines[at];
    if (!other.inMargin && overlapsAcross(other.reading, line.reading)) right = Math.max(right, other.reading.right);
  }
  return right;
}

/**
 * Whether a prose line carries on from the line above it: that line is set in its type at its left
 * edge (or indented from it, as a paragraph's first line) and fills the measure to its right edge,
 * and its sentence runs on.
 */
function runsOn(lines: readonly PageTextLine[], above: number, index: number): boolean {
  const line = lines[index];
  const other = lines[above];
  const { size } = line;
  return (
    !other.preformatted &&
    Math.abs(other.size - size) <= SAME_SIZE_SHARE * size &&
    other.reading.left >= line.reading.left - BASELINE_SHARE * size &&
    other.reading.left <= line.reading.left + MAX_INDENT * size &&
    other.reading.right >= measureRight(lines, index) - size &&
    !SENTENCE_END.test(other.text.trim())
  );
}

/**
 * The first line of the paragraph a prose line stands in, found up the lines it carries on from,
 * as far as a line indented from the one under it; `evident` where the page shows that line opens
 * the paragraph (it is indented, or a line stands above it that it does not carry on from), not
 * only that nothing stands above it (the paragraph may run on from the page or column before).
 */
function paragraphStart(lines: readonly PageTextLine[], index: number): { start: number; evident: boolean } {
  let start = index;
  for (;;) {
    const above = lineAbove(lines, start);
    if (above < 0) return { start, evident: false };
    if (!runsOn(lines, above, start)) return { start, evident: true };
    const indented = lines[above].reading.left > lines[start].reading.left + BASELINE_SHARE * lines[start].size;
    start = above;
    if (indented) return { start, evident: true };
  }
}

/**
 * Whether a line is set larger than the prose that follows it (the first line of prose below it
 * among the next lines in reading order, an accent or a script set apart left out): a heading.
 */
function isHeading(lines: readonly PageTextLine[], index: number, labels: ReadonlySet<PageTextLine>): boolean {
  const line = lines[index];
  const to = Math.min(lines.length - 1, index + LINES_LOOKED_BACK);
  for (let at = index + 1; at <= to; at += 1) {
    const next = lines[at];
    if (labels.has(next) || next.preformatted || next.reading.top < line.reading.bottom || next.text.length < MIN_PROSE_LENGTH) continue;
    return line.size > (1 + HEADING_SHARE) * next.size;
  }
  return false;
}

/**
 * The lines of one reading frame, in reading order, with the margin labels read with their
 * items: the labels beside a paragraph of prose open its first line, in their order down the
 * margin, where they stand on that line or the page shows where the paragraph starts (otherwise
 * they stand before it); labels beside code or nothing stand before the item: a line of code of
 * their own (`marginLabel`), never part of the listing or the sentence beside them.
 */
export function placeMarginLabels(lines: readonly PageTextLine[]): PageTextLine[] {
  const candidates = lines.filter(isCandidate);
  if (candidates.length === 0 || candidates.length > MAX_CANDIDATES) return [...lines];
  const candidateSet = new Set(candidates);
  const labels = new Set(candidates.filter((line) => standsInMargin(line, lines, candidateSet)));
  if (labels.size === 0) return [...lines];

  const before = new Map<number, PageTextLine[]>();
  const opening = new Map<number, PageTextLine[]>();
  const alone: PageTextLine[] = [];
  const add = (map: Map<number, PageTextLine[]>, index: number, added: PageTextLine[]) => map.set(index, [...(map.get(index) ?? []), ...added]);
  const labelledHeadings = new Set<number>();
  for (const stack of stacks([...labels])) {
    const item = labelledLine(stack, lines, labels);
    if (item < 0) {
      alone.push(...stack.map(standingAlone));
      continue;
    }
    if (lines[item].preformatted) {
      add(before, item, stack.map(standingAlone));
      continue;
    }
    // A label beside a heading ("M 1" beside "1.1 Über Lizenzkompetenz") opens the heading, which
    // is still told a heading by its own text.
    if (isHeading(lines, item, labels)) {
      add(opening, item, stack);
      labelledHeadings.add(item);
      continue;
    }
    const { start, evident } = paragraphStart(lines, item);
    if (evident || (start === item && sameBaseline(stack[0], lines[item]))) add(opening, start, stack);
    else add(before, start, stack.map(standingAlone));
  }
  const placed: PageTextLine[] = [];
  lines.forEach((line, index) => {
    if (labels.has(line)) return;
    placed.push(...(before.get(index) ?? []));
    const stack = opening.get(index);
    // The line takes in the names, and the boxes of the labels on its own baseline.
    const beside = stack?.filter((label) => sameBaseline(label, line)) ?? [];
    const names = stack?.map((label) => label.text).join(' ') ?? '';
    placed.push(
      stack
        ? {
            ...line,
            text: `${names} ${line.text}`,
            page: union([...beside.map((label) => label.page), line.page]),
            reading: union([...beside.map((label) => label.reading), line.reading]),
            ...(labelledHeadings.has(index) ? { labelLength: names.length + 1 } : {}),
          }
        : line,
    );
  });
  // A label with no item near it stays where its own place puts it among the other lines.
  for (const label of alone) {
    const at = placed.findIndex((line) => line.reading.top > label.reading.top);
    placed.splice(at < 0 ? placed.length : at, 0, label);
  }
  return placed;
}
