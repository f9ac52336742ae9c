// A text layer no reader can read: glyph codes that map to control characters, the symbol soup
// of a failed recognition, or a form drawn as leader dots that the layer gives as lone marks.
// Such a page is shown as it is, never sent for translation.
import type { TextBlock } from './blockTests';
import { MIN_FUSED_LENGTH, readToken } from './scrambledText';
import { isWhiteSpaceAt } from './whiteSpace';

interface ReadBlock extends TextBlock {
  /** A listing's lines (kind "table") are code, whatever their marks: they are not measured. */
  kind?: string;
}

const MAX_NO_TEXT_SHARE = 0.3;
const MIN_NO_TEXT_CHARACTERS = 20;

const LETTER_OR_DIGIT = /[\p{L}\p{N}]/u;
const WORD = /^\p{L}{3,}$/u;
/** A lone Latin, Greek or Cyrillic letter (a lone CJK character is a word). */
const LONE_LETTER = /^[\p{Script=Latin}\p{Script=Greek}\p{Script=Cyrillic}]$/u;
const EDGE_MARKS = /^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu;
const MARK_INSIDE = /[^\p{L}\p{N}'’.-]/gu;
const MIN_TOKENS = 40;
const MAX_JUNK_SHARE = 0.6;
const MIN_WORD_SHARE = 0.15;
const MIN_MARK_BLOCKS = 20;
const MAX_MARK_BLOCK_SHARE = 0.3;

/** What a token is: marks alone, junk (a lone letter, letters mixed with marks), a word of three letters or more, or other text. */
type TokenKind = 'marks' | 'junk' | 'word' | 'text';

function isAsciiLetter(code: number): boolean {
  const lower = code | 0x20;
  return lower >= 0x61 && lower <= 0x7a;
}

function isAsciiLetterOrDigit(code: number): boolean {
  return isAsciiLetter(code) || (code >= 0x30 && code <= 0x39);
}

/** Marks a word may hold inside: an apostrophe, a full stop, a hyphen. */
function isWordMark(code: number): boolean {
  return code === 0x27 || code === 0x2e || code === 0x2d;
}

function tokenKindOf(token: string): TokenKind {
  if (!LETTER_OR_DIGIT.test(token)) return 'marks';
  const core = token.replace(EDGE_MARKS, '');
  if (LONE_LETTER.test(core) || (core.match(MARK_INSIDE)?.length ?? 0) >= 2) return 'junk';
  return WORD.test(core) ? 'word' : 'text';
}

/** The kind of text[start, end): read code by code where the token is ASCII (most are). */
function tokenKind(text: string, start: number, end: number): TokenKind {
  let first = -1;
  let last = -1;
  for (let i = start; i < end; i += 1) {
    const code = text.charCodeAt(i);
    if (code > 0x7e) return tokenKindOf(text.slice(start, end));
    if (isAsciiLetterOrDigit(code)) {
      if (first < 0) first = i;
      last = i;
    }
  }
  if (first < 0) return 'marks';
  if (first === last && isAsciiLetter(text.charCodeAt(first))) return 'junk';
  let marks = 0;
  let letters = true;
  for (let i = first; i <= last; i += 1) {
    const code = text.charCodeAt(i);
    if (!isAsciiLetter(code)) letters = false;
    if (!isAsciiLetterOrDigit(code) && !isWordMark(code)) marks += 1;
  }
  if (marks >= 2) return 'junk';
  return letters && last - first >= 2 ? 'word' : 'text';
}

/** A glyph without text: a control character, the replacement character or a private-use code point. */
function isNoText(code: number): boolean {
  return (
    (code < 0x20 && code !== 0x09 && code !== 0x0a && code !== 0x0d) ||
    (code >= 0x7f && code <= 0x9f) ||
    code === 0xfffd ||
    (code >= 0xe000 && code <= 0xf8ff)
  );
}

/**
 * Whether the page's text layer is unreadable: at least 30 % of its characters (and 20 or more)
 * are glyphs without text; or, over at least 40 tokens, more than 60 % are junk and fewer than
 * 15 % are words of three letters or more; or at least 20 of its blocks, and 30 % of them, hold
 * no letter or digit at all (a form's leader dots, one block each). A caller that has looked over
 * the blocks' text already passes what it saw.
 */
export function hasUnreadableTextLayer(blocks: readonly ReadBlock[], look: TextLook = lookOverText(blocks)): boolean {
  return look.mayBeUnreadable && isUnreadable(blocks);
}

const LETTER = /\p{L}/u;
/** Runs of three letters or more per run of text above which a page reads as words. */
const READABLE_RUN_SHARE = 0.4;

/** What one look over the text of a page's blocks tells of the faults its text layer may have. */
export interface TextLook {
  /**
   * Some block, a listing's lines left aside, holds a glyph without text or is marks alone, or
   * most of the runs of text hold no word: the page is measured whole for the faults of an
   * unreadable layer. Most pages are cleared here.
   */
  mayBeUnreadable: boolean;
  /** Some token (a run between white space) of any block is several words run together. */
  mayHoldFusedToken: boolean;
}

/** What a character is to the look over a page's text, one bit each. */
const ENDS_RUN = 1;
const WHITE = 2;
const LETTER_BIT = 4;
const LETTER_OR_DIGIT_BIT = 8;
const NO_TEXT_BIT = 16;
const NOT_WHITE = 32;

/**
 * The bits of each ASCII character: a run of text ends at a control character or a space, a token
 * (or the text trim() keeps) only at white space.
 */
const ASCII_BITS = Uint8Array.from({ length: 0x80 }, (_, code) => {
  const white = code === 0x20 || (code >= 0x09 && code <= 0x0d);
  const letter = isAsciiLetter(code);
  return (
    (code <= 0x20 ? ENDS_RUN : 0) |
    (white ? WHITE : NOT_WHITE) |
    (letter ? LETTER_BIT : 0) |
    (letter || (code >= 0x30 && code <= 0x39) ? LETTER_OR_DIGIT_BIT : 0) |
    (isNoText(code) ? NO_TEXT_BIT : 0)
  );
});

/**
 * The bits of the UTF-16 unit at `index` past ASCII: letters are told unit by unit, but a letter
 * or digit by its code point, as a pattern over the whole text would find it.
 */
function bitsAt(text: string, index: number, code: number): number {
  const white = isWhiteSpaceAt(text, index);
  const letter = LETTER.test(text[index]);
  const letterOrDigit = letter || LETTER_OR_DIGIT.test(String.fromCodePoint(text.codePointAt(index)!));
  return (
    (white ? ENDS_RUN | WHITE : NOT_WHITE) |
    (letter ? LETTER_BIT : 0) |
    (letterOrDigit ? LETTER_OR_DIGIT_BIT : 0) |
    (isNoText(code) ? NO_TEXT_BIT : 0)
  );
}

/**
 * Looks over the blocks' text once, character by character, for what both quick tests of a
 * text layer ask: whether it may be unreadable, and whether a token ran words together.
 */
export function lookOverText(blocks: readonly ReadBlock[]): TextLook {
  let runs = 0;
  let letterRuns = 0;
  let mayBeUnreadable = false;
  let mayHoldFusedToken = false;
  for (const { text, kind } of blocks) {
    const length = text.length;
    // The bits of every character of the block together.
    let held = 0;
    let blockRuns = 0;
    let blockLetterRuns = 0;
    let inRun = false;
    let letters = 0;
    let tokenStart = 0;
    for (let i = 0; i < length; i += 1) {
      const code = text.charCodeAt(i);
      const bits = code < 0x80 ? ASCII_BITS[code] : bitsAt(text, i, code);
      held |= bits;
      if (bits & WHITE) {
        if (!mayHoldFusedToken && i - tokenStart >= MIN_FUSED_LENGTH && readToken(text, tokenStart, i) === 'fused') mayHoldFusedToken = true;
        tokenStart = i + 1;
      }
      if (bits & ENDS_RUN) {
        inRun = false;
      } else if (!inRun) {
        blockRuns += 1;
        inRun = true;
      }
      if (bits & LETTER_BIT) {
        letters += 1;
        continue;
      }
      if (letters >= 3) blockLetterRuns += 1;
      letters = 0;
    }
    if (letters >= 3) blockLetterRuns += 1;
    if (!mayHoldFusedToken && length - tokenStart >= MIN_FUSED_LENGTH && readToken(text, tokenStart, length) === 'fused') {
      mayHoldFusedToken = true;
    }
    // A listing's lines, and a block of white space alone, are not measured.
    if (kind === 'table' || !(held & NOT_WHITE)) continue;
    if (held & NO_TEXT_BIT || !(held & LETTER_OR_DIGIT_BIT)) mayBeUnreadable = true;
    runs += blockRuns;
    letterRuns += blockLetterRuns;
  }
  if (runs >= MIN_TOKENS && letterRuns < READABLE_RUN_SHARE * runs) mayBeUnreadable = true;
  return { mayBeUnreadable, mayHoldFusedToken };
}

function isUnreadable(blocks: readonly ReadBlock[]): boolean {
  let characters = 0;
  let noText = 0;
  let tokens = 0;
  let junk = 0;
  let words = 0;
  let markBlocks = 0;
  let measured = 0;
  for (const { text, kind } of blocks) {
    if (kind === 'table') continue;
    let blockTokens = 0;
    let blockMarks = 0;
    // A run of marks (a leader of spaced dots) counts as one token.
    let inMarks = false;
    let start = -1;
    for (let i = 0; i <= text.length; i += 1) {
      const space = i === text.length || isWhiteSpaceAt(text, i);
      if (!space) {
        if (start < 0) start = i;
        characters += 1;
        if (isNoText(text.charCodeAt(i))) noText += 1;
        continue;
      }
      if (start < 0) continue;
      const token = tokenKind(text, start, i);
      start = -1;
      blockTokens += 1;
      if (token === 'marks') {
        blockMarks += 1;
        if (inMarks) continue;
      }
      inMarks = token === 'marks';
      tokens += 1;
      if (token === 'marks' || token === 'junk') junk += 1;
      else if (token === 'word') words += 1;
    }
    if (blockTokens === 0) continue;
    measured += 1;
    if (blockMarks === blockTokens) markBlocks += 1;
  }
  if (noText >= MIN_NO_TEXT_CHARACTERS && noText >= MAX_NO_TEXT_SHARE * characters) return true;
  if (tokens >= MIN_TOKENS && junk > MAX_JUNK_SHARE * tokens && words < MIN_WORD_SHARE * tokens) return true;
  return markBlocks >= MIN_MARK_BLOCKS && markBlocks >= MAX_MARK_BLOCK_SHARE * measured;
}
