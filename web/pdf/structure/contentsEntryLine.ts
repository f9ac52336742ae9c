/**
 * Splitting a contents line into its title and its printed page label. An entry line is a title
 * of at least three characters that ends in a non-space, then a leader (three or more of
 * . · • _ …, with white space anywhere among them) or a run of at least two white-space
 * characters, then the label at the very end: up to two Latin letters and 1 to 4 digits, or a
 * lower-case Roman numeral of 2 to 7 letters. Of the possible titles the shortest is taken.
 *
 * This is the pattern
 *   ^(.{2,}?\S)(?:\s*(?:[.·•_…]\s*){3,}|\s{2,})\s*([A-Za-z]{0,2}\d{1,4}|[ivxlcdm]{2,7})$
 * worked out in one pass: a regular-expression engine tries every title length and rescans the
 * leader for each, which takes minutes on a hostile line of a few hundred thousand characters.
 */

const LEADER = /^[.·•_…]$/u;
const WHITE_SPACE = /^\s$/u;
const LINE_TERMINATOR = /^[\n\r\u2028\u2029]$/u;
const LABEL = /^(?:[A-Za-z]{0,2}\d{1,4}|[ivxlcdm]{2,7})$/u;
const MIN_TITLE = 3;
const MIN_LEADERS = 3;
const MIN_SPACES = 2;

function isGap(char: string): boolean {
  return LEADER.test(char) || WHITE_SPACE.test(char);
}

/** The longest label: two letters and four digits, or a Roman numeral of seven letters. */
const MAX_LABEL_LENGTH = 7;

function isAsciiLetterOrDigit(code: number): boolean {
  const lower = code | 0x20;
  return (code >= 0x30 && code <= 0x39) || (lower >= 0x61 && lower <= 0x7a);
}

/**
 * Whether the run after the text's last gap character is a label: no entry line ends otherwise.
 * Every gap character lies in the Basic Multilingual Plane, so UTF-16 units find the run. A label
 * is a few ASCII letters and digits, so the run is read back only while it may still be one: most
 * lines (prose) end at their last word's first character that is none, or at its length.
 */
export function endsInLabel(text: string): boolean {
  let start = text.length;
  while (start > 0 && text.length - start <= MAX_LABEL_LENGTH && isAsciiLetterOrDigit(text.charCodeAt(start - 1))) start -= 1;
  if (start > 0 && !isGap(text[start - 1])) return false;
  return LABEL.test(text.slice(start));
}

/** The title and label of an entry line, or undefined for a line that is not one. */
export function splitContentsEntryLine(text: string): { title: string; label: string } | undefined {
  if (!endsInLabel(text)) return undefined;
  const chars = Array.from(text);
  // The label is the run after the last gap character: a label holds no gap character, and a
  // gap always stands right before it.
  let labelStart = chars.length;
  while (labelStart > 0 && !isGap(chars[labelStart - 1])) labelStart -= 1;
  const label = chars.slice(labelStart).join('');
  if (!LABEL.test(label)) return undefined;
  let gapStart = labelStart;
  while (gapStart > 0 && isGap(chars[gapStart - 1])) gapStart -= 1;
  const terminator = chars.findIndex((char) => LINE_TERMINATOR.test(char));
  const longestTitle = terminator < 0 ? labelStart : Math.min(labelStart, terminator);
  // Leaders between each possible end of the title and the label.
  const leadersAfter = new Array<number>(labelStart + 1).fill(0);
  for (let i = labelStart - 1; i >= gapStart; i -= 1) leadersAfter[i] = leadersAfter[i + 1] + (LEADER.test(chars[i]) ? 1 : 0);
  for (let end = Math.max(MIN_TITLE, gapStart); end <= longestTitle; end += 1) {
    if (WHITE_SPACE.test(chars[end - 1])) continue;
    const leaders = leadersAfter[end];
    const gapLength = labelStart - end;
    if (leaders >= MIN_LEADERS || (leaders === 0 && gapLength >= MIN_SPACES)) {
      return { title: chars.slice(0, end).join(''), label };
    }
  }
  return undefined;
}
