// Text cut and cleaned at code-point boundaries: the host's JSON reader refuses a lone surrogate
// and `encodeURIComponent` throws on one, so nothing that leaves the page may hold half a pair.

/** The first `limit` UTF-16 units of `text`, one less when the cut would split a surrogate pair. */
export function leadingUnits(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const high = text.charCodeAt(limit - 1);
  const end = high >= 0xd800 && high <= 0xdbff ? limit - 1 : limit;
  return text.slice(0, Math.max(0, end));
}

/** The last `limit` UTF-16 units of `text`, one less when the cut would split a surrogate pair. */
export function trailingUnits(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const start = text.length - limit;
  const low = text.charCodeAt(start);
  return text.slice(low >= 0xdc00 && low <= 0xdfff ? start + 1 : start);
}

/** The text with every lone surrogate replaced by U+FFFD. */
export function wellFormed(text: string): string {
  return text.isWellFormed() ? text : text.toWellFormed();
}
