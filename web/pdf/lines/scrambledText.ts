import type { TextBlock } from './blockTests';

/** Detection of a text layer that lost its spaces ("theRiskOfStroke", "word.another"). */

export const maxFusedTokenRate = 0.008;
const MIN_TOKENS_FOR_RATE = 60;
const LONG_LATIN_TOKEN = 24;
const MIN_CAMEL_TOKEN = 12;
const MIN_CASE_CHANGES = 2;

// The lookbehind starts the trailing run only where it begins: one pass over a long token.
const EDGE_NON_LETTERS = /^[^\p{L}]+|(?<=^|\p{L})[^\p{L}]+$/gu;
const LATIN_LETTERS_ONLY = /^(?:(?=\p{L})\p{Script=Latin})+$/u;
const CASE_CHANGE = /\p{Ll}\p{Lu}/gu;
const NOT_PROSE_CHARACTER = /[\d()[\]{}<>_/@\\:'"`‘’“”]/u;
const FILE_OR_DOMAIN_SUFFIX =
  /\.(?:com|org|net|edu|gov|mil|int|io|co|uk|de|fr|jp|cn|htm|html|php|asp|aspx|pdf|txt|csv|tsv|json|xml|yml|yaml|md|py|js|ts|tsx|jsx|mjs|sh|rb|go|rs|cpp|java|css|scss|png|jpg|jpeg|gif|svg|zip|gz|tar|log|ini|cfg|conf|fits|dat|exe|dll|so)\b/iu;
// Tried only where a run of letters begins: a match inside a run is also one from its start.
const WORDS_FUSED_AT_PUNCTUATION = /(?<!\p{L})\p{L}{3,}[.,;]\p{Ll}{3,}/u;
const HAS_LETTER = /\p{L}/u;
// Neither rule can match fewer characters: three letters, a mark and three letters.
const MIN_FUSED_LENGTH = 7;
// A word of at most 11 ASCII letters between ASCII marks or digits is too short for the Latin
// rules (fewer than 12 letters) and has no other letter: most tokens of English prose end here.
const SHORT_ASCII_WORD = /^[\x21-\x40\x5b-\x60\x7b-\x7e]*[A-Za-z]{1,11}[\x21-\x40\x5b-\x60\x7b-\x7e]*$/;

/** Whether a token is several words that a text layer ran together. */
export function isFusedToken(token: string): boolean {
  if (token.length < MIN_FUSED_LENGTH || SHORT_ASCII_WORD.test(token)) return false;
  const letters = token.replace(EDGE_NON_LETTERS, '');
  if (LATIN_LETTERS_ONLY.test(letters)) {
    const caseChanges = letters.match(CASE_CHANGE)?.length ?? 0;
    return letters.length > LONG_LATIN_TOKEN || (letters.length >= MIN_CAMEL_TOKEN && caseChanges >= MIN_CASE_CHANGES);
  }
  return (
    !NOT_PROSE_CHARACTER.test(token) &&
    !FILE_OR_DOMAIN_SUFFIX.test(token) &&
    WORDS_FUSED_AT_PUNCTUATION.test(token)
  );
}

/** Whether a token holds a letter; ASCII text is settled without the Unicode letter class. */
function hasLetter(token: string): boolean {
  for (let i = 0; i < token.length; i += 1) {
    const code = token.charCodeAt(i);
    if (code > 0x7f) return HAS_LETTER.test(token);
    const lower = code | 0x20;
    if (lower >= 0x61 && lower <= 0x7a) return true;
  }
  return false;
}

// White space is the same set with or without the u flag; without it the split is faster.
const WHITE_SPACE = /\s+/;

/** The share of fused tokens among the letter-bearing tokens; 0 below 60 such tokens. */
export function fusedTokenRate(blocks: readonly TextBlock[]): number {
  let tokens = 0;
  let fused = 0;
  for (const block of blocks) {
    for (const token of block.text.split(WHITE_SPACE)) {
      if (!hasLetter(token)) continue;
      tokens += 1;
      if (isFusedToken(token)) fused += 1;
    }
  }
  return tokens < MIN_TOKENS_FOR_RATE ? 0 : fused / tokens;
}

export function hasScrambledTextLayer(blocks: readonly TextBlock[]): boolean {
  return fusedTokenRate(blocks) > maxFusedTokenRate;
}
