// Display mathematics and the text of a drawing's marks: the line builder makes a line of each
// piece it finds apart (an integral sign, a fraction's numerator and its denominator, a limit set
// under a sum, an equation's number far right, the dots of a chart), and the page's order puts
// them by their tops, so a formula would read as a stream of one-symbol lines. Pieces stacked
// within one band are one line again: read left to right, what stands above another before it.
import type { ContentBlock } from '../../store';
import { opensListItem } from './listItems';
import { readingGutters, sideOf } from './readingGutters';
import { isWhiteSpaceAt } from './whiteSpace';

const MAX_PIECE_LENGTH = 100;
/** The marks at a word's edges ("(see", "work.,"). */
const EDGE_MARKS = /^[\p{P}\p{S}]+|[\p{P}\p{S}]+$/gu;
const LETTERS = /^[\p{L}'’-]+$/u;
const THREE_LOWER = /\p{Ll}{3}/u;

/**
 * Whether a token is a word of running text: letters (with a hyphen or an apostrophe), three
 * lower-case ones in a row, between the marks of its edges ("the", "sin", "(see"; not "dx", "Bn",
 * "ab12abc").
 */
function isProseWord(token: string): boolean {
  if (!THREE_LOWER.test(token)) return false;
  // Taking off the marks at the edges leaves the three lower-case letters, and a token of letters
  // alone is the word it leaves: most tokens are words and need no cutting.
  return LETTERS.test(token) || LETTERS.test(token.replace(EDGE_MARKS, ''));
}

const MAX_PIECE_WORDS = 1;
/** A relation or an operator of mathematics: "=", "+", "∑", "≤". */
const MATH_SYMBOL = /\p{Sm}/u;
/** In a formula's row at most one token in this many is a word. */
const MAX_WORD_SHARE = 4;
/** Lines overlapping by this share of the smaller one's height stand in one band. */
const BAND_OVERLAP = 0.3;
/** A line this close under a band, in shares of the smaller height, touches it (lines of text stand further apart). */
const TOUCHING_GAP = 0.1;
/** How close a limit or index hangs under the larger part it belongs to, and how much smaller it is set. */
const LIMIT_GAP = 0.75;
const LIMIT_SHARE = 0.9;
/** An array's row stands at the spacing of the rows above it within this share of its height. */
const ARRAY_PITCH_SHARE = 0.2;
/** Large operators alone: integral, sum, product, union and intersection signs. */
const LARGE_OPERATORS = /^[∫∬∭∮∯∰∑∏∐⋃⋂⋁⋀⨀⨁⨂⨄⨆]+$/u;
/** Lines whose feet differ by more than this share of the smaller one's height sit on no one baseline. */
const BASELINE_SHIFT = 0.25;
/** A part set smaller than this share of another is a raised or lowered script, or a limit. */
const SCRIPT_SHARE = 0.8;
/** Marks and signs alone (dots, accents, brackets): no text of a list or a table. */
const MARKS_ONLY = /^[\p{P}\p{S}\p{M}\s]+$/u;
/**
 * An equation's number: "(5)", "(12b)", "(2.6′)", in an appendix with its letter ("(A1)", "(B.2)"),
 * or by chapter with a dash ("(3-1)", "(4–2a)").
 */
const EQUATION_NUMBER = /^\((?:[A-Z]\.?)?\d{1,3}(?:[.\-–]\d{1,3})?[a-z]?['′]?\)$/u;
/** A sentence's stop at a text's end, with a closing quote or bracket after it. */
const SENTENCE_END = /[.!?。！？]["'”』」)\]）]?$/u;
/** The text after a display that carries its sentence on: a lower-case word or a closing mark. */
const CARRIES_ON = /^[\p{Ll},.;:)\]]/u;

/** The page's lines with each display band as one line; see `joinDisplayLines`. */
export interface DisplayLines {
  blocks: ContentBlock[];
  /**
   * Ids of the display lines that a sentence runs through (the text before it is unfinished and
   * the text after it, there or at the next page's top, carries on): lines of the paragraph around
   * them, whatever the space.
   */
  inSentence: Set<string>;
}

function bottomOf(block: ContentBlock): number {
  return block.rect.y + block.rect.height;
}

function rightOf(block: ContentBlock): number {
  return block.rect.x + block.rect.width;
}

/**
 * Whether a line is a piece of a formula or a drawing: short, with at most one word of running
 * text, or a formula's whole row (a relation or an operator among tokens that are mostly no words,
 * where a formula's letters run together into a word or two).
 */
export function isFormulaPiece(block: ContentBlock): boolean {
  // A formula's lowest parts may stand in the zone of the notes at a column's foot.
  if (block.kind !== 'paragraph' && block.kind !== 'heading' && block.kind !== 'footnote') return false;
  const text = block.text.trim();
  if (text === '' || text.length > MAX_PIECE_LENGTH) return false;
  // Without a sign of mathematics a second word ends the count.
  const mostWords = MATH_SYMBOL.test(text) ? Math.max(MAX_PIECE_WORDS, Math.floor(tokenCount(text) / MAX_WORD_SHARE)) : MAX_PIECE_WORDS;
  let words = 0;
  return !someToken(text, (token) => isProseWord(token) && (words += 1) > mostWords);
}

/**
 * A name of an operation set upright in a formula ("min", "lim", "arctan"), alone or as the script
 * of a symbol the line builder read into it ("MEMmax", "Tmin").
 */
const OPERATION_NAME = /^\p{Lu}*(?:min|max|sup|inf|lim|liminf|limsup|log|exp|arc(?:sin|cos|tan)|sinh?|cosh?|tanh?|cot|sec|csc|det|dim|ker|deg|arg|gcd|lcm|mod)$/u;

/** The stretch a run of formula pieces takes on the page: its lowest reach, its left and right edges. */
interface RunStretch {
  bottom: number;
  left: number;
  right: number;
}

/**
 * Whether a line is a display's row read as one line with its scripts, whose names of operations
 * would count as words: a relation or an operator with at most one word beside the names of
 * operations, set close under the run of pieces above it, as the rows of an alignment stand
 * (closer than lines of text), and within the run's width, as a display's rows are centred on
 * each other (a line of text runs out to the margins).
 */
function isRowUnder(block: ContentBlock, run: RunStretch): boolean {
  const { y, x, height } = block.rect;
  if (block.kind !== 'paragraph' || y - run.bottom > TOUCHING_GAP * height) return false;
  if (x < run.left - height || rightOf(block) > run.right + height) return false;
  const text = block.text.trim();
  if (text.length > MAX_PIECE_LENGTH || !MATH_SYMBOL.test(text)) return false;
  let words = 0;
  return !someToken(text, (token) => isProseWord(token) && !OPERATION_NAME.test(token.replace(EDGE_MARKS, '')) && (words += 1) > MAX_PIECE_WORDS);
}

/** Whether a line may end a run of a formula's pieces: a piece, or a row read whole with a relation or an operator in it. */
export function mayEndFormulaRun(line: ContentBlock): boolean {
  return isFormulaPiece(line) || (line.kind === 'paragraph' && MATH_SYMBOL.test(line.text));
}

function hasNoWords(line: ContentBlock): boolean {
  return !someToken(line.text.trim(), isProseWord);
}

/** The number of tokens (runs between white space) of a trimmed text. */
function tokenCount(text: string): number {
  let count = 0;
  let inToken = false;
  for (let i = 0; i < text.length; i += 1) {
    const space = isWhiteSpaceAt(text, i);
    if (!space && !inToken) count += 1;
    inToken = !space;
  }
  return count;
}

/**
 * Whether `test` holds for one of the tokens of a trimmed text, tried in order: each line of a
 * page is looked at, and most are settled by their first tokens, so the rest are never cut out.
 */
function someToken(text: string, test: (token: string) => boolean): boolean {
  let start = 0;
  for (let i = 0; i <= text.length; i += 1) {
    if (i < text.length && !isWhiteSpaceAt(text, i)) continue;
    if (i > start && test(text.slice(start, i))) return true;
    start = i + 1;
  }
  return false;
}

/** How far from the line above a paragraph's last line starts: at its margin. */
const MARGIN_TOLERANCE = 0.005;

/**
 * Whether a short line ends the paragraph above it: it leads into what follows with a colon ("as:"),
 * or it starts at the margin of the body line above, whose sentence it carries on.
 */
function endsParagraphAbove(line: ContentBlock, above: ContentBlock | undefined): boolean {
  const text = line.text.trim();
  if (text.endsWith(':')) return true;
  return (
    above !== undefined &&
    above.pageIndex === line.pageIndex &&
    above.kind === 'paragraph' &&
    !isFormulaPiece(above) &&
    Math.abs(above.rect.x - line.rect.x) <= MARGIN_TOLERANCE &&
    !SENTENCE_END.test(above.text.trim())
  );
}

function verticalOverlap(a: { top: number; bottom: number }, block: ContentBlock): number {
  return Math.min(a.bottom, bottomOf(block)) - Math.max(a.top, block.rect.y);
}

function overlapsHorizontally(a: ContentBlock, b: ContentBlock): boolean {
  return Math.min(rightOf(a), rightOf(b)) > Math.max(a.rect.x, b.rect.x);
}

/** Lines that overlap in height, chained: one row of a formula with what is set above and below it. */
interface Band {
  lines: ContentBlock[];
  top: number;
  bottom: number;
}

/**
 * Whether a line belongs to the band above it: it overlaps the band in height, or touches it, or
 * hangs close under a part of it set larger, with no word (a limit under its sum, an index under
 * its integral), or the band is a large operator alone standing over it by no more than its own
 * height: the typesetter's large integral and sum signs hang below the box their glyph is given,
 * down into the row they stand in.
 */
function joinsBand(band: Band, line: ContentBlock): boolean {
  const smaller = Math.min(line.rect.height, band.bottom - band.top);
  const overlap = verticalOverlap(band, line);
  if (overlap >= BAND_OVERLAP * smaller || -overlap <= TOUCHING_GAP * smaller) return true;
  if (band.lines.every((part) => LARGE_OPERATORS.test(part.text.trim())) && -overlap <= band.bottom - band.top) return true;
  return (
    -overlap <= LIMIT_GAP * smaller &&
    hasNoWords(line) &&
    band.lines.some((part) => overlapsHorizontally(part, line) && line.rect.height < LIMIT_SHARE * part.rect.height)
  );
}

/** The lines gathered into bands, by their tops; each line in the band whose height it shares. */
function bandsOf(lines: readonly ContentBlock[]): Band[] {
  const bands: Band[] = [];
  for (const line of [...lines].sort((a, b) => a.rect.y - b.rect.y || a.rect.x - b.rect.x)) {
    const last = bands.at(-1);
    if (last && joinsBand(last, line)) {
      last.lines.push(line);
      last.bottom = Math.max(last.bottom, bottomOf(line));
      continue;
    }
    bands.push({ lines: [line], top: line.rect.y, bottom: bottomOf(line) });
  }
  return withArrayRows(bands);
}

/** An array of a band (a matrix, a determinant): the stretch of the width it stands in, its rows' spacing, its first row and its last. */
interface ArrayRows {
  left: number;
  right: number;
  pitch: number;
  first: ContentBlock;
  last: ContentBlock;
}

/**
 * The arrays of a band, in order of left: lines without words stacked one under the other in one
 * stretch of the width, two or more.
 */
function arraysOf(band: Band): ArrayRows[] {
  const stacks: ContentBlock[][] = [];
  let right = -Infinity;
  for (const line of band.lines.filter(hasNoWords).sort((a, b) => a.rect.x - b.rect.x)) {
    if (line.rect.x < right) stacks.at(-1)!.push(line);
    else stacks.push([line]);
    right = Math.max(right, rightOf(line));
  }
  return stacks
    .filter((rows) => rows.length >= 2)
    .map((rows) => {
      const left = rows[0].rect.x;
      const right = Math.max(...rows.map(rightOf));
      rows.sort((a, b) => a.rect.y - b.rect.y);
      return { left, right, pitch: rows[1].rect.y - rows[0].rect.y, first: rows[0], last: rows.at(-1)! };
    });
}

/** The array a line is one more row of, under its last row (or, `up`, over its first) at the spacing of its rows. */
function arrayExtended(arrays: readonly ArrayRows[], line: ContentBlock, up: boolean): ArrayRows | undefined {
  if (!hasNoWords(line)) return undefined;
  // The first array that reaches right of the line's left edge; the arrays stand apart in width.
  let low = 0;
  let high = arrays.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (arrays[middle].right <= line.rect.x) low = middle + 1;
    else high = middle;
  }
  for (let index = low; index < arrays.length && arrays[index].left < rightOf(line); index += 1) {
    const rows = arrays[index];
    const edge = up ? rows.first : rows.last;
    const shift = Math.abs(Math.abs(edge.rect.y - line.rect.y) - rows.pitch);
    if (overlapsHorizontally(line, edge) && shift <= ARRAY_PITCH_SHARE * Math.min(line.rect.height, edge.rect.height)) return rows;
  }
  return undefined;
}

/** The array each line of a band is one more row of; undefined when a line is none's. */
function arraysExtended(arrays: readonly ArrayRows[], band: Band, up: boolean): ArrayRows[] | undefined {
  const extended: ArrayRows[] = [];
  for (const line of band.lines) {
    const array = arrayExtended(arrays, line, up);
    if (array === undefined) return undefined;
    extended.push(array);
  }
  return extended;
}

/**
 * The bands with the rows of an array standing above and below a band that holds two of them
 * gathered into it: a matrix beside the text of its row ("A =") overlaps that text only with its
 * middle rows, the others standing at the same spacing above and below.
 */
function withArrayRows(bands: readonly Band[]): Band[] {
  const out: Band[] = [];
  let index = 0;
  while (index < bands.length) {
    const band: Band = { ...bands[index], lines: [...bands[index].lines] };
    index += 1;
    // An array needs two rows of the band.
    const arrays = band.lines.length >= 2 ? arraysOf(band) : [];
    const gather = (next: Band | undefined, up: boolean): boolean => {
      const extended = next && arraysExtended(arrays, next, up);
      if (!next || !extended) return false;
      next.lines.forEach((line, at) => {
        if (up) extended[at].first = line;
        else extended[at].last = line;
        band.lines.push(line);
      });
      band.top = Math.min(band.top, next.top);
      band.bottom = Math.max(band.bottom, next.bottom);
      return true;
    };
    if (arrays.length > 0) {
      while (gather(out.at(-1), true)) out.pop();
      while (gather(bands[index], false)) index += 1;
    }
    out.push(band);
  }
  return out;
}

/**
 * Whether a band's lines are set as mathematics: two of them off each other's baseline (a raised
 * or lowered part beside its base), or stacked one above the other as a fraction's parts (among
 * relations or operators, or of marks alone) or a limit under its sign (set smaller) are; or an equation's number
 * beside its formula. Cells of a table's row sit side by side on one baseline, and short lines of
 * text one under the other are set in one size, with no operator among them.
 */
function isSetAsMathematics(band: Band): boolean {
  const { lines } = band;
  if (lines.length < 2) return false;
  if (lines.some((line) => EQUATION_NUMBER.test(line.text.trim()))) return true;
  const operators = lines.some((line) => MATH_SYMBOL.test(line.text));
  const byLeft = [...lines].sort((a, b) => a.rect.x - b.rect.x);
  for (let index = 1; index < byLeft.length; index += 1) {
    const [a, b] = [byLeft[index - 1], byLeft[index]];
    const [smaller, larger] = [Math.min(a.rect.height, b.rect.height), Math.max(a.rect.height, b.rect.height)];
    if (overlapsHorizontally(a, b)) {
      if (operators || smaller < SCRIPT_SHARE * larger || MARKS_ONLY.test(a.text) || MARKS_ONLY.test(b.text)) return true;
    } else if (Math.abs(bottomOf(a) - bottomOf(b)) > BASELINE_SHIFT * smaller) {
      return true;
    }
  }
  return false;
}

/**
 * A row's text: its lines read left to right, lines that overlap in width (a fraction, a sum with
 * its limits) as one stack read from the top down, its scripts after the parts they belong to.
 */
function rowText(lines: readonly ContentBlock[]): string {
  const byLeft = [...lines].sort((a, b) => a.rect.x - b.rect.x || a.rect.y - b.rect.y);
  const stacks: ContentBlock[][] = [];
  let right = -Infinity;
  for (const line of byLeft) {
    if (line.rect.x < right) stacks.at(-1)!.push(line);
    else stacks.push([line]);
    right = Math.max(right, rightOf(line));
  }
  return stacks
    .map((stack) => {
      const tallest = Math.max(...stack.map((line) => line.rect.height));
      const isScript = (line: ContentBlock) => (line.rect.height < SCRIPT_SHARE * tallest ? 1 : 0);
      return stack
        .sort((a, b) => isScript(a) - isScript(b) || a.rect.y - b.rect.y)
        .map((line) => line.text.trim())
        .join(' ');
    })
    .join(' ');
}

function centreOf(line: ContentBlock): number {
  return line.rect.y + line.rect.height / 2;
}

/**
 * A display's text: with two or more equation numbers, one row for each number, of the parts
 * nearer its height than any other number's; else one row for each stretch of its bands that
 * touch (a fraction's denominator reaches only a little into the row it hangs from); the rows
 * one under the other.
 */
function displayRows(display: readonly Band[]): string[] {
  const lines = display.flatMap((band) => band.lines);
  const numbers = lines.filter((line) => EQUATION_NUMBER.test(line.text.trim())).map(centreOf);
  if (numbers.length >= 2) {
    numbers.sort((a, b) => a - b);
    const rows: ContentBlock[][] = numbers.map(() => []);
    for (const line of [...lines].sort((a, b) => centreOf(a) - centreOf(b))) {
      const centre = centreOf(line);
      let row = 0;
      while (row + 1 < numbers.length && Math.abs(numbers[row + 1] - centre) < Math.abs(numbers[row] - centre)) row += 1;
      rows[row].push(line);
    }
    return rows.map(rowText);
  }
  const rows: ContentBlock[][] = [];
  let bottom = -Infinity;
  for (const band of display) {
    if (band.top < bottom) rows.at(-1)!.push(...band.lines);
    else rows.push([...band.lines]);
    bottom = Math.max(bottom, band.bottom);
  }
  return rows.map(rowText);
}

/** The lines as one: the first one's id and place in the order, the box over them all. */
function joinedLine(lines: readonly ContentBlock[], kind: ContentBlock['kind'], text: string): ContentBlock {
  const first = lines.reduce((a, b) => (b.readingOrder < a.readingOrder ? b : a));
  const x = Math.min(...lines.map((line) => line.rect.x));
  const y = Math.min(...lines.map((line) => line.rect.y));
  return {
    ...first,
    kind,
    text,
    rect: {
      x,
      y,
      width: Math.min(1 - x, Math.max(...lines.map(rightOf)) - x),
      height: Math.min(1 - y, Math.max(...lines.map(bottomOf)) - y),
    },
    confidence: Math.min(...lines.map((line) => line.confidence)),
  };
}

/**
 * Whether a line of text beside a band stands on the band's row: it overlaps the band in height
 * by half its own and stands clear of the pieces beside it (a heading with its formula after it).
 */
function standsBeside(line: ContentBlock | undefined, band: Band, page: number): line is ContentBlock {
  return (
    line !== undefined &&
    line.pageIndex === page &&
    (line.kind === 'paragraph' || line.kind === 'heading') &&
    verticalOverlap(band, line) >= line.rect.height / 2 &&
    band.lines.every((piece) => !overlapsHorizontally(piece, line))
  );
}

function isBodyLine(line: ContentBlock | undefined, pages: readonly number[]): line is ContentBlock {
  return line !== undefined && pages.includes(line.pageIndex) && line.kind === 'paragraph';
}

/**
 * Whether a sentence runs through a display on `page`: the body line before it is unfinished and
 * the body line after it, there or at the next page's top, carries it on (a list's item lettered
 * "a)" opens in lower case, and carries nothing on).
 */
function flowsThrough(before: ContentBlock | undefined, after: ContentBlock | undefined, page: number): boolean {
  return (
    isBodyLine(before, [page]) &&
    isBodyLine(after, [page, page + 1]) &&
    !SENTENCE_END.test(before.text.trim()) &&
    CARRIES_ON.test(after.text.trim()) &&
    !opensListItem(after.text)
  );
}

/** How far a display stands in from the lines of text around it, in shares of the page's width. */
const DISPLAY_INDENT = 0.02;

/**
 * Whether a line alone is a display within the sentence of the lines of text around it: a formula
 * (with a relation or an operator) set in from both, as a display is centred or indented (a line
 * of text at the margin that is mostly formula is no display), and not set out after a colon, as
 * a formula the text introduces is a block of its own.
 */
function isDisplayedLine(line: ContentBlock, before: ContentBlock | undefined, after: ContentBlock | undefined): boolean {
  return (
    before !== undefined &&
    after !== undefined &&
    !before.text.trim().endsWith(':') &&
    MATH_SYMBOL.test(line.text) &&
    line.rect.x >= before.rect.x + DISPLAY_INDENT &&
    line.rect.x >= after.rect.x + DISPLAY_INDENT
  );
}

interface Run {
  from: number;
  to: number;
  /** Whether the line before the run is still free to be read with it. */
  beforeFree: boolean;
  /** The side of the page's reading gutters each line stands on (see `readingGutters`). */
  sides: readonly number[];
}

interface RunReading {
  lines: ContentBlock[];
  /** Whether the line before the run, or the one after it, was read into a band beside it. */
  tookBefore: boolean;
  tookAfter: boolean;
}

/** Reads a run of consecutive formula pieces (blocks from..to) into the lines that replace them. */
function readRun(blocks: readonly ContentBlock[], { from, to, beforeFree, sides }: Run, inSentence: Set<string>): RunReading {
  const page = blocks[from].pageIndex;
  const run = blocks.slice(from, to + 1);
  if (run.length === 1) {
    // A formula the line builder made one line (its scripts read into it) is a display where it
    // stands set in between the lines of a sentence that runs through it, on its side of the
    // page's gutters (or at the next page's top).
    const before = beforeFree && sides[from - 1] === sides[from] ? blocks[from - 1] : undefined;
    const after = blocks[to + 1]?.pageIndex !== page || sides[to + 1] === sides[from] ? blocks[to + 1] : undefined;
    if (isDisplayedLine(run[0], before, after) && flowsThrough(before, after, page)) inSentence.add(run[0].blockId);
    return { lines: run, tookBefore: false, tookAfter: false };
  }
  const bands = bandsOf(run);
  const reading: RunReading = { lines: [], tookBefore: false, tookAfter: false };
  // Each piece of a display → the display's line, read where its first piece stands in the order.
  const joined = new Map<ContentBlock, ContentBlock>();
  const addDisplay = (pieces: readonly ContentBlock[], line: ContentBlock) => {
    for (const piece of pieces) joined.set(piece, line);
  };
  let index = 0;
  while (index < bands.length) {
    if (!isSetAsMathematics(bands[index])) {
      index += 1;
      continue;
    }
    // Bands set as mathematics one under the other are one display (the rows of an alignment),
    // with a row of symbols alone between two of them.
    let end = index;
    while (end + 1 < bands.length) {
      if (isSetAsMathematics(bands[end + 1])) end += 1;
      else if (end + 2 < bands.length && isSetAsMathematics(bands[end + 2]) && bands[end + 1].lines.every(hasNoWords)) end += 2;
      else break;
    }
    const display = bands.slice(index, end + 1);
    const pieces = display.flatMap((band) => band.lines);
    const before = index === 0 && beforeFree ? blocks[from - 1] : undefined;
    const after = end === bands.length - 1 ? blocks[to + 1] : undefined;
    // A display of one row with a line of text beside it on its row, on its side of the page's
    // gutters, is that line, with its marks.
    const besides = [sides[from - 1] === sides[from] ? before : undefined, sides[to + 1] === sides[from] ? after : undefined];
    const beside = display.length === 1 ? besides.find((line) => standsBeside(line, display[0], page)) : undefined;
    if (beside) {
      const lines = [...pieces, beside];
      addDisplay(pieces, joinedLine(lines, beside.kind, rowText(lines)));
      if (beside === before) reading.tookBefore = true;
      else reading.tookAfter = true;
    } else {
      const flows = flowsThrough(before, after, page);
      const line = joinedLine(pieces, flows ? 'paragraph' : 'table', displayRows(display).join(flows ? ' ' : '\n'));
      if (flows) inSentence.add(line.blockId);
      addDisplay(pieces, line);
    }
    index = end + 1;
  }
  const read = new Set<ContentBlock>();
  for (const piece of run) {
    const line = joined.get(piece);
    if (line === undefined) reading.lines.push(piece);
    else if (!read.has(line)) {
      read.add(line);
      reading.lines.push(line);
    }
  }
  return reading;
}

/** For each line, the side of its page's reading gutters it stands on. */
function gutterSides(blocks: readonly ContentBlock[]): number[] {
  const sides: number[] = [];
  let start = 0;
  while (start < blocks.length) {
    let end = start + 1;
    while (end < blocks.length && blocks[end].pageIndex === blocks[start].pageIndex) end += 1;
    const page = blocks.slice(start, end);
    const gutters = readingGutters(page);
    for (const line of page) sides.push(sideOf(line, gutters));
    start = end;
  }
  return sides;
}

/**
 * The page's lines (of one or more pages, in reading order) with each band of formula pieces set
 * as mathematics made one line: a display between lines of text is a block of its own kept as
 * set (a table's kind: shown in its source form, never translated), or, where a sentence runs
 * through it, a line of the paragraph around it; a row of pieces beside a line of text (dots
 * after a heading's words) is that line's. Pieces alone in their band, and lines of text, are
 * left as they are. Nothing is joined across a gutter the page was read apart at (the two pages
 * of a sheet, two columns). The cells of a table's grid (`cells`) are no pieces of a formula.
 */
export function joinDisplayLines(blocks: readonly ContentBlock[], cells: ReadonlySet<ContentBlock> = new Set()): DisplayLines {
  // The sides of the gutters are found once a piece is met: most pages hold none.
  let sides: number[] | undefined;
  const isPiece = (block: ContentBlock) => !cells.has(block) && isFormulaPiece(block);
  const inSentence = new Set<string>();
  const out: ContentBlock[] = [];
  let index = 0;
  // The last line read into a band after its run: it is no longer free for the next run.
  let taken = -1;
  while (index < blocks.length) {
    if (!isPiece(blocks[index]) || endsParagraphAbove(blocks[index], blocks[index - 1])) {
      out.push(blocks[index]);
      index += 1;
      continue;
    }
    let to = index;
    const stretch: RunStretch = { bottom: bottomOf(blocks[index]), left: blocks[index].rect.x, right: rightOf(blocks[index]) };
    const sidesOf = (sides ??= gutterSides(blocks));
    // A display's last row may be one the line builder read whole, with words among its signs.
    const continues = (at: number) =>
      at < blocks.length &&
      blocks[at].pageIndex === blocks[index].pageIndex &&
      sidesOf[at] === sidesOf[index] &&
      (isPiece(blocks[at]) || (!cells.has(blocks[at]) && isRowUnder(blocks[at], stretch)));
    while (continues(to + 1)) {
      to += 1;
      stretch.bottom = Math.max(stretch.bottom, bottomOf(blocks[to]));
      stretch.left = Math.min(stretch.left, blocks[to].rect.x);
      stretch.right = Math.max(stretch.right, rightOf(blocks[to]));
    }
    const reading = readRun(blocks, { from: index, to, beforeFree: index - 1 > taken, sides: sidesOf }, inSentence);
    if (reading.tookBefore) out.pop();
    out.push(...reading.lines);
    if (reading.tookAfter) taken = to + 1;
    index = reading.tookAfter ? to + 2 : to + 1;
  }
  return { blocks: out, inSentence };
}
