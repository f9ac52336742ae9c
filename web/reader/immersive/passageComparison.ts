// Comparing passage headings, bodies and figure captions, to keep the immersive page free of
// repeats: a heading echoed by its body, a caption repeated as a heading or a passage.
import { parseFigureLabel } from '../../pdf';

const COMPARISON_NOISE = /[\s。．.:：、,，;；!！?？「」『』（）()【】\-—–~～]/gu;
const TRAILING_NOISE = /[\s。．.:：、,，;；!！?？]+$/u;
const SENTENCE_END = /[。！？]/u;

/** Similarity at or above this counts as the same text. */
const SAME_TEXT = 0.9;
/**
 * Texts longer than this (in characters) are compared for equality only: the subsequence table
 * grows with the product of both lengths, and headings and captions are far shorter.
 */
const MAX_SIMILARITY_CHARS = 2_000;

/** The text without white space and without the punctuation that varies between renderings. */
export function compactForComparison(text: string): string {
  return text.replace(COMPARISON_NOISE, '');
}

/** The text without trailing white space and sentence punctuation, trimmed. */
export function endTrimmed(text: string): string {
  return text.replace(TRAILING_NOISE, '').trim();
}

/** The length of the longest common subsequence of two texts, in characters (code points). */
export function longestCommonSubsequence(a: string, b: string): number {
  const left = Array.from(a);
  const right = Array.from(b);
  const [long, short] = left.length >= right.length ? [left, right] : [right, left];
  if (short.length === 0) return 0;
  let previous = new Uint32Array(short.length + 1);
  let current = new Uint32Array(short.length + 1);
  for (const char of long) {
    for (let j = 1; j <= short.length; j += 1) {
      current[j] = char === short[j - 1] ? previous[j - 1] + 1 : Math.max(previous[j], current[j - 1]);
    }
    [previous, current] = [current, previous];
  }
  return previous[short.length];
}

/** Whether two compacted texts are at least 90% alike by their longest common subsequence. */
function nearlySame(a: string, b: string): boolean {
  const lengthA = Array.from(a).length;
  const lengthB = Array.from(b).length;
  const longest = Math.max(lengthA, lengthB);
  if (longest === 0) return true;
  // The subsequence is never longer than the shorter text.
  if (Math.min(lengthA, lengthB) < SAME_TEXT * longest) return false;
  if (longest > MAX_SIMILARITY_CHARS) return a === b;
  return longestCommonSubsequence(a, b) / longest >= SAME_TEXT;
}

function characterCount(text: string): number {
  return Array.from(text).length;
}

/** Whether the body opens with a sentence that says what the heading says. */
export function isHeadingEcho(body: string, heading: string): boolean {
  const h = compactForComparison(heading);
  const end = SENTENCE_END.exec(body);
  const opening = end ? body.slice(0, end.index + 1) : body;
  const s = Array.from(compactForComparison(opening)).slice(0, 60).join('');
  if (characterCount(h) < 6 || characterCount(s) < 6) return false;
  if (endTrimmed(body) === endTrimmed(heading)) return false;
  return nearlySame(h, s);
}

/** The number of the figure or table a text opens with ("Figure 3.2" → "3.2"), or nothing. */
export function figureLabelNumber(text: string): string | undefined {
  return parseFigureLabel(text)?.number;
}

/** Whether a text repeats one of the page's captions. */
export function isCaptionDuplicate(text: string, captions: readonly string[]): boolean {
  const c = compactForComparison(text);
  if (characterCount(c) < 8) return false;
  const number = figureLabelNumber(text);
  return captions.some((caption) => {
    const compacted = compactForComparison(caption);
    if (characterCount(compacted) < 8) return false;
    if (compacted === c) return true;
    return number !== undefined && figureLabelNumber(caption) === number && nearlySame(compacted, c);
  });
}

const SEPARATOR = /[\s：:、，,。．.\-—–]/u;
const LEADING_SEPARATORS = /^[\s：:、，,。．.\-—–]+/u;

/** The body without a leading repeat of the heading, when something follows it. */
export function stripLeadingHeading(body: string, heading: string): string {
  const h = endTrimmed(heading);
  if (h.length < 2) return body;
  const opening = body.trimStart();
  if (!opening.startsWith(h) || !SEPARATOR.test(opening.charAt(h.length))) return body;
  const rest = opening.slice(h.length).replace(LEADING_SEPARATORS, '');
  return rest === '' ? body : rest;
}

export interface KeyTerm {
  /** The name followed by its original in full-width brackets, as the service writes it. */
  term: string;
  definition: string;
}

const KEY_TERM = /(?:^|[。；])\s*([^\n。；：:]{1,40})（([^（）\n]{1,60})）\s*[：:]\s*/gu;

/** A glossary-like body ("名稱（original）：explanation。" three times or more, covering it) as its terms, or nothing. */
export function parseKeyTermList(body: string): KeyTerm[] | undefined {
  const text = body.trim();
  if (text === '') return undefined;
  const matches = [...text.matchAll(KEY_TERM)];
  if (matches.length < 3) return undefined;
  const items: KeyTerm[] = [];
  for (const [position, match] of matches.entries()) {
    const next = matches[position + 1];
    const definitionEnd = next ? next.index + (/^[。；]/u.test(next[0]) ? 1 : 0) : text.length;
    const definition = text.slice(match.index + match[0].length, definitionEnd).trim();
    if (definition === '') return undefined;
    items.push({ term: `${match[1].trim()}（${match[2]}）`, definition });
  }
  const covered = items.reduce((sum, item) => sum + item.term.length + item.definition.length, 0);
  return covered < 0.8 * text.length ? undefined : items;
}

export type FigureTapAction = 'open' | 'reveal';

/** A touch or pen tap first reveals a figure's controls; any other press opens the figure. */
export function figureTapAction(pointerType: string | undefined, controlsRevealed: boolean): FigureTapAction {
  return (pointerType === 'touch' || pointerType === 'pen') && !controlsRevealed ? 'reveal' : 'open';
}
