// Notes set in the outer margins of a page, beside its text block: the names a documentation class
// sets beside the item they describe, a version mark or a warning beside a paragraph. Where the
// text layer draws such a note on the row of a line of the text and near it, the note is taken for
// the line's first (or last) word and read inside its sentence. The note is parted from the line at
// the text block's edge instead, and both the note and the notes that stand alone in the margin are
// marked as such, so that they are read with the paragraph they stand beside.
import { isBareBullet, isBareEnumerator } from './listItems';

export interface MarginBox {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface MarginFragment extends MarginBox {
  text: string;
}

export interface MarginReading<T extends MarginBox> {
  /** The frame's width and height. */
  width: number;
  height: number;
  /** The type size of the page's text. */
  typeSize: number;
  fragments(line: T): readonly MarginFragment[];
  /** The line parted at x, where its fragments leave x free: the pieces left and right of it. */
  split(line: T, x: number): [T, T] | undefined;
}

/** A line of the text block is at least this share of the frame's width. */
const TEXT_LINE_SHARE = 0.3;
/** Lines whose edges lie within this many points of one another start (or end) at one edge. */
const EDGE_TOLERANCE = 1;
/** An edge of the text block holds at least this many of its lines, and this share of them. */
const MIN_EDGE_LINES = 3;
const MIN_EDGE_SHARE = 0.2;
/** A note stands at least this share of the type size off the text block's edge. */
const MIN_GAP_SHARE = 0.4;
/** A line beside a note starts at most this share of the type size outside the edge (a protruding quote). */
const PROTRUSION_SHARE = 0.25;
/** The longest text read as a note beside a line. */
const MAX_NOTE_LENGTH = 48;
/** Beyond this many notes a page's margin holds something else (a table or a figure running wide). */
const MAX_NOTES = 200;
/** How far above or below a note the margin is looked at, as a share of the frame's height. */
const NEIGHBOURHOOD = 0.25;
const LETTER = /\p{L}/u;

interface Edges {
  left: number;
  right: number;
}

/** The edges most lines of a run of values share: the lowest and the highest value of such a run. */
function sharedEdges(values: number[], least: number): Edges | undefined {
  values.sort((a, b) => a - b);
  let low: number | undefined;
  let high: number | undefined;
  for (let start = 0; start < values.length; ) {
    let end = start + 1;
    while (end < values.length && values[end] - values[start] <= EDGE_TOLERANCE) end += 1;
    if (end - start >= least) {
      low ??= values[start];
      high = values[end - 1];
    }
    start = end;
  }
  return low === undefined || high === undefined ? undefined : { left: low, right: high };
}

/**
 * The text block's left and right edges: the leftmost edge several of its lines start at and the
 * rightmost edge several end at. Undefined where too few lines of text share an edge.
 */
function textBlockEdges<T extends MarginBox>(lines: readonly T[], width: number): Edges | undefined {
  const textLines = lines.filter((line) => line.right - line.left >= TEXT_LINE_SHARE * width);
  const least = Math.max(MIN_EDGE_LINES, MIN_EDGE_SHARE * textLines.length);
  const starts = sharedEdges(
    textLines.map((line) => line.left),
    least,
  );
  const ends = sharedEdges(
    textLines.map((line) => line.right),
    least,
  );
  return starts && ends && starts.left < ends.right ? { left: starts.left, right: ends.right } : undefined;
}

function isNoteText(text: string): boolean {
  const trimmed = text.trim();
  return trimmed.length <= MAX_NOTE_LENGTH && LETTER.test(trimmed) && !isBareEnumerator(trimmed) && !isBareBullet(trimmed);
}

function textOf(fragments: readonly MarginFragment[]): string {
  return [...fragments]
    .sort((a, b) => a.left - b.left)
    .map((fragment) => fragment.text)
    .join(' ');
}

/** Where a note at the start or end of the line parts from it; undefined where the line holds none. */
function noteCut<T extends MarginBox>(line: T, edges: Edges, reading: MarginReading<T>): number | undefined {
  const gap = MIN_GAP_SHARE * reading.typeSize;
  const protrusion = PROTRUSION_SHARE * reading.typeSize;
  const fragments = reading.fragments(line);
  if (line.left < edges.left - gap) {
    const note = fragments.filter((fragment) => fragment.right <= edges.left - gap);
    const rest = fragments.filter((fragment) => fragment.left >= edges.left - protrusion);
    if (note.length > 0 && rest.length > 0 && note.length + rest.length === fragments.length && isNoteText(textOf(note))) {
      return edges.left - gap;
    }
  }
  if (line.right > edges.right + gap) {
    const note = fragments.filter((fragment) => fragment.left >= edges.right + gap);
    const rest = fragments.filter((fragment) => fragment.right <= edges.right + protrusion);
    if (note.length > 0 && rest.length > 0 && note.length + rest.length === fragments.length && isNoteText(textOf(note))) {
      return edges.right + gap;
    }
  }
  return undefined;
}

function overlapsAcross(a: MarginBox, b: MarginBox): boolean {
  return Math.min(a.right, b.right) > Math.max(a.left, b.left);
}

/**
 * The lines with the notes set in the page's outer margins parted from the lines they stand on,
 * and the notes: lines wholly outside the text block, short and holding a word, in a stretch of
 * the margin that no other line reaches into near them (a table or figure set wider than the
 * text is no margin).
 */
export function withMarginNotesApart<T extends MarginBox>(lines: readonly T[], reading: MarginReading<T>): { lines: T[]; notes: Set<T> } {
  const edges = textBlockEdges(lines, reading.width);
  if (!edges) return { lines: [...lines], notes: new Set() };
  const gap = MIN_GAP_SHARE * reading.typeSize;
  const parted = new Map<T, [T, T]>();
  const notes: T[] = [];
  for (const line of lines) {
    if (line.right <= edges.left - gap || line.left >= edges.right + gap) {
      if (isNoteText(textOf(reading.fragments(line)))) notes.push(line);
      continue;
    }
    const cut = noteCut(line, edges, reading);
    const pieces = cut === undefined ? undefined : reading.split(line, cut);
    if (!pieces) continue;
    parted.set(line, pieces);
    notes.push(line.left < edges.left - gap ? pieces[0] : pieces[1]);
  }
  if (notes.length === 0 || notes.length > MAX_NOTES) return { lines: [...lines], notes: new Set() };
  const noteSet = new Set(notes);
  const outside = lines.flatMap((line) => parted.get(line) ?? [line]).filter((line) => !noteSet.has(line));
  const reach = NEIGHBOURHOOD * reading.height;
  const clear = (note: T) =>
    !outside.some((line) => line.bottom >= note.top - reach && line.top <= note.bottom + reach && overlapsAcross(line, note));
  const kept = new Set(notes.filter(clear));
  const result: T[] = [];
  for (const line of lines) {
    const pieces = parted.get(line);
    result.push(...(pieces?.some((piece) => kept.has(piece)) ? pieces : [line]));
  }
  return { lines: result, notes: kept };
}
