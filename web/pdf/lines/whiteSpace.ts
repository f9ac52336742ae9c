// Only a run of two or more, or a white-space character other than the space, needs replacing;
// most texts of a page have neither and are only trimmed.
const UNCOLLAPSED = /\s\s|[^\S ]/;
const WHITE_SPACE_RUN = /\s+/g;

/** Every run of white space as one space, trimmed. */
export function collapseWhiteSpace(text: string): string {
  return (UNCOLLAPSED.test(text) ? text.replace(WHITE_SPACE_RUN, ' ') : text).trim();
}
