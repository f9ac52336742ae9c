// Lists inside a block's text: bullets in the text itself, or lines that match the source's bullets.

export interface BulletList {
  intro: string;
  items: string[];
}

/** A bullet at the start of the text or after white space, with the spaces and tabs after it. */
const BULLET = /(?<=^|\s)[•◦▪‣⁃⁌⁍●○][ \t]*/gu;

function bulletPieces(text: string): { intro: string; items: string[] } | undefined {
  const matches = [...text.matchAll(BULLET)];
  if (matches.length === 0) return undefined;
  const intro = text.slice(0, matches[0].index).trim();
  const items = matches
    .map((match, position) => {
      const start = match.index + match[0].length;
      const end = position + 1 < matches.length ? matches[position + 1].index : text.length;
      return text.slice(start, end).trim();
    })
    .filter((item) => item !== '');
  return { intro, items };
}

/** The list the text forms, or nothing. */
export function bulletList(text: string, ownText: string): BulletList | undefined {
  const normalized = text.replace(/\r\n?/gu, '\n').trim();
  const own = bulletPieces(normalized);
  if (own) return own.items.length > 0 ? own : undefined;
  const bulletCount = [...ownText.matchAll(BULLET)].length;
  if (bulletCount === 0) return undefined;
  const lines = normalized
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '');
  const itemOf = (line: string) => bulletPieces(line)?.items[0] ?? line;
  if (lines.length === bulletCount) return { intro: '', items: lines.map(itemOf) };
  if (lines.length === bulletCount + 1) return { intro: lines[0], items: lines.slice(1).map(itemOf) };
  return undefined;
}
