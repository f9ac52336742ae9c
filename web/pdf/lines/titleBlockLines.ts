// The lines a title block sets under its title: an author, an institution, a version and a date,
// centred under the title in a smaller type that is still larger than the body's. Their size makes
// them look like headings; they name the document's makers and its date, and are read as text.
import { NUMBERED_TITLE } from './headingLines';
import { alphabeticWordCount, isNumberedHeadingText, type LineKind } from './lineKinds';
import type { PageTextLine } from './pageTextLines';

/** A line set in the body's type: at most this much larger than the body. */
const BODY_SIZE_SHARE = 1.05;
/** A title is set at least this much larger than the lines of its block. */
const TITLE_OVER_BLOCK = 1.15;
/** Lines of one block differ in size by at most this share. */
const SAME_SIZE_SHARE = 0.04;
/** How far apart the centres of lines set on one axis may lie, as a share of the smaller type. */
const CENTRE_SHARE = 0.6;
/** The most white space over a line of the block, as a share of its size. */
const MAX_BLOCK_GAP = 2;
/** Lines whose starts lie at most this share of their size apart are set flush together. */
const FLUSH_SHARE = 0.1;
/** How far a block's line may stand from the page's axis, as a share of its size. */
const AXIS_SHARE = 1.5;
/** A block's lines are set at most this much larger than the body. */
const MAX_BLOCK_OVER_BODY = 1.5;
/** A line of the body's text read before a title holds at least this many words. */
const MIN_TEXT_WORDS = 4;

function centre(line: PageTextLine): number {
  return (line.reading.left + line.reading.right) / 2;
}

/** The middle of the page's text, from its leftmost line's start to its rightmost line's end. */
function textAxis(lines: readonly PageTextLine[]): number {
  let left = Infinity;
  let right = -Infinity;
  for (const line of lines) {
    left = Math.min(left, line.reading.left);
    right = Math.max(right, line.reading.right);
  }
  return (left + right) / 2;
}

/**
 * Whether `line` is set centred under `above`, close under it, on the page's axis. Lines that
 * start together at the margin are set flush left, however alike their lengths; and a section's
 * heading under a chapter's title, both at the margin, may share a centre with it, not the page's.
 */
function centredCloseUnder(above: PageTextLine, line: PageTextLine, axis: () => number): boolean {
  const gap = line.reading.top - above.reading.bottom;
  return (
    line.framePageHeight === above.framePageHeight &&
    gap >= -line.size / 2 &&
    gap <= MAX_BLOCK_GAP * line.size &&
    Math.abs(line.reading.left - above.reading.left) > FLUSH_SHARE * line.size &&
    Math.abs(centre(line) - centre(above)) <= CENTRE_SHARE * line.size &&
    Math.abs(centre(line) - axis()) <= AXIS_SHARE * line.size
  );
}

/**
 * Whether a line read as a heading may be a title block's line: a step or two larger than the
 * body (a cover's title under its label is set larger still), with no section number.
 */
function mayBeBlockLine(line: PageTextLine, kind: LineKind, body: number): boolean {
  return (
    kind === 'heading' &&
    line.size > BODY_SIZE_SHARE * body &&
    line.size <= MAX_BLOCK_OVER_BODY * body &&
    !isNumberedHeadingText(line.text) &&
    !NUMBERED_TITLE.test(line.text.trim())
  );
}

/** Whether a line is one of the body's text: its words in the body's type, read as a paragraph. */
function isBodyText(line: PageTextLine, kind: LineKind, body: number): boolean {
  return kind === 'paragraph' && line.size <= BODY_SIZE_SHARE * body && alphabeticWordCount(line.text) >= MIN_TEXT_WORDS;
}

/**
 * Turns the lines of a title block read as headings back into text: in reading order, before any
 * of the body's text, a heading centred close under a heading set clearly larger (the title), and
 * each line after it in the block's size centred close under the line before it. Past the body's
 * first line, a smaller heading centred under a larger one is a section's subsection.
 */
export function titleBlockKinds(lines: readonly PageTextLine[], kinds: readonly LineKind[], body: number): LineKind[] {
  const result = [...kinds];
  if (body <= 0) return result;
  // The size of the block's lines, while the line before was one of them.
  let blockSize = 0;
  let pageAxis: number | undefined;
  const axis = () => (pageAxis ??= textAxis(lines));
  for (let index = 1; index < lines.length; index += 1) {
    if (isBodyText(lines[index - 1], kinds[index - 1], body)) break;
    const line = lines[index];
    const above = lines[index - 1];
    const inBlock =
      blockSize > 0 &&
      Math.abs(line.size - blockSize) <= SAME_SIZE_SHARE * blockSize &&
      mayBeBlockLine(line, kinds[index], body) &&
      centredCloseUnder(above, line, axis);
    if (inBlock) {
      result[index] = 'paragraph';
      continue;
    }
    blockSize = 0;
    const opensBlock =
      kinds[index - 1] === 'heading' &&
      above.size >= TITLE_OVER_BLOCK * line.size &&
      mayBeBlockLine(line, kinds[index], body) &&
      centredCloseUnder(above, line, axis);
    if (!opensBlock) continue;
    result[index] = 'paragraph';
    blockSize = line.size;
  }
  return result;
}
