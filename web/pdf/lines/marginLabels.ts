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
  return line.preformatted && line.text.length <= MAX_LABEL_LENGTH && !/\s/u.test(line.text);
}

function overlapsAcross(a: TextBox, b: TextBox): boolean {
  return Math.min(a.right, b.right) > Math.max(a.left, b.left);
}

/**
 * Whether a candidate stands in the margin: no other line near it but a candidate reaches into
 * its stretch of the page's width, and a line starts a little to its right.
 */
function standsInMargin(label: PageTextLine, lines: readonly PageTextLine[], candidates: ReadonlySet<PageTextLine>): boolean {
  const reach = NEIGHBOURHOOD * label.framePageHeight;
  const box = label.reading;
  let beside = false;
  for (const other of lines) {
    const { top, bottom, left } = other.reading;
    if (other === label || bottom < box.top - reach || top > box.bottom + reach) continue;
    if (!candidates.has(other) && overlapsAcross(box, other.reading)) return false;
    const gap = left - box.right;
    if (gap >= 0 && gap <= MAX_REACH * label.size && bottom >= box.top && top <= box.bottom + MAX_REACH * label.size) beside = true;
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
    if (stack && above && label.reading.top - above.reading.bottom <= STACK_GAP * Math.max(1, above.size)) stack.push(label);
    else result.push([label]);
  }
  return result;
}

/** A label read on its own: code still, but no line of a listing beside it. */
function standingAlone(label: PageTextLine): PageTextLine {
  return { ...label, marginLabel: true };
}

/**
 * The item line a stack labels: the first line to its right at or below its first label's
 * baseline and near it, or none.
 */
function labelledLine(stack: readonly PageTextLine[], lines: readonly PageTextLine[], labels: ReadonlySet<PageTextLine>): number {
  const first = stack[0];
  const middle = (first.reading.top + first.reading.bottom) / 2;
  const lowest = first.reading.bottom + MAX_REACH * first.size;
  let best = -1;
  lines.forEach((line, index) => {
    if (labels.has(line) || line.reading.left < first.reading.right || line.reading.bottom < middle || line.reading.top > lowest) return;
    const current = lines[best];
    if (!current || line.reading.top < current.reading.top || (line.reading.top === current.reading.top && line.reading.left < current.reading.left)) {
      best = index;
    }
  });
  return best;
}

/** A line's text ends a sentence. */
const SENTENCE_END = /[.!?]["'”’)\]]?$/u;

/** The line a line carries on from is looked for among this many lines before it in reading order. */
const LINES_LOOKED_BACK = 8;
/** Lines of one paragraph differ in type size by at most this share. */
const SAME_SIZE_SHARE = 0.1;
/** How far a paragraph's first line may be set in from the lines under it, in type sizes. */
const MAX_INDENT = 4;

/**
 * The line a prose line carries on from: the line nearest above it, overlapping it across, within
 * two of its steps, set in its type at its left edge (or indented from it, as a paragraph's first
 * line) and filling the measure to its right edge, whose sentence runs on; or -1 where the line
 * opens its paragraph.
 */
function carriedFrom(lines: readonly PageTextLine[], index: number): number {
  const line = lines[index];
  const { size } = line;
  let above = -1;
  for (let at = Math.max(0, index - LINES_LOOKED_BACK); at < index; at += 1) {
    const other = lines[at];
    if (other.reading.bottom > line.reading.top || line.reading.top - other.reading.bottom > 2 * size) continue;
    if (!overlapsAcross(other.reading, line.reading)) continue;
    if (above < 0 || other.reading.bottom > lines[above].reading.bottom) above = at;
  }
  if (above < 0) return -1;
  const other = lines[above];
  const runsOn =
    !other.preformatted &&
    Math.abs(other.size - size) <= SAME_SIZE_SHARE * size &&
    other.reading.left >= line.reading.left - BASELINE_SHARE * size &&
    other.reading.left <= line.reading.left + MAX_INDENT * size &&
    other.reading.right >= line.reading.right - size &&
    !SENTENCE_END.test(other.text.trim());
  return runsOn ? above : -1;
}

/**
 * The first line of the paragraph a prose line stands in, found up the lines it carries on from,
 * as far as a line indented from the one under it.
 */
function paragraphStart(lines: readonly PageTextLine[], index: number): number {
  let start = index;
  for (let above = carriedFrom(lines, start); above >= 0; above = carriedFrom(lines, start)) {
    const indented = lines[above].reading.left > lines[start].reading.left + BASELINE_SHARE * lines[start].size;
    start = above;
    if (indented) break;
  }
  return start;
}

/**
 * The lines of one reading frame, in reading order, with the margin labels read with their
 * items: a stack of labels beside the first line of a paragraph of prose opens that line; one
 * beside a line further down a paragraph (the names it mentions, set in the margin for the index)
 * stands before the paragraph, and one beside code or nothing stands before the item: a line of
 * code of its own (`marginLabel`), never part of the listing or the sentence beside it.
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
  for (const stack of stacks([...labels])) {
    const item = labelledLine(stack, lines, labels);
    if (item < 0) {
      alone.push(...stack.map(standingAlone));
      continue;
    }
    const prose = !lines[item].preformatted && sameBaseline(stack[0], lines[item]);
    const start = prose ? paragraphStart(lines, item) : item;
    if (prose && start === item && !opening.has(item)) opening.set(item, stack);
    else before.set(start, [...(before.get(start) ?? []), ...stack.map(standingAlone)]);
  }
  const placed: PageTextLine[] = [];
  lines.forEach((line, index) => {
    if (labels.has(line)) return;
    placed.push(...(before.get(index) ?? []));
    const stack = opening.get(index);
    // The line takes in the names and the box of the label on its own baseline.
    placed.push(
      stack
        ? {
            ...line,
            text: [...stack.map((label) => label.text), line.text].join(' '),
            page: union([stack[0].page, line.page]),
            reading: union([stack[0].reading, line.reading]),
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
