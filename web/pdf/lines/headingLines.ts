// Headings that only their place on the page tells: a numbered title set apart from the text in
// the body's own type or a step larger (a paper's "A. Methods", a small-capitals "IV. RESULTS", a
// proceedings' "4 Technicalities"), a body line that
// merely opens with a number ("4.0 International License …", carried on from the line above), and
// a heading set on two or more lines, which is one heading.
import { keepsLineEndHyphen, TextAtHand } from './lineEndHyphens';
import { alphabeticWordCount, LARGE_TYPE_FACTOR, RUNNING_TEXT_END, type LineKind } from './lineKinds';
import { median } from './median';
import type { PageTextLine } from './pageTextLines';

/**
 * A section number and the start of its title: "A. Methods", "IV. RESULTS", "3.1 Traces", "2. Scope",
 * an appendix's "B.2 Proofs".
 */
export const NUMBERED_TITLE = /^(?:[A-Z]\.|[IVXLC]{1,6}\.|\d{1,2}(?:\.\d{1,2}){0,4}\.?|[A-Z](?:\.\d{1,2}){1,4}\.?)\s+[\p{Lu}\p{Lt}]/u;
/**
 * A section number of two parts or more and its title in lower case, as a manual names an option
 * or a command ("30.5.7 per") or as small capitals come out of a text layer ("a.1 a section", an
 * appendix's section); only set apart from the text is it read as a heading.
 */
const SUBSECTION_TITLE = /^(?:\d{1,3}|[A-Za-z])(?:\.\d{1,2}){1,4}\s+[\p{Ll}\\]/u;
const MAX_TITLE_WORDS = 12;
const SENTENCE_OR_CLAUSE_END = /[.!?:;。！？：；]["'”’)]?$/u;
/** A line set in the body's type: at most this much larger than the body. */
const BODY_SIZE_SHARE = 1.05;
/** Beyond the page's usual gap between lines, a line set apart has this share of its height free. */
const APART_SHARE = 0.2;
/** How closely a set-apart title's left edge (or centre) meets its column's, as a share of its size. */
const ALIGNMENT_SHARE = 0.6;
/** How many lines above a line (in top order) are looked through for the line above it. */
const NEIGHBOUR_REACH = 48;
/** The most lines a title a step larger than the body runs on to under its first. */
const MAX_RUN_ON_TITLE_LINES = 2;
/** A title's first character: a capital or a digit. */
const TITLE_START = /^[\p{Lu}\p{Lt}\p{N}]/u;
/** A title holds a word of three letters or more. */
const WORD_OF_THREE = /\p{L}{3}/u;
/** A sign of relation or operation: a formula set apart, not a title. */
const FORMULA_SIGN = /[=<>≤≥≠≈±×÷∑∏∫√∞]/u;
/** The fewest words of a line of running text. */
const MIN_RUNNING_WORDS = 4;
/** A section number the text layer sets apart from its title, on the title's row: "3", "3.1". */
const ROW_SECTION_NUMBER = /^\d{1,2}(?:\.\d{1,2}){0,4}$/u;
/**
 * A section's Roman number or letter with its full stop, which a paper sets a space or two before
 * its title, in the title's type: "VI." before "CITATIONS AND REFERENCES", "A." before "Using BibTeX".
 */
const ROW_SECTION_LETTER = /^(?:[A-Z]|[IVXLC]{1,6})\.$/u;
/** The widest space between such a number and its title, as a share of the type size. */
const MAX_NUMBER_SPACE_SHARE = 3;
/** Lines whose bottoms differ by at most this share of their size stand on one row. */
const ROW_SHARE = 0.3;

/** A bare label that names the title set under it, which stays a line of its own. */
const BARE_LABEL = /^(?:(?:chapter|part|unit|section|article|annex|appendix|book|title)\s+(?:\d{1,3}|[IVXLC]{1,6})|§\s*\d{1,3}|第\s*[0-9一二三四五六七八九十百]+\s*[章節篇])$/iu;
const BARE_NUMBER = /^(?:[A-Z]\.|[IVXLC]{1,6}\.?|\d{1,2}(?:\.\d{1,2}){0,4}\.?)$/u;
/** A word and a number alone on a line, in whatever language: "Hoofdstuk 5", "Kapitel III". */
const WORD_AND_NUMBER = /^[\p{Lu}\p{Lt}]\p{Ll}+\s+(?:\d{1,3}|[IVXLC]{1,6})$/u;
/** A chapter's title is set at least this much larger than the label over it. */
const TITLE_OVER_LABEL = 1.15;

function isBareLabel(text: string): boolean {
  return BARE_LABEL.test(text) || BARE_NUMBER.test(text);
}

/** A label that a colon binds to the title set under it ("ANNEX C:"): the two read as one heading. */
function isLabelBeforeTitle(text: string): boolean {
  return text.endsWith(':') && BARE_LABEL.test(text.slice(0, -1).trimEnd());
}
/** Lines of one heading differ in size by at most this share. */
const SAME_SIZE_SHARE = 0.04;
/** The most white space between two lines of one heading, as a share of its size. */
const MAX_HEADING_LEADING = 0.6;
const MAX_JOINED_HEADING = 200;
/** The fewest words the first line of a title set flush right holds. */
const MIN_FLUSH_RIGHT_TITLE_WORDS = 2;
/** A line this close to the page's top is where a running head stands: it is read on its own. */
const RUNNING_HEAD_ZONE = 0.055;

function overlapsAcross(a: PageTextLine, b: PageTextLine): boolean {
  return Math.min(a.reading.right, b.reading.right) > Math.max(a.reading.left, b.reading.left);
}

function height(line: PageTextLine): number {
  return line.reading.bottom - line.reading.top;
}

interface Neighbours {
  above: Array<number | undefined>;
  below: Array<number | undefined>;
}

/**
 * For each line, the nearest line above it that shares some of its width (the line before it in
 * its column), and the nearest below. Looked for among a bounded number of lines by top.
 */
function columnNeighbours(lines: readonly PageTextLine[]): Neighbours {
  const byTop = lines
    .map((_, index) => index)
    .filter((index) => lines[index].framePageHeight > 0)
    .sort((a, b) => lines[a].reading.top - lines[b].reading.top);
  // The lowest bottom of the lines down to each in top order: once a line above is found, the lines
  // higher up in that order whose bottoms reach no lower cannot stand nearer above.
  const lowestBottom = new Float64Array(byTop.length);
  byTop.forEach((index, position) => {
    lowestBottom[position] = Math.max(lines[index].reading.bottom, position > 0 ? lowestBottom[position - 1] : -Infinity);
  });
  const above: Array<number | undefined> = new Array(lines.length).fill(undefined);
  const below: Array<number | undefined> = new Array(lines.length).fill(undefined);
  byTop.forEach((index, position) => {
    const line = lines[index];
    let best: number | undefined;
    for (let back = position - 1; back >= Math.max(0, position - NEIGHBOUR_REACH); back -= 1) {
      if (best !== undefined && lowestBottom[back] <= lines[best].reading.bottom) break;
      const other = lines[byTop[back]];
      if (other.framePageHeight !== line.framePageHeight || !overlapsAcross(line, other)) continue;
      if (other.reading.bottom > line.reading.top + height(line) / 2) continue;
      if (best === undefined || other.reading.bottom > lines[best].reading.bottom) best = byTop[back];
    }
    if (best === undefined) return;
    above[index] = best;
    if (below[best] === undefined || lines[index].reading.top < lines[below[best]!].reading.top) below[best] = index;
  });
  return { above, below };
}

/**
 * The gaps the page leaves between two lines of its body text, one under the other: the usual one
 * (their median), and the one between the lines of a paragraph (their lower quartile), on a page
 * whose paragraphs are parted by white space as often as its lines follow each other.
 */
function bodyGaps(lines: readonly PageTextLine[], { above }: Neighbours, body: number): { usual: number; inParagraph: number } {
  const gaps: number[] = [];
  lines.forEach((line, index) => {
    const over = above[index];
    if (over === undefined || line.size > BODY_SIZE_SHARE * body || lines[over].size > BODY_SIZE_SHARE * body) return;
    const gap = line.reading.top - lines[over].reading.bottom;
    if (gap >= -height(line) / 2 && gap < height(line)) gaps.push(gap);
  });
  if (gaps.length === 0) return { usual: 0, inParagraph: 0 };
  return { usual: median(gaps), inParagraph: selectQuartile(gaps) };
}

/** The value a quarter of the way up the values (a copy is sorted). */
function selectQuartile(values: readonly number[]): number {
  return [...values].sort((a, b) => a - b)[values.length >> 2];
}

/**
 * Corrects the kinds the line classifier gave from each line's text alone:
 * - a short numbered title in the body's type or a step larger (short of the type that makes a
 *   heading alone), with room above and below it and standing at its column's left edge or
 *   centre, is a heading; set a step larger, it may run on to a line or two in its type close
 *   under it, which are the heading's too, and the room is looked for under its last line;
 * - a word and a number alone on a line ("Hoofdstuk 5") over a title in larger type is the
 *   chapter's label, a heading of its own;
 * - a line taken for a numbered heading that carries on the body line right above it (no room
 *   between them, both as wide as the column, the line above ending no sentence) is body text.
 */
export function headingKindsInContext(
  lines: readonly PageTextLine[],
  kinds: readonly LineKind[],
  body: number,
  bodyFace?: string,
): LineKind[] {
  const mayChange = lines.length < 2 || body <= 0 ? [] : lines.map((line, index) => mayChangeKind(line, kinds[index], body, bodyFace));
  if (!mayChange.includes(true)) return [...kinds];
  const neighbours = columnNeighbours(lines);
  const gaps = bodyGaps(lines, neighbours, body);
  const apart = (upper: PageTextLine, lower: PageTextLine, size: number) =>
    lower.reading.top - upper.reading.bottom > gaps.usual + APART_SHARE * size;
  // A title in a face of its own needs less room than one the page sets in the body's face: more
  // than the lines of a paragraph leave.
  const parted = (upper: PageTextLine, lower: PageTextLine, size: number) =>
    lower.reading.top - upper.reading.bottom > gaps.inParagraph + APART_SHARE * size;
  // The lines a title set a step larger runs on to, taken into the heading once its first line is.
  const runOns: number[] = [];
  const result = kinds.map((kind, index) => {
    if (!mayChange[index]) return kind;
    const line = lines[index];
    const bodyType = line.size <= BODY_SIZE_SHARE * body;
    const titleBeside = numberedTitleBeside(lines, kinds, index, bodyType);
    const text = titleBeside === undefined ? line.text.trim() : `${line.text.trim()} ${lines[titleBeside].text.trim()}`;
    // The lines over and under a number and its title may be found beside either.
    const overIndex = neighbours.above[index] ?? (titleBeside === undefined ? undefined : neighbours.above[titleBeside]);
    const underIndex = neighbours.below[index] ?? (titleBeside === undefined ? undefined : neighbours.below[titleBeside]);
    const over = overIndex === undefined ? undefined : lines[overIndex];
    const under = underIndex === undefined ? undefined : lines[underIndex];
    if (kind === 'paragraph' && line.size < LARGE_TYPE_FACTOR * body && (NUMBERED_TITLE.test(text) || SUBSECTION_TITLE.test(text))) {
      const tail = bodyType ? [] : titleRunOn(lines, kinds, neighbours, index, (upper, lower) => !apart(upper, lower, line.size));
      const last = tail.length > 0 ? lines[tail[tail.length - 1]] : line;
      const lastUnderIndex = tail.length > 0 ? neighbours.below[tail[tail.length - 1]] : underIndex;
      const lastUnder = lastUnderIndex === undefined ? undefined : lines[lastUnderIndex];
      const whole = [text, ...tail.map((at) => lines[at].text.trim())].join(' ');
      // A title a step larger may open its column, with no line above it.
      const roomAbove = over === undefined ? !bodyType : apart(over, line, line.size);
      const isTitle =
        alphabeticWordCount(whole) <= MAX_TITLE_WORDS &&
        !RUNNING_TEXT_END.test(whole) &&
        under !== undefined &&
        lastUnder !== undefined &&
        roomAbove &&
        apart(last, lastUnder, line.size) &&
        standsInColumn(titleBeside === undefined ? line : besideOnRow(line, lines[titleBeside]), over ?? lastUnder, lastUnder);
      if (isTitle) runOns.push(...tail, ...(titleBeside === undefined ? [] : [titleBeside]));
      return isTitle ? 'heading' : kind;
    }
    if (kind === 'paragraph' && inBodyType(line, body) && isTitleInOwnFace(line, bodyFace)) {
      // A short title centred over a shorter one shares no width with a line under it: the next
      // line read stands under it.
      const nextIndex = underIndex ?? (lines[index + 1]?.reading.top >= line.reading.bottom ? index + 1 : undefined);
      const next = nextIndex === undefined ? undefined : lines[nextIndex];
      const isTitle =
        over !== undefined &&
        overIndex !== undefined &&
        next !== undefined &&
        nextIndex !== undefined &&
        next.framePageHeight === line.framePageHeight &&
        parted(over, line, line.size) &&
        parted(line, next, line.size) &&
        (isRunningTextAfter(line, next, kinds[nextIndex]) || (next.face === line.face && isTitleInOwnFace(next, bodyFace))) &&
        standsAmong(line, [over, lines[neighbours.above[overIndex] ?? overIndex], next, lines[neighbours.below[nextIndex] ?? nextIndex]]);
      return isTitle ? 'heading' : kind;
    }
    if (kind === 'paragraph' && under !== undefined && underIndex !== undefined && WORD_AND_NUMBER.test(text)) {
      return labelsTitle(line, under, kinds[underIndex]) ? 'heading' : kind;
    }
    if (kind === 'heading' && bodyType && NUMBERED_TITLE.test(text) && over !== undefined && overIndex !== undefined) {
      const carriesOn =
        kinds[overIndex] === 'paragraph' &&
        !apart(over, line, line.size) &&
        Math.abs(over.reading.left - line.reading.left) <= ALIGNMENT_SHARE * line.size &&
        Math.abs(over.reading.right - line.reading.right) <= ALIGNMENT_SHARE * line.size &&
        !SENTENCE_OR_CLAUSE_END.test(over.text.trim());
      return carriesOn ? 'paragraph' : kind;
    }
    return kind;
  });
  for (const index of runOns) result[index] = 'heading';
  return result;
}

/**
 * The title the text layer reads apart from the section number that opens a line ("3", then "Test
 * of sectioning" on its row): the next line read, on the number's row a space or two to its right,
 * in its type, opening with a capital. A bare number is looked for before a title set a step
 * larger than the body only, since a contents page sets its entries so in the body's type; a Roman
 * number or a letter with its full stop ("VI.", "A.") in any type short of a heading's.
 */
function numberedTitleBeside(lines: readonly PageTextLine[], kinds: readonly LineKind[], index: number, bodyType: boolean): number | undefined {
  const number = lines[index];
  const title = lines[index + 1];
  const label = number.text.trim();
  if (title === undefined || kinds[index + 1] === 'caption' || kinds[index + 1] === 'footnote') return undefined;
  if (!ROW_SECTION_LETTER.test(label) && (bodyType || kinds[index + 1] !== 'paragraph' || !ROW_SECTION_NUMBER.test(label))) return undefined;
  const space = title.reading.left - number.reading.right;
  const onRow =
    title.framePageHeight === number.framePageHeight &&
    Math.abs(title.reading.bottom - number.reading.bottom) <= ROW_SHARE * number.size &&
    Math.abs(title.size - number.size) <= SAME_SIZE_SHARE * number.size &&
    space > 0 &&
    space <= MAX_NUMBER_SPACE_SHARE * number.size;
  return onRow && /^[\p{Lu}\p{Lt}]/u.test(title.text.trim()) ? index + 1 : undefined;
}

/** A section number and its title read apart on their row, as the one line they are set as. */
function besideOnRow(number: PageTextLine, title: PageTextLine): PageTextLine {
  return { ...number, reading: { ...number.reading, right: title.reading.right } };
}

/**
 * The lines a title set a step larger than the body runs on to: each the line close under the one
 * before, in the title's type, read as text, at most a few.
 */
function titleRunOn(
  lines: readonly PageTextLine[],
  kinds: readonly LineKind[],
  { below }: Neighbours,
  index: number,
  close: (upper: PageTextLine, lower: PageTextLine) => boolean,
): number[] {
  const tail: number[] = [];
  const size = lines[index].size;
  for (let at = below[index]; at !== undefined && tail.length < MAX_RUN_ON_TITLE_LINES; at = below[at]) {
    const upper = lines[tail.length > 0 ? tail[tail.length - 1] : index];
    const lower = lines[at];
    if (kinds[at] !== 'paragraph' || Math.abs(lower.size - size) > SAME_SIZE_SHARE * size || !close(upper, lower)) break;
    tail.push(at);
  }
  return tail;
}

/**
 * Whether a word and a number name the title set under them, as a chapter's label does: the title
 * is a heading in clearly larger type, at the label's left edge or centred under it.
 */
function labelsTitle(label: PageTextLine, title: PageTextLine, titleKind: LineKind): boolean {
  const tolerance = ALIGNMENT_SHARE * label.size;
  return (
    titleKind === 'heading' &&
    title.size >= TITLE_OVER_LABEL * label.size &&
    (Math.abs(title.reading.left - label.reading.left) <= tolerance || Math.abs(centreOf(title) - centreOf(label)) <= tolerance)
  );
}

/**
 * Whether the line's neighbours may change its kind: a numbered title read as a paragraph, in the
 * body's type or a step larger (or a section number its title stands beside), a numbered heading
 * in the body's type that may carry on the line above, or a word and a number that may label the
 * title under it. Most pages hold none, and their neighbours are not looked for.
 */
function mayChangeKind(line: PageTextLine, kind: LineKind, body: number, bodyFace: string | undefined): boolean {
  const text = line.text.trim();
  if (kind === 'paragraph') {
    return (
      (line.size < LARGE_TYPE_FACTOR * body &&
        (NUMBERED_TITLE.test(text) || SUBSECTION_TITLE.test(text) || ROW_SECTION_NUMBER.test(text) || ROW_SECTION_LETTER.test(text))) ||
      WORD_AND_NUMBER.test(text) ||
      (inBodyType(line, body) && isTitleInOwnFace(line, bodyFace))
    );
  }
  return kind === 'heading' && line.size <= BODY_SIZE_SHARE * body && NUMBERED_TITLE.test(text);
}

/** Whether a line is set in the body's own type size, neither a step larger nor smaller (a note's, a label's). */
function inBodyType(line: PageTextLine, body: number): boolean {
  return line.size <= BODY_SIZE_SHARE * body && line.size * BODY_SIZE_SHARE >= body;
}

/**
 * Whether a line in the body's type may be a title set in a face of its own (bold, italic): not
 * the body's face, a few words opening with a capital or a number that end no sentence or clause,
 * no formula, no code and no label in the margin.
 */
function isTitleInOwnFace(line: PageTextLine, bodyFace: string | undefined): boolean {
  if (bodyFace === undefined || line.face === undefined || line.face === bodyFace || line.preformatted || line.marginLabel) return false;
  const text = line.text.trim();
  // The line's ends are looked at before its words are counted.
  if (!TITLE_START.test(text) || RUNNING_TEXT_END.test(text)) return false;
  const words = alphabeticWordCount(text);
  return words >= 1 && words <= MAX_TITLE_WORDS && WORD_OF_THREE.test(text) && !FORMULA_SIGN.test(text);
}

/**
 * Whether a line is running text after a title: not in the title's face, words enough to be a
 * sentence's, spaced as words (an address under an author's name holds none).
 */
function isRunningTextAfter(title: PageTextLine, line: PageTextLine, kind: LineKind): boolean {
  const text = line.text.trim();
  return (
    kind === 'paragraph' &&
    line.face !== title.face &&
    alphabeticWordCount(text) >= MIN_RUNNING_WORDS &&
    text.split(/\s+/u).length >= MIN_RUNNING_WORDS
  );
}

/**
 * Whether a line starts at the left edge of the column the lines around it span, or stands
 * centred in it (a listing's lines left out, which may be set out of the column).
 */
function standsAmong(line: PageTextLine, around: readonly PageTextLine[]): boolean {
  const text = around.filter((other) => !other.preformatted);
  if (text.length === 0) return false;
  const left = Math.min(...text.map((other) => other.reading.left));
  const right = Math.max(...text.map((other) => other.reading.right));
  const tolerance = ALIGNMENT_SHARE * line.size;
  return Math.abs(line.reading.left - left) <= tolerance || Math.abs(centreOf(line) - (left + right) / 2) <= tolerance;
}

/** Whether a line starts at the left edge of the column its neighbours span, or stands centred in it. */
function standsInColumn(line: PageTextLine, over: PageTextLine, under: PageTextLine): boolean {
  // A listing beside it may be set out of the column, its line numbers in the margin: the
  // column is the text's.
  const edges = over.preformatted === under.preformatted ? [over, under] : [over.preformatted ? under : over];
  const left = Math.min(...edges.map((edge) => edge.reading.left));
  const right = Math.max(...edges.map((edge) => edge.reading.right));
  const tolerance = ALIGNMENT_SHARE * line.size;
  const centre = (line.reading.left + line.reading.right) / 2;
  return Math.abs(line.reading.left - left) <= tolerance || Math.abs(centre - (left + right) / 2) <= tolerance;
}

function centreOf(line: PageTextLine): number {
  return (line.reading.left + line.reading.right) / 2;
}

/**
 * Whether `next` is the next line of the heading `line`: same type, close under it, aligned with it
 * at the left or centred alike. A title page's title set flush right is aligned at the right, set
 * in the page's largest type, its line of words; labels set so (a form's "assignment", "by", a
 * slide's outline) are one word a line, and names and contents entries are set smaller.
 */
function continuesHeading(line: PageTextLine, next: PageTextLine, largest: number): boolean {
  const size = Math.max(line.size, next.size);
  const text = line.text.trim();
  const leading = next.reading.top - line.reading.bottom;
  return (
    !line.preformatted &&
    !next.preformatted &&
    line.framePageHeight === next.framePageHeight &&
    line.reading.top >= RUNNING_HEAD_ZONE * line.framePageHeight &&
    Math.abs(line.size - next.size) <= SAME_SIZE_SHARE * size &&
    leading >= -height(line) / 2 &&
    leading <= MAX_HEADING_LEADING * size &&
    (Math.abs(line.reading.left - next.reading.left) <= ALIGNMENT_SHARE * size ||
      hangsUnderNumber(line, next, size) ||
      (Math.abs(line.reading.right - next.reading.right) <= ALIGNMENT_SHARE * size &&
        size >= (1 - SAME_SIZE_SHARE) * largest &&
        alphabeticWordCount(text) >= MIN_FLUSH_RIGHT_TITLE_WORDS) ||
      Math.abs(centreOf(line) - centreOf(next)) <= ALIGNMENT_SHARE * size) &&
    (!SENTENCE_OR_CLAUSE_END.test(text) || isLabelBeforeTitle(text)) &&
    !isBareLabel(text) &&
    !isBareLabel(next.text.trim()) &&
    !NUMBERED_TITLE.test(next.text.trim()) &&
    text.length + next.text.length < MAX_JOINED_HEADING
  );
}

/**
 * Whether `next` starts where the title after the section number opening `line` does ("5 Some
 * info from the internal documen-", then "tation" under "Some"). A sentence so set under its
 * number is a list item's text.
 */
function hangsUnderNumber(line: PageTextLine, next: PageTextLine, size: number): boolean {
  const indent = next.reading.left - line.reading.left;
  return (
    NUMBERED_TITLE.test(line.text.trim()) &&
    indent > 0 &&
    indent <= MAX_NUMBER_SPACE_SHARE * size &&
    !SENTENCE_OR_CLAUSE_END.test(next.text.trim())
  );
}

function union(a: PageTextLine['page'], b: PageTextLine['page']): PageTextLine['page'] {
  return {
    left: Math.min(a.left, b.left),
    top: Math.min(a.top, b.top),
    right: Math.max(a.right, b.right),
    bottom: Math.max(a.bottom, b.bottom),
  };
}

/** A line with its kind and, for a listing's line, the text the listing gives it. */
export interface KindedLine {
  line: PageTextLine;
  kind: LineKind | 'table' | 'footnote';
}

/** How many lines after a heading's line are looked through for its next line. */
const HEADING_LINE_REACH = 64;

/** A word the typesetter broke at a heading's line end: its first part and a hyphen. */
const BROKEN_WORD_END = /\p{Ll}[-\u2010]$/u;

function joinLines(line: PageTextLine, next: PageTextLine, atHand: TextAtHand): PageTextLine {
  const first = line.text.trim();
  const second = next.text.trim();
  const broken = BROKEN_WORD_END.test(first) && /^\p{Ll}/u.test(second) && !keepsLineEndHyphen(first, second, atHand);
  return {
    ...line,
    text: broken ? `${first.slice(0, -1)}${second}` : `${first} ${second}`,
    page: union(line.page, next.page),
    reading: union(line.reading, next.reading),
  };
}

/**
 * A heading set on two or more lines (a long title, a part's name under its number) becomes one
 * line, where its first line stands: its lines are in one type size, close under each other and
 * aligned at the left or centred alike, under the title after its number, or at the right in the
 * page's largest type; a word broken at a line's end is joined again. The next line
 * is looked for among the lines read after it, not only the very next one, since a centred last
 * line may be read among the columns under it.
 * A bare label ("Chapter 3", "2.1") keeps its own line, unless a colon binds it to the title
 * ("ANNEX C:"), and so does a line that opens with a section number.
 */
export function joinHeadingLines<T extends KindedLine>(entries: readonly T[]): T[] {
  const taken = new Set<number>();
  const joined: T[] = [];
  const largest = entries.reduce((size, entry) => Math.max(size, entry.line.size), 0);
  const atHand = new TextAtHand(() => entries.map((entry) => entry.line.text));
  entries.forEach((entry, index) => {
    if (taken.has(index)) return;
    // A label with its colon may be read as body text, set as it is in the heading's type.
    if (entry.kind !== 'heading' && !(entry.kind === 'paragraph' && isLabelBeforeTitle(entry.line.text.trim()))) {
      joined.push(entry);
      return;
    }
    let line = entry.line;
    for (let next = index + 1; next < Math.min(entries.length, index + 1 + HEADING_LINE_REACH); next += 1) {
      const candidate = entries[next];
      if (taken.has(next) || candidate.kind !== 'heading' || !continuesHeading(line, candidate.line, largest)) continue;
      line = joinLines(line, candidate.line, atHand);
      taken.add(next);
    }
    joined.push(line === entry.line ? entry : { ...entry, kind: 'heading', line });
  });
  return joined;
}
