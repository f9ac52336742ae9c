// The titles of a chapter's teaching apparatus, shown as headings wherever they stand alone.

export const apparatusTitles: readonly string[] = [
  'chapter outline',
  'learning objectives',
  'introduction',
  'summary',
  'key terms',
  'chapter review',
  'review questions',
  '章節大綱',
  '學習目標',
  '導論',
  '前言',
  '摘要',
  '關鍵術語',
  '章末回顧',
  '複習問題',
];

/** White space collapsed, trimmed, one final "：" or ":" removed, English letters lower-cased. */
export function normalizeTitle(text: string): string {
  return text
    .replace(/\s+/gu, ' ')
    .trim()
    .replace(/[：:]$/u, '')
    .replace(/[A-Z]+/g, (letters) => letters.toLowerCase());
}

export function isApparatusTitle(text: string): boolean {
  return apparatusTitles.includes(normalizeTitle(text));
}
