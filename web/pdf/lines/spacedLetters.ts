import type { GapBox, LooseGapReading } from './looseGaps';
import { CJK_CHAR } from './scripts';

/**
 * A title set letter-spaced in a script written without spaces (an exam's "合 肥 工 业 大 学 试 卷")
 * leaves gaps between its characters wider than the reach that joins words, so each character
 * stands as a line of its own. Where four or more such one-character lines follow one another on
 * one row, at one size and evenly spaced, they are one line, with a piece set at the same gap at
 * either end (the paper's "（A）"). A row of one-character cells of a table stands further apart
 * than this, and a line of text set close is one line already.
 */

/** What the loose-gap reader asks of a line, and its text. */
export interface SpacedLetterReading<T extends GapBox> extends LooseGapReading<T> {
  /** The line's text. */
  text(line: T): string;
}

/** Fewer letters (a form's "年 月 日" around its blanks) are left as they stand. */
const MIN_LETTERS = 4;
/** A letter-spaced gap is at most this many times the type's height. */
const MAX_GAP_SHARE = 2;
/** The gaps of one spaced title differ by at most this share of its height. */
const EVEN_GAP_SHARE = 0.1;
/** Its characters' heights differ by at most this share. */
const SAME_SIZE_SHARE = 0.05;
/** Beyond this many one-character lines a page is no title page: they are left as they stand. */
const MAX_LETTERS = 2000;
/** A line of one character and the white space around it is no longer than this. */
const MAX_LETTER_TEXT = 4;
const ONE_LETTER = new RegExp(`^\\s*${CJK_CHAR.source}\\s*$`, 'u');

function sameSize<T extends GapBox>(a: T, b: T, reading: SpacedLetterReading<T>): boolean {
  const size = Math.max(reading.height(a), reading.height(b));
  return Math.abs(reading.height(a) - reading.height(b)) <= SAME_SIZE_SHARE * size;
}

/** The nearest of `candidates` (in order of left) right of the line on its row, within a spaced gap. */
function nextOnRow<T extends GapBox>(line: T, candidates: readonly T[], from: number, reading: SpacedLetterReading<T>): T | undefined {
  const widest = MAX_GAP_SHARE * reading.height(line);
  let best: T | undefined;
  for (let at = from; at < candidates.length; at += 1) {
    const other = candidates[at];
    if (other.left - line.right > widest) break;
    if (other === line || other.left < line.right) continue;
    if (best && other.left >= best.left) continue;
    if (sameSize(line, other, reading) && reading.sameRow(line, other)) best = other;
  }
  return best;
}

/** Whether the gap between two lines is the chain's even gap. */
function atGap<T extends GapBox>(left: T, right: T, gap: number, reading: SpacedLetterReading<T>): boolean {
  const own = right.left - left.right;
  return own > 0 && Math.abs(own - gap) <= EVEN_GAP_SHARE * reading.height(left);
}

/** A line on the chain's row, at its size and its gap, before its first letter or after its last. */
function endPiece<T extends GapBox>(lines: readonly T[], chain: readonly T[], gap: number, reading: SpacedLetterReading<T>, after: boolean): T | undefined {
  const end = after ? chain[chain.length - 1] : chain[0];
  return lines.find(
    (line) =>
      !chain.includes(line) &&
      sameSize(end, line, reading) &&
      (after ? atGap(end, line, gap, reading) : atGap(line, end, gap, reading)) &&
      reading.sameRow(end, line),
  );
}

/** The lines (in order of top, then left) with each letter-spaced title's pieces joined into one line. */
export function joinSpacedLetters<T extends GapBox>(lines: readonly T[], reading: SpacedLetterReading<T>): T[] {
  const letters = lines.filter((line) => {
    const text = reading.text(line);
    return text.length <= MAX_LETTER_TEXT && ONE_LETTER.test(text);
  });
  if (letters.length < MIN_LETTERS || letters.length > MAX_LETTERS) return [...lines];
  letters.sort((a, b) => a.left - b.left);
  const next = new Map<T, T>();
  const followed = new Set<T>();
  letters.forEach((letter, index) => {
    const right = nextOnRow(letter, letters, index + 1, reading);
    if (!right || followed.has(right)) return;
    next.set(letter, right);
    followed.add(right);
  });
  const joinedInto = new Map<T, T>();
  for (const first of letters) {
    if (followed.has(first) || !next.has(first)) continue;
    const chain = [first];
    for (let letter = next.get(first); letter; letter = next.get(letter)) chain.push(letter);
    if (chain.length < MIN_LETTERS) continue;
    const gaps = chain.slice(1).map((letter, index) => letter.left - chain[index].right);
    const gap = gaps.reduce((sum, each) => sum + each, 0) / gaps.length;
    if (Math.max(...gaps) - Math.min(...gaps) > EVEN_GAP_SHARE * reading.height(first)) continue;
    const before = endPiece(lines, chain, gap, reading, false);
    const after = endPiece(lines, chain, gap, reading, true);
    const pieces = [...(before ? [before] : []), ...chain, ...(after ? [after] : [])];
    if (pieces.some((piece) => joinedInto.has(piece))) continue;
    const whole = pieces.slice(1).reduce((joined, piece) => reading.join(joined, piece), pieces[0]);
    for (const piece of pieces) joinedInto.set(piece, whole);
  }
  if (joinedInto.size === 0) return [...lines];
  const result: T[] = [];
  const placed = new Set<T>();
  for (const line of lines) {
    const whole = joinedInto.get(line);
    if (!whole) result.push(line);
    else if (!placed.has(whole)) {
      placed.add(whole);
      result.push(whole);
    }
  }
  return result;
}
