// A text layer no reader can read: glyph codes that map to control characters, the symbol soup
// of a failed recognition, or a form drawn as leader dots that the layer gives as lone marks.
// Such a page is shown as it is, never sent for translation.
import type { TextBlock } from './blockTests';

interface ReadBlock extends TextBlock {
  /** A listing's lines (kind "table") are code, whatever their marks: they are not measured. */
  kind?: string;
}

/** Control characters, the replacement character and private-use code points: glyphs with no text. */
const NO_TEXT = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f-\u009f\ufffd\ue000-\uf8ff]/gu;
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

/** A token that is no word and no number: marks alone, a lone letter, or letters mixed with marks. */
function isJunk(token: string): boolean {
  if (!LETTER_OR_DIGIT.test(token)) return true;
  const core = token.replace(EDGE_MARKS, '');
  if (LONE_LETTER.test(core)) return true;
  return (core.match(MARK_INSIDE)?.length ?? 0) >= 2;
}

/**
 * Whether the page's text layer is unreadable: at least 30 % of its characters (and 20 or more)
 * are glyphs without text; or, over at least 40 tokens, more than 60 % are junk and fewer than
 * 15 % are words of three letters or more; or at least 20 of its blocks, and 30 % of them, hold
 * no letter or digit at all (a form's leader dots, one block each).
 */
export function hasUnreadableTextLayer(blocks: readonly ReadBlock[]): boolean {
  let characters = 0;
  let noText = 0;
  let tokens = 0;
  let junk = 0;
  let words = 0;
  let markBlocks = 0;
  let measured = 0;
  for (const { text, kind } of blocks) {
    const trimmed = text.trim();
    if (trimmed === '' || kind === 'table') continue;
    measured += 1;
    if (!LETTER_OR_DIGIT.test(trimmed)) markBlocks += 1;
    characters += trimmed.length;
    noText += trimmed.match(NO_TEXT)?.length ?? 0;
    // A run of marks (a leader of spaced dots) counts as one token.
    let inMarks = false;
    for (const token of trimmed.split(/\s+/u)) {
      const marks = !LETTER_OR_DIGIT.test(token);
      if (marks && inMarks) continue;
      inMarks = marks;
      tokens += 1;
      if (isJunk(token)) junk += 1;
      else if (WORD.test(token.replace(EDGE_MARKS, ''))) words += 1;
    }
  }
  if (noText >= MIN_NO_TEXT_CHARACTERS && noText >= MAX_NO_TEXT_SHARE * characters) return true;
  if (tokens >= MIN_TOKENS && junk > MAX_JUNK_SHARE * tokens && words < MIN_WORD_SHARE * tokens) return true;
  return markBlocks >= MIN_MARK_BLOCKS && markBlocks >= MAX_MARK_BLOCK_SHARE * measured;
}
