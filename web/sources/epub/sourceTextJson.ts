/**
 * The readable text of a book as JSON: one `{ spineHref, title, text }` per section, its text the
 * section's block texts joined by blank lines. Written piece by piece with the same bytes as
 * `JSON.stringify` of that array; `JSON.stringify` of one whole book is several times slower,
 * since it scans and copies every character of text that needs no escape at all.
 */

export interface SectionText {
  spineHref: string;
  title: string;
  blockTexts: readonly string[];
}

/** What `JSON.stringify` writes escaped: quote, backslash, control characters and surrogate halves. */
const escaped = /["\\\u0000-\u001f\ud800-\udfff]/;

/** `JSON.stringify(text)` without its quotes; text without anything to escape is used as it is. */
function jsonStringBody(text: string): string {
  return escaped.test(text) ? JSON.stringify(text).slice(1, -1) : text;
}

/** The JSON text, built as one flat string: no later check or write has to copy it together again. */
export function sourceTextJson(sections: readonly SectionText[]): string {
  const parts = sections.map(
    (section, index) =>
      `${index === 0 ? '[' : ','}{"spineHref":${JSON.stringify(section.spineHref)},"title":${JSON.stringify(section.title)},"text":"${section.blockTexts.map(jsonStringBody).join('\\n\\n')}"}`,
  );
  parts.push(sections.length === 0 ? '[]' : ']');
  return parts.join('');
}
