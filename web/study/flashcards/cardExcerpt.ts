// A card keeps at most the first 280 characters of its source passage; shown, an excerpt cut there
// ends with "…" so it never reads as a word broken off ("evaluatio").

export const cardExcerptLimit = 280;

/** The excerpt as a card shows it: with "…" when it fills the whole limit, so it was cut. */
export function shownCardExcerpt(excerpt: string): string {
  return excerpt.length >= cardExcerptLimit && !excerpt.endsWith('…') ? `${excerpt}…` : excerpt;
}
