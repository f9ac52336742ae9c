// Justification by letter spacing, for an engine that justifies a line only at its spaces
// (WebKitGTK): each full line of a run of Chinese text gets the spacing that brings its last
// character to the column's right edge, so the slack is spread evenly after its Chinese characters,
// marks and spaces rather than into the spaces around a Latin name; a Latin word or a number stays
// set tight. A line whose stop the engine hangs past the edge is drawn in the same way, so that its
// stop ends at the edge too. The spacing is worked out here from measured lines; CjkText measures
// them and sets the pieces.
import type { CjkPiece } from './cjkRuns';

/** A line of the run as laid out unjustified: the characters [`from`, `to`) that are spread (its
    trailing spaces left out) and where the last of them ends, past the edge when it is a hanging stop. */
export interface MeasuredLine {
  from: number;
  to: number;
  right: number;
}

/** Characters [`from`, `to`) set with `spacing` px after each one outside a Latin word or number;
    `trailing` when the last of them is one, whose spacing is then taken back at the line's end. */
export interface LineSpread {
  from: number;
  to: number;
  spacing: number;
  trailing: boolean;
}

/** What the run's layout asks of its pieces: the spread lines, the opening brackets (by offset)
    that start a line and are set at half width, and the kept groups (by offset) let go. */
export interface LineLayout {
  spreads: LineSpread[];
  lineStarts: number[];
  released: number[];
}

/** A piece as set: a prepared piece, an opening bracket marked as starting a line, or a line's
    pieces set with letter spacing. */
export type SetPiece =
  | string
  | { half: string }
  | { open: string; lineStart?: true }
  | { keep: SetPiece[] }
  | { tight: string }
  | { spread: number; trailing: boolean; pieces: SetPiece[] };

/** A Latin word or a number, with the marks inside it ("O’Connor", "U.S", "2.5"). */
const TIGHT = /[\p{Script=Latin}\p{Nd}](?:[\p{Script=Latin}\p{Nd}'’.\-]*[\p{Script=Latin}\p{Nd}])?/gu;

/** The characters of `text` before `end` that take the spacing, and whether the one at `end` does. */
function spaced(text: string, end: number): { count: number; last: boolean } {
  const tight = new Array<boolean>(text.length).fill(false);
  for (const match of text.matchAll(TIGHT)) tight.fill(true, match.index, match.index + match[0].length);
  let count = 0;
  for (let index = 0; index < end; index += text.codePointAt(index)! > 0xffff ? 2 : 1) if (!tight[index]) count += 1;
  return { count, last: !tight[end] };
}

/** Kept short of the edge, so that rounding never pushes a line's last character onto the next. */
const SAFETY_PX = 0.5;

/** A line looser than this (a short line before a long unbreakable group) is left unjustified. */
const LOOSEST_EM = 0.5;

/** A line that would have to be set tighter than this to take in its hanging stop (a line of few
    characters beside a Latin name) leaves it hanging. */
const TIGHTEST_EM = 0.125;

/** A kept group that leaves the line before it looser than this is let go, to break as text does:
    an eighth of an em between characters still reads as set, a quarter em reads as gaps. */
const LOOSE_BEFORE_KEPT_EM = 0.125;

/** The spacing that brings `line` to the `edge` (less than nothing for a line past it), and whether
    its last character takes it too; none for a line that ends at the edge already. */
function lineSpacing(text: string, line: MeasuredLine, edge: number): { spacing: number; trailing: boolean } | undefined {
  const lineText = text.slice(line.from, line.to);
  if (lineText === '') return undefined;
  const lastStart = lineText.length - [...lineText].at(-1)!.length;
  const { count, last } = spaced(lineText, lastStart);
  const slack = edge - line.right - SAFETY_PX;
  if (count === 0 || (slack <= 0 && line.right <= edge + SAFETY_PX)) return undefined;
  return { spacing: slack / count, trailing: last };
}

/**
 * The spreads that justify the lines of `text` against the right `edge`: every line that falls short
 * of the edge and has two characters or more, but the last (which ends the run and stays ragged);
 * and every line, the last too, whose stop hangs past the edge.
 */
export function lineSpreads(text: string, lines: MeasuredLine[], edge: number, emPx: number): LineSpread[] {
  const spreads: LineSpread[] = [];
  lines.forEach((line, index) => {
    const set = lineSpacing(text, line, edge);
    if (!set || set.spacing > LOOSEST_EM * emPx || set.spacing < -TIGHTEST_EM * emPx) return;
    if (set.spacing > 0 && index === lines.length - 1) return;
    spreads.push({ from: line.from, to: line.to, spacing: Math.floor(set.spacing * 100) / 100, trailing: set.trailing });
  });
  return spreads;
}

/**
 * The first kept group (of those starting at `kept`) that starts a line and leaves the line before it
 * too loose to justify well: a short Latin name stays on one line only where the line allows.
 */
export function keptToRelease(text: string, lines: MeasuredLine[], edge: number, emPx: number, kept: number[]): number | undefined {
  for (let index = 1; index < lines.length; index += 1) {
    if (!kept.includes(lines[index].from)) continue;
    const set = lineSpacing(text, lines[index - 1], edge);
    if (set && set.spacing > LOOSE_BEFORE_KEPT_EM * emPx) return lines[index].from;
  }
  return undefined;
}

/** The characters a piece holds, as set or as prepared. */
export function setPieceText(piece: SetPiece): string {
  if (typeof piece === 'string') return piece;
  if ('half' in piece) return piece.half;
  if ('open' in piece) return piece.open;
  if ('tight' in piece) return piece.tight;
  if ('spread' in piece) return piece.pieces.map(setPieceText).join('');
  return piece.keep.map(setPieceText).join('');
}

interface Marks {
  lineStarts: Set<number>;
  released: Set<number>;
}

/** The pieces holding the characters [`from`, `to`) of `pieces` (read from `at`), cut where needed. */
function slice(pieces: CjkPiece[], from: number, to: number, marks: Marks, at = 0): SetPiece[] {
  const out: SetPiece[] = [];
  let start = at;
  for (const piece of pieces) {
    const length = setPieceText(piece).length;
    const end = start + length;
    if (end > from && start < to) {
      if (typeof piece === 'string') out.push(piece.slice(Math.max(0, from - start), Math.min(length, to - start)));
      else if ('keep' in piece && marks.released.has(start)) out.push(...slice(piece.keep, from, to, marks, start));
      else if ('keep' in piece) out.push({ keep: slice(piece.keep, from, to, marks, start) });
      else if ('open' in piece && marks.lineStarts.has(start)) out.push({ open: piece.open, lineStart: true });
      else out.push(piece);
    }
    start = end;
  }
  return out;
}

/** The piece with its Latin words and numbers set tight. */
function tighten(piece: SetPiece): SetPiece | SetPiece[] {
  if (typeof piece === 'string') {
    const out: SetPiece[] = [];
    let at = 0;
    for (const match of piece.matchAll(TIGHT)) {
      if (match.index > at) out.push(piece.slice(at, match.index));
      out.push({ tight: match[0] });
      at = match.index + match[0].length;
    }
    if (piece.length > at) out.push(piece.slice(at));
    return out;
  }
  if ('keep' in piece) return { keep: piece.keep.flatMap(tighten) };
  return piece;
}

/** The prepared pieces set by `layout`: its lines spread, its line-start brackets marked, the kept
    groups it lets go set as plain text. */
export function setPieces(pieces: CjkPiece[], layout: LineLayout): SetPiece[] {
  const length = pieces.map(setPieceText).join('').length;
  const marks = { lineStarts: new Set(layout.lineStarts), released: new Set(layout.released) };
  const out: SetPiece[] = [];
  let at = 0;
  for (const spread of layout.spreads) {
    if (spread.from > at) out.push(...slice(pieces, at, spread.from, marks));
    out.push({ spread: spread.spacing, trailing: spread.trailing, pieces: slice(pieces, spread.from, spread.to, marks).flatMap(tighten) });
    at = spread.to;
  }
  if (length > at) out.push(...slice(pieces, at, length, marks));
  return out;
}
