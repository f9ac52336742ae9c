// A paragraph may open with a drop cap: its first letter set two lines tall or more, the first
// lines of text set beside it, its top at the first line's top and its baseline on a later line's.
// Read where it stands, the letter spans the lines beside it and joins them into one scrambled
// line ("T please download the Lhis document…"). It is the first letter of the first line's first
// word: it is set there, at the column's margin where it stood, in that line's type, close to the
// text, whatever room the typesetter left beside it ("T" and "his" read "This", "B" and "E IT
// ENACTED" read "BE IT ENACTED").
import { median } from './median';

/** What a drop cap is told by: a run of text and its box; y grows downwards. */
export interface CapFragment {
  text: string;
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** A lone letter's text, white space around it included, is no longer than this. */
const MAX_CAP_TEXT = 3;
/** One capital letter of the Latin or Cyrillic alphabet (a capital Greek sigma or pi is mathematics). */
const CAPITAL = /^[\p{Script=Latin}\p{Script=Cyrillic}]$/u;
const UPPER_CASE = /^\p{Lu}$/u;
/** A drop cap is at least this many times as tall as the text beside it. */
const MIN_HEIGHT_FACTOR = 1.8;
/** The text beside it starts no further right of it than this share of the text's height (and not left of it). */
const MAX_GAP_SHARE = 1;
const MAX_OVERLAP_SHARE = 0.1;
/** The first line's top and the letter's meet within this share of the text's height. */
const TOP_SHARE = 0.5;
/** A later line's baseline and the letter's meet within this share of the text's height. */
const BASELINE_SHARE = 0.5;

function height(box: CapFragment): number {
  return box.bottom - box.top;
}

function isCapital(text: string): boolean {
  const trimmed = text.trim();
  return CAPITAL.test(trimmed) && UPPER_CASE.test(trimmed);
}

/** Whether `text` starts just right of `cap`, as the lines set beside a drop cap do. */
function startsBeside(cap: CapFragment, text: CapFragment): boolean {
  const size = height(text);
  const gap = text.left - cap.right;
  return size > 0 && MIN_HEIGHT_FACTOR * size <= height(cap) && gap >= -MAX_OVERLAP_SHARE * size && gap <= MAX_GAP_SHARE * size && text.text.trim() !== '';
}

/**
 * The fragments with each drop cap set as the first letter of the first line beside it: a lone
 * capital letter at least about two lines tall, with a fragment starting just right of it at its
 * top and another starting there on a later line whose baseline is the letter's. The later lines
 * beside it start at the margin it stood at, as the paragraph's other lines do. Only a lone
 * capital well taller than the page's usual fragment is looked at beside; a page without one is
 * returned as it is.
 */
export function withDropCapsPlaced<T extends CapFragment>(fragments: readonly T[]): readonly T[] {
  const capitals: number[] = [];
  for (let index = 0; index < fragments.length; index += 1) {
    const { text } = fragments[index];
    if (text.length <= MAX_CAP_TEXT && isCapital(text)) capitals.push(index);
  }
  if (capitals.length === 0) return fragments;
  const heights: number[] = [];
  for (const fragment of fragments) if (height(fragment) > 0) heights.push(height(fragment));
  const usual = median(heights);
  let placed: T[] | undefined;
  for (const index of capitals) {
    const cap = fragments[index];
    if (!(usual > 0 && height(cap) >= MIN_HEIGHT_FACTOR * usual)) continue;
    let first: number | undefined;
    const later: number[] = [];
    let reachesBaseline = false;
    for (let at = 0; at < fragments.length; at += 1) {
      const other = fragments[at];
      if (at === index || !startsBeside(cap, other)) continue;
      const size = height(other);
      if (Math.abs(other.top - cap.top) <= TOP_SHARE * size) {
        if (first === undefined || other.left < fragments[first].left) first = at;
      } else if (other.top > cap.top + size && other.bottom <= cap.bottom + BASELINE_SHARE * size) {
        later.push(at);
        if (Math.abs(other.bottom - cap.bottom) <= BASELINE_SHARE * size) reachesBaseline = true;
      }
    }
    if (first === undefined || !reachesBaseline) continue;
    const text = fragments[first];
    placed ??= [...fragments];
    placed[index] = { ...cap, right: text.left, top: text.top, bottom: text.bottom };
    for (const at of later) placed[at] = { ...fragments[at], left: cap.left };
  }
  return placed ?? fragments;
}
