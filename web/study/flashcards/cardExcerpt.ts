// A card keeps at most 280 characters of its source passage. A passage that does not fit is cut at
// a character boundary and ends with "…", written into the card itself, so that a cut excerpt never
// reads as a word broken off ("evaluatio") and a passage that fits exactly is never marked as cut.
import { leadingUnits } from '../../store';

export const cardExcerptLimit = 280;

/** The excerpt a card stores for its source passage: the whole passage, or its cut start and "…". */
export function cardSourceExcerpt(passage: string): string {
  if (passage.length <= cardExcerptLimit) return passage;
  return `${leadingUnits(passage, cardExcerptLimit - 1)}…`;
}
