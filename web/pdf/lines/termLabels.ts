// The terms of a description list set apart from their items' text: a word or a few ("nty",
// "/ Setupoption"), then, well right of it on its row, the first line of what it describes. The
// term opens its item; read alone it would be a paragraph of its own, its text another.
import type { ContentBlock } from '../../store';

/** The most words and characters a term has. */
const MAX_TERM_WORDS = 4;
const MAX_TERM_LENGTH = 32;
/** How far right of its term, in shares of the page's width, an item's text may start. */
const MAX_TERM_GAP = 0.12;
/** Left edges within this share of the page's width of one another line up. */
const ALIGNMENT = 0.004;
/** The item's next line stands at most this many line heights under its first. */
const MAX_RUN_ON_STEP = 2;
const LETTER = /\p{L}/u;
const SENTENCE_END = /[.!?。！？]$/u;

function bottom(block: ContentBlock): number {
  return block.rect.y + block.rect.height;
}

function isTerm(block: ContentBlock): boolean {
  const text = block.text.trim();
  return (
    block.kind === 'paragraph' &&
    text.length <= MAX_TERM_LENGTH &&
    text.split(/\s+/u).length <= MAX_TERM_WORDS &&
    LETTER.test(text) &&
    !SENTENCE_END.test(text)
  );
}

/** Whether `text` starts on the term's row, right of it by more than nothing and at most `MAX_TERM_GAP`. */
function describes(term: ContentBlock, text: ContentBlock): boolean {
  const gap = text.rect.x - (term.rect.x + term.rect.width);
  return (
    text.kind === 'paragraph' &&
    text.pageIndex === term.pageIndex &&
    LETTER.test(text.text) &&
    Math.abs(bottom(text) - bottom(term)) <= term.rect.height / 2 &&
    gap > 0 &&
    gap <= MAX_TERM_GAP
  );
}

/** Whether the line after an item's first line is the item's next line: under it, at its left edge. */
function runsOnUnder(text: ContentBlock, next: ContentBlock | undefined): boolean {
  if (next === undefined || next.pageIndex !== text.pageIndex || Math.abs(next.rect.x - text.rect.x) > ALIGNMENT) return false;
  const step = bottom(next) - bottom(text);
  return step > 0 && step <= MAX_RUN_ON_STEP * text.rect.height;
}

/**
 * The terms of the description lists in `blocks` (lines in reading order), with the line each
 * opens: the next line, on the term's row and a little to its right. A term and its text make an
 * item where the text runs on under itself, or where the term and text before or after them stand
 * at the same edges, as a list's items do (a figure's labels on one row do neither).
 */
export function termLabels(blocks: readonly ContentBlock[]): Map<ContentBlock, ContentBlock> {
  const pairs: Array<{ term: ContentBlock; text: ContentBlock; runsOn: boolean }> = [];
  for (let index = 0; index + 1 < blocks.length; index += 1) {
    const term = blocks[index];
    const text = blocks[index + 1];
    if (isTerm(term) && describes(term, text)) pairs.push({ term, text, runsOn: runsOnUnder(text, blocks[index + 2]) });
  }
  const lineUp = (a: ContentBlock, b: ContentBlock) => a.pageIndex === b.pageIndex && Math.abs(a.rect.x - b.rect.x) <= ALIGNMENT;
  const sameEdges = (a: (typeof pairs)[number] | undefined, b: (typeof pairs)[number]) => a !== undefined && lineUp(a.term, b.term) && lineUp(a.text, b.text);
  const labels = new Map<ContentBlock, ContentBlock>();
  pairs.forEach((pair, at) => {
    if (pair.runsOn || sameEdges(pairs[at - 1], pair) || sameEdges(pairs[at + 1], pair)) labels.set(pair.term, pair.text);
  });
  return labels;
}
