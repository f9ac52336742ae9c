import { CJK_CHAR } from './scripts';

export type LineKind = 'heading' | 'caption' | 'footnote' | 'paragraph';

const BARE_STRUCTURAL_LABELS = [
  /^(?:chapter|part|unit|section|article|annex|appendix|book|title)\s+(?:\d{1,3}|[IVXLC]{1,6})\s*$/iu,
  /^§\s*\d{1,3}\s*$/u,
  /^第\s*[0-9一二三四五六七八九十百]+\s*[章節篇]\s*$/u,
];
const CAPTION_START =
  /^(figure|fig\.|table|plate|image|photo(?:graph)?|panel|diagram|illustration|scheme|圖|表)\s*\.?\s*\d+(?:\.\d+)*[a-z]?/iu;
/**
 * A float's label numbered in capital Roman numerals, as physics journals set their tables ("TABLE
 * II.", "Table IV:", "TABLE I" alone over its title): the number ends the line or a stop follows it.
 */
const ROMAN_TABLE_LABEL = /^(?:TABLE|Table)\s+[IVXLC]{1,6}(?:[.:](?=\s|$)|$)/u;
const ROMAN_FIGURE_LABEL = /^(?:FIGURE|Figure|FIG\.|Fig\.|PLATE|Plate)\s+[IVXLC]{1,6}(?:[.:](?=\s|$)|$)/u;
/**
 * What follows a figure's number in a sentence that refers to it: a verb or a word that carries
 * the sentence on ("Figure 1 shows…", "Table 1 is…", "Figure 3 on page 8"), a word in lower case
 * after a comma ("Table 5, etc."), or the bracket the reference was set in ("(see Fig. 2) for").
 * A caption may open in lower case ("Figure 5 user interface to select…", "Table 3.3
 * chronoevent's options"), so a word in lower case alone does not make a sentence.
 */
const RUNNING_ON_AFTER_NUMBER = new RegExp(
  '^(?:\\s+(?:' +
    [
      'is|are|was|were|has|have|had|will|would|can|could|may|might|must|shall|should|does|did',
      'also|then|and|or|in|on|at|of|to|for|from|with|by|as|above|below|here',
      'show|shows|showed|depicts?|displays?|illustrates?|presents?|gives?|lists?|summari[sz]es|contains?',
      'provides?|demonstrates?|exemplifies|compares?|plots?|reports?|describes?|indicates?|reveals?',
      'suggests?|highlights?|confirms?|represents?|sets|uses?|includes?',
    ].join('|') +
    ')\\b|\\s*[,;]\\s*\\p{Ll}|\\s*\\))',
  'u',
);
/** A title in capitals of any script with capitals ("ABSTRACT", "RÉSUMÉ", "АННОТАЦИЯ"). */
const UPPER_CASE_HEADING = /^\p{Lu}[\p{Lu}\s&()-]{1,39}$/u;
const TWO_UPPER_CASE = /\p{Lu}{2}/u;
/** Letters of mathematics ("𝐴𝐵"), capitals by their class, that make no title. */
const MATH_LETTER = /[\u{1D400}-\u{1D7FF}]/u;
/**
 * A title in capitals set letter-spaced, as a text layer gives it: each letter a space apart, a
 * kerned pair together ("A P P E N D I X", "L I S T O F TA B L E S"). Its word spaces are lost.
 */
const LETTER_SPACED_CAPITALS = /^[A-Z]{1,2}(?: [A-Z]{1,2}){5,39}$/u;
/** Choice letters ("A B C D", an answer row "B D A C C A B D") stay text, as do labels in turn ("F G H I J K"). */
const BEYOND_CHOICE_LETTERS = /[G-Z]/u;
/** A Roman section number and a title in capitals (or small capitals): "IV. RESULTS AND DISCUSSION". */
const ROMAN_NUMBERED_CAPITALS = /^[IVXLC]{1,6}\.\s+[A-Z][A-Z\d\s&(),:;'’?!/-]*$/u;
const NUMBERED_WITH_FULL_STOP = /^\d+(?:\.\d+)*\.\s+\S/u;
/** A section number of two parts or more and a title opening with a capital of any script: "1.1 Über Lizenzen". */
const MULTI_PART_NUMBER = /^\d+(?:\.\d+)+\s+[\p{Lu}\p{Lt}一-鿿]/u;
/**
 * The same number before a title opening in lower case ("1.3 de Gaulle 1940"), which must look
 * like a name; a part with a leading zero is a version or a measure ("1.04 quotation: fixed").
 */
const MULTI_PART_NUMBER_LOWER = /^\d+(?:\.[1-9]\d?)+\s+\p{Ll}/u;
const LATER_CAPITALISED_WORD = /\s[\p{Lu}\p{Lt}]\p{Ll}/u;
const NUMBERED_HEADING_PATTERNS = [
  /^(?:chapter|part|unit|section)\s+\d+/iu,
  /^第\s*[0-9一二三四五六七八九十百]+\s*[章節篇]/u,
  NUMBERED_WITH_FULL_STOP,
  MULTI_PART_NUMBER,
  /^\d{1,2}\s*(?:$|[|｜–—-]\s*\S)/u,
];

const FOOTNOTE_ZONE = 0.88;
const FOOTNOTE_MAX_HEIGHT = 0.025;
const FOOTNOTE_MEDIAN_FACTOR = 0.9;
const TALL_LINE = 0.028;
const MAX_HEADING_LENGTH = 120;
/** A short line set at least this much larger than the body is a heading by its type alone. */
export const LARGE_TYPE_FACTOR = 1.15;
/** A line at most this much larger than the body is set in the body's type. */
const BODY_TYPE_SHARE = 1.05;
/** The largest type, in points, that a page's text to read is set in; larger is display type. */
export const MAX_READING_SIZE = 14;
const MAX_LARGE_TYPE_HEADING_WORDS = 15;
/** A line that ends as running text does (a full stop, comma, semicolon or colon), not as a title. */
export const RUNNING_TEXT_END = /[.,;:]$/u;
/**
 * A line that ends with a sign of relation, or of operation set apart, runs on into the formula
 * after it ("A =", "x +"); a name such as "C++" does not.
 */
const FORMULA_RUNS_ON = /(?:=|\s[+<>≤≥≠≈×÷])$/u;
/** A line that ends with an opening bracket runs on to its close: an exam question's answer bracket "(  )". */
const BRACKET_RUNS_ON = /[(（[［]$/u;

/**
 * The type size of a line and of the page's body text (the size most of its characters are set
 * in), the largest a line of the page is set in, and the largest it sets running text in (see
 * `justifiedTextSize`), where that is larger than the body's.
 */
export interface LineTypeSizes {
  line: number;
  body: number;
  largest?: number;
  text?: number;
}

/**
 * Whether a short line is set clearly larger than the page's body text, and not in the type the
 * page sets its running text in (a page of a large table in small type sets its paragraphs larger
 * than most of its characters): a heading, however small the body is next to the page.
 */
function isLargeTypeHeading(text: string, sizes: LineTypeSizes | undefined): boolean {
  return (
    sizes !== undefined &&
    sizes.body > 0 &&
    sizes.line >= LARGE_TYPE_FACTOR * sizes.body &&
    (sizes.text === undefined || Math.abs(sizes.line - sizes.text) > (BODY_TYPE_SHARE - 1) * sizes.text) &&
    alphabeticWordCount(text) <= MAX_LARGE_TYPE_HEADING_WORDS &&
    !RUNNING_TEXT_END.test(text.trim())
  );
}

/**
 * Whether a line is set in the body's own type, a size to read, on a page whose headings are set
 * larger. A line so set is tall beside its page only where the page is small for its type (a
 * slide) or a tall sign stands in it (a display's integral): its height makes it no heading.
 * Where nothing on the page is set larger than the body, or the body is in display type (a title
 * page, a slide of its title alone, with little else to read), a tall line may still be its title.
 */
function isBodyTypeBelowHeadings(sizes: LineTypeSizes | undefined): boolean {
  return (
    sizes !== undefined &&
    sizes.body > 0 &&
    sizes.body <= MAX_READING_SIZE &&
    sizes.line <= BODY_TYPE_SHARE * sizes.body &&
    (sizes.largest ?? 0) >= LARGE_TYPE_FACTOR * sizes.body
  );
}

const MAX_PUNCTUATED_HEADING_WORDS = 4;
const MAX_NUMBERED_HEADING_WORDS = 12;

/**
 * A numbered line that reads as a sentence ("1. The first step is to observe.", a question of
 * many words, or one that runs on into a formula, "4. 计算四阶行列式 A =", or into the bracket
 * its answer is written in, "2. 假设 F(x) 是 f(x) 的一个原函数，则必有 ("): a list item, not a heading.
 */
function isNumberedSentence(text: string): boolean {
  const words = alphabeticWordCount(text);
  return (
    (RUNNING_TEXT_END.test(text) && words > MAX_PUNCTUATED_HEADING_WORDS) ||
    words > MAX_NUMBERED_HEADING_WORDS ||
    FORMULA_RUNS_ON.test(text) ||
    BRACKET_RUNS_ON.test(text)
  );
}

/**
 * Whether a line opening with a section number and a lower-case word is a heading: a few words,
 * no running text's end, and a capitalised name among them ("1.3 de Gaulle 1940"). A measure
 * such as "2.3 methods" or "1.5 times as many", or a version's entry, stays text.
 */
function isLowerCaseNumberedTitle(text: string): boolean {
  return (
    MULTI_PART_NUMBER_LOWER.test(text) &&
    alphabeticWordCount(text) <= MAX_PUNCTUATED_HEADING_WORDS &&
    !RUNNING_TEXT_END.test(text) &&
    LATER_CAPITALISED_WORD.test(text)
  );
}

/** Times a word repeats, alone on a line, that make the line an example's output rather than a title. */
const MIN_REPEATS = 3;

/** Whether a line is one word over and over ("TEX TEX TEX TEX"): output shown by an example, never a title. */
export function repeatsOneWord(text: string): boolean {
  const words = text.trim().split(/\s+/u);
  return words.length >= MIN_REPEATS && words.every((word) => word === words[0]);
}

/** Whether a line is a title in letter-spaced capitals: most of its letters stand alone, not choices or labels. */
function isLetterSpacedTitle(text: string): boolean {
  if (!LETTER_SPACED_CAPITALS.test(text) || !BEYOND_CHOICE_LETTERS.test(text) || repeatsOneWord(text)) return false;
  const letters = text.split(' ');
  const alone = letters.filter((letter) => letter.length === 1).length;
  const inTurn = letters.every((letter, index) => index === 0 || letter.charCodeAt(0) === letters[index - 1].charCodeAt(0) + 1);
  return 2 * alone > letters.length && !inTurn;
}

/** Whether a line opens a caption: a figure or table word and its number, not a sentence about it. */
function isCaptionStart(text: string): boolean {
  const label = CAPTION_START.exec(text) ?? ROMAN_TABLE_LABEL.exec(text) ?? ROMAN_FIGURE_LABEL.exec(text);
  return label !== null && !RUNNING_ON_AFTER_NUMBER.test(text.slice(label[0].length));
}

/** Guesses a line's kind from its text and from where and how tall it is on its page. */
export function classifyLine(
  text: string,
  top: number,
  height: number,
  pageHeight: number,
  medianLineHeight?: number,
  sizes?: LineTypeSizes,
): LineKind {
  const trimmed = text.trim();
  if (BARE_STRUCTURAL_LABELS.some((pattern) => pattern.test(trimmed))) return 'heading';
  if (isCaptionStart(trimmed)) return 'caption';
  if (
    top > FOOTNOTE_ZONE * pageHeight &&
    height < FOOTNOTE_MAX_HEIGHT * pageHeight &&
    (medianLineHeight === undefined || height < FOOTNOTE_MEDIAN_FACTOR * medianLineHeight)
  ) {
    return 'footnote';
  }
  if (
    (UPPER_CASE_HEADING.test(trimmed) || ROMAN_NUMBERED_CAPITALS.test(trimmed)) &&
    TWO_UPPER_CASE.test(trimmed) &&
    !MATH_LETTER.test(trimmed) &&
    !repeatsOneWord(trimmed)
  ) {
    return 'heading';
  }
  if (isLetterSpacedTitle(trimmed)) return 'heading';
  if (
    text.length <= MAX_HEADING_LENGTH &&
    ((NUMBERED_WITH_FULL_STOP.test(text) && !isNumberedSentence(trimmed)) ||
      MULTI_PART_NUMBER.test(text) ||
      isLowerCaseNumberedTitle(trimmed) ||
      (height > TALL_LINE * pageHeight && !isBodyTypeBelowHeadings(sizes)) ||
      isLargeTypeHeading(text, sizes))
  ) {
    return 'heading';
  }
  return 'paragraph';
}

/** Whether a text opens with a chapter or section number. */
export function isNumberedHeadingText(text: string): boolean {
  const trimmed = text.trim();
  return NUMBERED_HEADING_PATTERNS.some((pattern) => pattern.test(trimmed));
}

const LETTER = /^\p{L}$/u;

/**
 * Words of two or more letters; CJK text counts one word per two characters (a CJK character
 * parts the letters around it). Counted in one pass over the text; ASCII is settled without a
 * pattern.
 */
export function alphabeticWordCount(text: string): number {
  let words = 0;
  let cjkCount = 0;
  let run = 0;
  const length = text.length;
  for (let i = 0; i < length; i += 1) {
    const unit = text.charCodeAt(i);
    let letter: boolean;
    if (unit < 0x80) {
      // a to z in either case, in one unsigned comparison.
      letter = ((unit | 0x20) - 0x61) >>> 0 < 26;
    } else {
      const code = text.codePointAt(i)!;
      const character = String.fromCodePoint(code);
      if (code > 0xffff) i += 1;
      if (CJK_CHAR.test(character)) {
        cjkCount += 1;
        letter = false;
      } else {
        letter = LETTER.test(character);
      }
    }
    if (letter) {
      run += 1;
      continue;
    }
    if (run >= 2) words += 1;
    run = 0;
  }
  if (run >= 2) words += 1;
  return words + Math.ceil(cjkCount / 2);
}

const MIN_HEADINGS_FOR_RELABEL = 3;
const MIN_PROSE_WORDS = 6;

/** Turns the lines of a page set in large type throughout back into paragraphs. */
export function relabelHeadingOnlyPage(lines: ReadonlyArray<{ kind: LineKind; text: string }>): LineKind[] {
  const kinds = lines.map((line) => line.kind);
  const headings = kinds.filter((kind) => kind === 'heading').length;
  if (headings < MIN_HEADINGS_FOR_RELABEL || kinds.includes('paragraph')) return kinds;
  return lines.map(({ kind, text }) =>
    kind === 'heading' && !isNumberedHeadingText(text) && alphabeticWordCount(text) >= MIN_PROSE_WORDS
      ? 'paragraph'
      : kind,
  );
}
