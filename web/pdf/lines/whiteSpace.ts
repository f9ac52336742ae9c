// Only a run of two or more, or a white-space character other than the space, needs replacing;
// most texts of a page have neither and are only trimmed.
const UNCOLLAPSED = /\s\s|[^\S ]/;
const WHITE_SPACE_RUN = /\s+/g;

/** Every run of white space as one space, trimmed. */
export function collapseWhiteSpace(text: string): string {
  return (UNCOLLAPSED.test(text) ? text.replace(WHITE_SPACE_RUN, ' ') : text).trim();
}

const WHITE_SPACE = /\s/;

/** Whether the UTF-16 unit at `index` is white space (\s, what trim() removes); ASCII is settled without the pattern. */
export function isWhiteSpaceAt(text: string, index: number): boolean {
  const code = text.charCodeAt(index);
  if (code < 0x80) return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  return WHITE_SPACE.test(text[index]);
}
