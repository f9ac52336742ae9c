/** Patterns of numbered headings, and the level a heading implies. */

export const BARE_CHAPTER_NUMBER = /^(?:(chapter|part|unit|section)\s+)?(\d{1,2})\s*$/iu;
export const CHAPTER_HEADING = /^(?:(chapter|part|unit|section)\s+)?(\d{1,2})(?!\.\d)(?:\s*$|[\s.|｜:–—-]+\S)/iu;
export const LABELLED_NUMBER = /^(?:chapter|part|unit|section)\s+\d+/iu;
export const CHINESE_CHAPTER = /^第\s*[0-9一二三四五六七八九十百]+\s*[章節篇]/u;
export const ROMAN_CHAPTER = /^(chapter|part|title|book|annex|appendix)\s+([IVXLC]+)(?![\p{L}\d])/iu;
const ROMAN_CHAPTER_LEVEL = /^(chapter|part|title|book|annex|appendix)\s+([IVXLC]{1,6})(?![\p{L}\d])/iu;
export const NUMBERED_SECTION = /^(\d+(?:\.\d+)*)[.\s]\s*\S/u;
export const ARTICLE = /^(?:article|§)\s*(\d{1,3})(?!\d)/iu;
export const BAR_HEADING = /^\d{1,2}\s*[|｜:–—]\s*\S/u;

const ROMAN_VALUES: Readonly<Record<string, number>> = { i: 1, v: 5, x: 10, l: 50, c: 100 };
const MAX_ROMAN_VALUE = 40;

/** The value of a Roman numeral made of i, v, x, l and c (any case), when it lies from 1 to 40. */
export function romanNumeralValue(numeral: string): number | undefined {
  const values: number[] = [];
  for (const letter of numeral.toLowerCase()) {
    const value = ROMAN_VALUES[letter];
    if (value === undefined) return undefined;
    values.push(value);
  }
  const total = values.reduce((sum, value, i) => (i + 1 < values.length && value < values[i + 1] ? sum - value : sum + value), 0);
  return total >= 1 && total <= MAX_ROMAN_VALUE ? total : undefined;
}

export function isRomanChapterForLevel(text: string): boolean {
  return ROMAN_CHAPTER_LEVEL.test(text);
}

/** 0 for chapters, dotted depth for numbered sections, 1 for articles; undefined for other headings. */
export function headingLevel(text: string): number | undefined {
  const section = NUMBERED_SECTION.exec(text);
  if (section) return section[1].split('.').length - 1;
  if (
    BARE_CHAPTER_NUMBER.test(text) ||
    LABELLED_NUMBER.test(text) ||
    CHINESE_CHAPTER.test(text) ||
    ROMAN_CHAPTER_LEVEL.test(text)
  ) {
    return 0;
  }
  return ARTICLE.test(text) ? 1 : undefined;
}

/** The text has letters and at least 80 % of them are upper case. */
export function isMostlyUpperCase(text: string): boolean {
  const letters = text.match(/\p{L}/gu) ?? [];
  if (letters.length === 0) return false;
  const upper = letters.filter((letter) => /\p{Lu}/u.test(letter)).length;
  return upper >= 0.8 * letters.length;
}
