import { isWhiteSpaceAt } from './whiteSpace';

/**
 * Text as the PDF's glyphs spell it, put back into the characters a reader types: accents drawn
 * as glyphs of their own are combined with their letter, and ligatures and presentation forms
 * become the letters they stand for.
 */

/** Spacing accents and the combining marks they stand for. */
const COMBINING_OF: ReadonlyMap<string, string> = new Map([
  ['\u00a8', '\u0308'], // ¨
  ['\u00b4', '\u0301'], // ´
  ['\u0060', '\u0300'], // `
  ['\u02c6', '\u0302'], // ˆ
  ['\u02dc', '\u0303'], // ˜
  ['\u00b8', '\u0327'], // ¸
  ['\u02da', '\u030a'], // ˚
  ['\u02c7', '\u030c'], // ˇ
  ['\u00af', '\u0304'], // ¯
  ['\u02d8', '\u0306'], // ˘
  ['\u02d9', '\u0307'], // ˙
  ['\u02dd', '\u030b'], // ˝
  ['\u02db', '\u0328'], // ˛
]);

const SPACING_ACCENT = /[\u00a8\u00b4\u0060\u02c6\u02dc\u00b8\u02da\u02c7\u00af\u02d8\u02d9\u02dd\u02db]/u;
const LETTER = /^\p{L}$/u;
/** Latin ligatures and the Hebrew and Arabic presentation forms; full-width CJK forms stay as they are. */
const PRESENTATION_FORM = /[\ufb00-\ufdff\ufe70-\ufefe]/gu;
/** Letters drawn without their dot so that an accent can sit on them. */
const DOTLESS: ReadonlyMap<string, string> = new Map([
  ['\u0131', 'i'],
  ['\u0237', 'j'],
]);

/** Whether a text is one spacing accent alone. */
export function isSpacingAccent(text: string): boolean {
  return text.length === 1 && SPACING_ACCENT.test(text);
}

/**
 * `isSpacingAccent(text.trim())`, read in place rather than trimmed: a text of words fails at its
 * second character that is not white space.
 */
export function isSpacingAccentAmidSpace(text: string): boolean {
  let mark = -1;
  for (let i = 0; i < text.length; i += 1) {
    if (isWhiteSpaceAt(text, i)) continue;
    if (mark >= 0) return false;
    mark = i;
  }
  return mark >= 0 && isSpacingAccent(text[mark]);
}

/** The letter with the accent as one character, or undefined when no such character exists. */
export function accented(letter: string, accent: string): string | undefined {
  const mark = COMBINING_OF.get(accent);
  if (mark === undefined || !LETTER.test(letter)) return undefined;
  const base = DOTLESS.get(letter) ?? letter;
  const combined = (base + mark).normalize('NFC');
  return [...combined].length === 1 ? combined : undefined;
}

/**
 * Combines each spacing accent with the letter it was drawn for: the letter after it (where
 * typesetting programs put the accent), or, at the end of a word, the letter before it. An
 * accent with no letter it can combine with stays as it is.
 */
function combineSpacingAccents(text: string): string {
  if (!SPACING_ACCENT.test(text)) return text;
  const chars = [...text];
  const out: string[] = [];
  for (let i = 0; i < chars.length; i += 1) {
    const char = chars[i];
    if (!COMBINING_OF.has(char)) {
      out.push(char);
      continue;
    }
    const next = chars[i + 1];
    if (next !== undefined && LETTER.test(next)) {
      const combined = accented(next, char);
      if (combined === undefined) out.push(char);
      else {
        out.push(combined);
        i += 1;
      }
      continue;
    }
    const previous = out.at(-1);
    const combined = previous === undefined ? undefined : accented(previous, char);
    if (combined === undefined) out.push(char);
    else out[out.length - 1] = combined;
  }
  return out.join('');
}

/**
 * A copyright sign drawn as a "c" set over a circle: the text layer gives the letter beside the
 * circle ("c©", "c ©", "c⃝" or "©c").
 */
const DRAWN_COPYRIGHT = /(?<!\p{L})(?:c\s?[©\u20dd\u25cb\u25ef]|©c)(?!\p{L})/gu;

/**
 * Whether a text holds a character any of the rewritings below looks for: each starts at a
 * spacing accent, a copyright sign or circle, or a presentation form, all past U+00A7 but the
 * grave accent. Most lines of a page are settled by this one look at their characters.
 */
function mayNeedNormalising(text: string): boolean {
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code > 0xa7 || code === 0x60) return true;
  }
  return false;
}

/** The text with ligatures and presentation forms spelt out, spacing accents combined and a drawn copyright sign read as one. */
export function normaliseGlyphForms(text: string): string {
  if (!mayNeedNormalising(text)) return text;
  const spelt = text.replace(PRESENTATION_FORM, (form) => form.normalize('NFKC'));
  const signs = spelt.includes('c') ? spelt.replace(DRAWN_COPYRIGHT, '©') : spelt;
  return combineSpacingAccents(signs);
}
