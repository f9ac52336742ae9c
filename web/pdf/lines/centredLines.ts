// Lines set centred on one axis, as a paper's authors, their affiliations and addresses are:
// each line stops short of the room it had, yet the next one carries on the same block.
import type { ContentBlock } from '../../store';

/** How far apart the centres of two lines set on one axis may lie. */
const CENTRE_TOLERANCE = 0.004;
/** How far two centred lines of different lengths differ at each end at least. */
const MIN_END_SHIFT = 0.003;

function centre(line: ContentBlock): number {
  return line.rect.x + line.rect.width / 2;
}

function sharesCentre(above: ContentBlock, below: ContentBlock): boolean {
  return Math.abs(centre(below) - centre(above)) <= CENTRE_TOLERANCE;
}

/** A line of words: a lone number or sign centred under a line (a folio, a formula's part) is none. */
const WORDS = /\p{L}{2}/u;

/**
 * Whether B is set centred under A, wholly below it: their centres agree while both their ends
 * differ (a left-aligned line differs only at its right end, an indented line of a justified
 * paragraph only at its left), and both are lines of words.
 */
export function centredUnder(above: ContentBlock, below: ContentBlock): boolean {
  const leftShift = Math.abs(below.rect.x - above.rect.x);
  const rightShift = Math.abs(below.rect.x + below.rect.width - (above.rect.x + above.rect.width));
  return (
    sharesCentre(above, below) &&
    leftShift >= MIN_END_SHIFT &&
    rightShift >= MIN_END_SHIFT &&
    below.rect.y >= above.rect.y + above.rect.height &&
    WORDS.test(above.text) &&
    WORDS.test(below.text)
  );
}

/**
 * Whether a group of lines is a centred block: all its lines share one centre, and two of them
 * at least are centred one under the other rather than set full.
 */
export function isCentredBlock(lines: readonly ContentBlock[]): boolean {
  let centred = false;
  for (let index = 1; index < lines.length; index += 1) {
    if (!sharesCentre(lines[0], lines[index])) return false;
    centred ||= centredUnder(lines[index - 1], lines[index]);
  }
  return centred;
}
