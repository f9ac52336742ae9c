import type { TextBlock } from './blockTests';
import { CJK_CHAR } from './scripts';
import { isWhiteSpaceAt } from './whiteSpace';

/** Detection of a text layer that lost its spaces ("theRiskOfStroke", "word.another"). */

export const maxFusedTokenRate = 0.008;
const MIN_TOKENS_FOR_RATE = 60;
const LONG_LATIN_TOKEN = 24;
const MIN_CAMEL_TOKEN = 12;
/** The first code unit of the CJK scripts (Hiragana); Han and Katakana lie above it. */
const CJK_FIRST = 0x3040;
const MIN_CASE_CHANGES = 2;

// The lookbehind starts the trailing run only where it begins: one pass over a long token.
const EDGE_NON_LETTERS = /^[^\p{L}]+|(?<=^|\p{L})[^\p{L}]+$/gu;
const LATIN_LETTERS_ONLY = /^(?:(?=\p{L})\p{Script=Latin})+$/u;
const CASE_CHANGE = /\p{Ll}\p{Lu}/gu;
/** A capital and small letters only: one word however long, a compound noun ("Verbrennungskraftmaschine"). */
const CAPITALISED_WORD = /^\p{Lu}\p{Ll}+$/u;
const NOT_PROSE_CHARACTER = /[\d()[\]{}<>_/@\\:'"`‘’“”]/u;
const FILE_OR_DOMAIN_SUFFIX =
  /\.(?:com|org|net|edu|gov|mil|int|io|co|uk|de|fr|jp|cn|htm|html|php|asp|aspx|pdf|txt|csv|tsv|json|xml|yml|yaml|md|py|js|ts|tsx|jsx|mjs|sh|rb|go|rs|cpp|java|css|scss|png|jpg|jpeg|gif|svg|zip|gz|tar|log|ini|cfg|conf|fits|dat|exe|dll|so|tex|sty|cls|clo|dtx|ins|bib|bst|bbl|aux|ltx|def|rtx|dvi)\b/iu;
// Tried only where a run of letters begins: a match inside a run is also one from its start.
const WORDS_FUSED_AT_PUNCTUATION = /(?<!\p{L})\p{L}{3,}[.,;]\p{Ll}{3,}/u;
const HAS_LETTER = /\p{L}/u;
// Neither rule can match fewer characters: three letters, a mark and three letters.
export const MIN_FUSED_LENGTH = 7;
// A word of at most 11 ASCII letters between ASCII marks or digits is too short for the Latin
// rules (fewer than 12 letters) and has no other letter: most tokens of English prose end here.
const SHORT_ASCII_WORD = /^[\x21-\x40\x5b-\x60\x7b-\x7e]*[A-Za-z]{1,11}[\x21-\x40\x5b-\x60\x7b-\x7e]*$/;
const SHORT_WORD_LETTERS = 11;

/** Whether a token is several words that a text layer ran together. */
export function isFusedToken(token: string): boolean {
  // A backslash marks a control word or an escape of code (\newGlossingAbbrev), never prose.
  if (token.length < MIN_FUSED_LENGTH || SHORT_ASCII_WORD.test(token) || token.includes('\\')) return false;
  const letters = token.replace(EDGE_NON_LETTERS, '');
  if (LATIN_LETTERS_ONLY.test(letters)) {
    const caseChanges = letters.match(CASE_CHANGE)?.length ?? 0;
    // Words a layer ran together mostly open with a small letter: a long capitalised one is a
    // compound noun of German or Dutch, which writes them as one word.
    return (
      (letters.length > LONG_LATIN_TOKEN && !CAPITALISED_WORD.test(letters)) ||
      (letters.length >= MIN_CAMEL_TOKEN && caseChanges >= MIN_CASE_CHANGES)
    );
  }
  return (
    !NOT_PROSE_CHARACTER.test(token) &&
    !FILE_OR_DOMAIN_SUFFIX.test(token) &&
    WORDS_FUSED_AT_PUNCTUATION.test(token)
  );
}

/** What a token is: no word (no letter), a word, or several words run together. */
export type Token = 'no-letter' | 'word' | 'fused';

/**
 * What the token text[start, end) is, read in one pass where it is ASCII: most tokens of prose
 * hold a letter and are a short word between marks, which is not fused; only the rest are cut
 * out of the text and tried against the rules.
 */
export function readToken(text: string, start: number, end: number): Token {
  let letters = 0;
  let lettersEnded = false;
  let shortWord = true;
  for (let i = start; i < end; i += 1) {
    const code = text.charCodeAt(i);
    if (code > 0x7e || code < 0x21) {
      if (code > 0x7f) {
        const token = text.slice(start, end);
        return !HAS_LETTER.test(token) ? 'no-letter' : isFusedToken(token) ? 'fused' : 'word';
      }
      shortWord = false;
      continue;
    }
    const lower = code | 0x20;
    if (lower >= 0x61 && lower <= 0x7a) {
      if (lettersEnded) shortWord = false;
      letters += 1;
    } else if (letters > 0) {
      lettersEnded = true;
    }
  }
  if (letters === 0) return 'no-letter';
  if (end - start < MIN_FUSED_LENGTH || (shortWord && letters <= SHORT_WORD_LETTERS)) return 'word';
  return isFusedToken(text.slice(start, end)) ? 'fused' : 'word';
}

/**
 * Whether some token of the text is several words run together. Only a token long enough to be
 * one is read; a visible ASCII character is never white space and is passed over at once.
 */
function hasFusedToken(text: string): boolean {
  let start = 0;
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if ((code > 0x20 && code < 0x7f) || !isWhiteSpaceAt(text, i)) continue;
    if (i - start >= MIN_FUSED_LENGTH && readToken(text, start, i) === 'fused') return true;
    start = i + 1;
  }
  return text.length - start >= MIN_FUSED_LENGTH && readToken(text, start, text.length) === 'fused';
}

/**
 * The words a letter-bearing token of text[start, end) stands for: one, or one per two CJK
 * characters, as CJK text is set without spaces between its words ("模板在检测到这些宏包").
 */
function tokenWords(text: string, start: number, end: number): number {
  let cjk = 0;
  for (let i = start; i < end; i += 1) {
    const code = text.charCodeAt(i);
    if (code >= CJK_FIRST && CJK_CHAR.test(text[i])) cjk += 1;
  }
  return Math.max(1, Math.ceil(cjk / 2));
}

/**
 * The share of fused tokens among the words of the letter-bearing tokens (runs between white
 * space, a run of CJK text counted as the words it holds); 0 below 60 such words. A fused token is
 * counted once however often it recurs: a name the text repeats ("noUpdateCheck", an option of
 * two classes) is one name, where a layer that lost its spaces runs different words together
 * each time.
 */
export function fusedTokenRate(blocks: readonly TextBlock[]): number {
  // Most pages have no fused token, and their rate is 0 whatever their count of tokens.
  if (!blocks.some(({ text }) => hasFusedToken(text))) return 0;
  let tokens = 0;
  const fused = new Set<string>();
  for (const { text } of blocks) {
    let end = 0;
    for (;;) {
      let start = end;
      while (start < text.length && isWhiteSpaceAt(text, start)) start += 1;
      if (start === text.length) break;
      end = start + 1;
      while (end < text.length && !isWhiteSpaceAt(text, end)) end += 1;
      const token = readToken(text, start, end);
      if (token === 'no-letter') continue;
      tokens += tokenWords(text, start, end);
      if (token === 'fused') fused.add(text.slice(start, end));
    }
  }
  return tokens < MIN_TOKENS_FOR_RATE ? 0 : fused.size / tokens;
}

export function hasScrambledTextLayer(blocks: readonly TextBlock[]): boolean {
  return fusedTokenRate(blocks) > maxFusedTokenRate;
}
