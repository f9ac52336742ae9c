// The marks that open the items of a list: a bullet, or a number or letter as in "1." or "(b)",
// a Chinese numeral before its enumeration comma ("三、"), or the bracketed number of a numbered
// reference ("[12]").

const BULLET = /^(?:[•◦▪▫‣⁃∙●○■□➢►▶✓✔]|[-–](?=\s))/u;
const BULLET_ONLY = /^[•◦▪▫‣⁃∙●○■□➢►▶✓✔–-]$/u;
const ENUMERATOR =
  /^(?:(\d{1,2}|[a-z]|[ivx]{1,4})[.)]|\((\d{1,2}|[a-z]|[ivx]{1,4})\)|\[(\d{1,3})\])\s+\S|^([一二三四五六七八九十]{1,3})、\s*\S/u;
/** A number or letter as an item's or example's label, alone: "(1)", "2.", "b)", "[3]". */
const ENUMERATOR_ONLY = /^(?:(?:\d{1,2}|[a-z]|[ivx]{1,4})[.)]|\((?:\d{1,2}|[a-z]|[ivx]{1,4})\)|\[\d{1,3}\])$/u;
const CHINESE_NUMERAL_ITEM = /^[一二三四五六七八九十]{1,3}、\s*\S/u;

/** Whether a line opens with a bullet (the bullet may stand alone on its line). */
export function opensWithBullet(text: string): boolean {
  return BULLET.test(text.trim());
}

/** Whether a line opens with a Chinese numeral and its enumeration comma ("三、"): an item or section of its own, as a bullet opens one. */
export function opensWithChineseNumeral(text: string): boolean {
  return CHINESE_NUMERAL_ITEM.test(text.trim());
}

/** Whether a line is a bullet and nothing else: its item's text is the line beside or after it. */
export function isBareBullet(text: string): boolean {
  return BULLET_ONLY.test(text.trim());
}

/** Whether a line is an item's or example's label and nothing else: its text stands beside it, set apart. */
export function isBareEnumerator(text: string): boolean {
  return ENUMERATOR_ONLY.test(text.trim());
}

/** The number or letter that opens a numbered list item ("2." → "2", "(b)" → "b", "[3]" → "3"), if any. */
export function listEnumerator(text: string): string | undefined {
  const match = ENUMERATOR.exec(text.trim());
  return match ? (match[1] ?? match[2] ?? match[3] ?? match[4]) : undefined;
}

/** Whether a line opens a list item. */
export function opensListItem(text: string): boolean {
  return opensWithBullet(text) || listEnumerator(text) !== undefined;
}

/** Whether `next` is the enumerator that follows `previous` in a list (1 → 2, a → b). */
export function followsEnumerator(previous: string, next: string): boolean {
  if (/^\d+$/u.test(previous) && /^\d+$/u.test(next)) return Number(next) === Number(previous) + 1;
  if (previous.length === 1 && next.length === 1) return next.charCodeAt(0) === previous.charCodeAt(0) + 1;
  return false;
}
