import { collapseWhiteSpace } from '../lines/whiteSpace';

/**
 * Title classes of outline entries: production debris, chapter-like and part-like titles,
 * front and back matter, and placeholders; and the cleaning every section title goes through.
 */

const ZERO_WIDTH = /[\u200B-\u200D\uFEFF]/gu;
// The lookbehinds start a trailing run only where it begins, so that a long run that is not at
// the end costs one pass instead of one pass per character.
const TRAILING_MARKS = /(?<![*†‡§¶])[*†‡§¶]+$/u;
const TRAILING_PUNCTUATION = /(?<![\s.:,;–—-])[\s.:,;–—-]+$/u;

const DEBRIS =
  /(?:^|[_\s-])blank(?:p)?(?:[_\s-]|$)|(?:^|[_\s-])(?:front|back)(?:[_\s-]|$)|\b(?:cover|interior)[_-]?v?\d*\b|[_][a-z0-9()_-]+/iu;
const CHAPTER_LIKE = /^(?:chapter|chap\.|ch\.|\d+\s*[.:)]?\s|第[一二三四五六七八九十百]+章)/iu;
const PART_WORD = /^(?:part|section|unit|volume|module)\b/iu;
const PART_ROMAN = /^[IVXLCDM]+[.:)]\s/u;
const PART_CHINESE = /^第[一二三四五六七八九十百]+(?:部|篇|單元)/u;
const PLACEHOLDER = /^(?:outline\s+placeholder|placeholder|untitled|bookmark\s+\d+|section\s+\d+)$/iu;

const FRONT_OR_BACK_MATTER: readonly RegExp[] = [
  /^(?:front|back)\s+(?:cover|matter)$/u,
  /^cover(?:\s+page)?$/u,
  /^(?:half\s+)?title\s+page$/u,
  /^copyright(?:\s+(?:page|notice))?$/u,
  /^dedication$/u,
  /^forewords?\b/u,
  /^prefaces?\b/u,
  /^acknowledge?ments?\b/u,
  /^(?:table\s+of\s+)?contents$/u,
  /^(?:list\s+of\s+)?contributors$/u,
  /^about\s+the\s+(?:publisher|authors?|editors?|book)\b/u,
  /^list\s+of\s+(?:figures|tables|boxes|abbreviations|acronyms)\b/u,
  /^abbreviations(?:\s+(?:and\s+acronyms|list|table))?$/u,
  /^(?:author|subject|name)?\s*index(?:es)?$/u,
  /^glossary\b/u,
  /^appendix\b[^a-z]*glossary\b/u,
  /^目錄$/u,
  /^目次$/u,
  /^(?:自|推薦|譯者?|編者?|原著?)?序(?:言|文|論)?$/u,
  /^前言$/u,
  /^致謝(?:詞|辭)?$/u,
  /^謝辭$/u,
  /^索引$/u,
  /^版權(?:頁|聲明)?$/u,
  /^縮寫(?:表|對照表)?$/u,
  /^作者簡介$/u,
  /^編者名單$/u,
];

function withoutZeroWidth(title: string): string {
  return title.replace(ZERO_WIDTH, '');
}

/** White space collapsed, trimmed, trailing footnote marks (* † ‡ § ¶) removed, trimmed again. */
export function cleanOutlineTitle(title: string): string {
  return collapseWhiteSpace(title).replace(TRAILING_MARKS, '').trim();
}

/** Production debris such as "blank", "ch01_interior_v3" or "Back Pain" (front/back as a word). */
export function isDebrisTitle(title: string): boolean {
  return DEBRIS.test(title);
}

export function isChapterLikeTitle(title: string): boolean {
  return CHAPTER_LIKE.test(title);
}

export function isPartLikeTitle(title: string): boolean {
  const plain = withoutZeroWidth(title).trim();
  return PART_WORD.test(plain) || PART_ROMAN.test(plain) || PART_CHINESE.test(plain);
}

export function isFrontOrBackMatterTitle(title: string): boolean {
  const normalised = withoutZeroWidth(title)
    .replace(/^\d+[.:)]?\s+/u, '')
    .replace(TRAILING_PUNCTUATION, '')
    .trim()
    .toLowerCase();
  return FRONT_OR_BACK_MATTER.some((pattern) => pattern.test(normalised));
}

/** Whether a title says nothing: empty, "Untitled", "Bookmark 3", "Section 2" and the like. */
export function isPlaceholderOutlineTitle(title: string): boolean {
  const cleaned = cleanOutlineTitle(withoutZeroWidth(title));
  return cleaned === '' || PLACEHOLDER.test(cleaned);
}
