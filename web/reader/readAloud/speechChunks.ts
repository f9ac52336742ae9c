// Cutting paragraphs into pieces the speech engine accepts, and the list of paragraphs to read.

export const maxSpeechChunkChars = 4_000;

export interface ReadAloudParagraph {
  id: string;
  text: string;
  label?: string;
  [field: string]: unknown;
}

export type PreparedParagraph<P extends ReadAloudParagraph = ReadAloudParagraph> = P & { chunks: string[] };

const WHITE_SPACE = /\s/u;

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

function isLowSurrogate(code: number): boolean {
  return code >= 0xdc00 && code <= 0xdfff;
}

/**
 * The text cut into chunks of at most `maxChars` UTF-16 units, each cut made after a white space
 * found in the last 40% of the chunk where there is one. A cut never falls inside a surrogate pair
 * (that chunk is one unit shorter, or one longer when the limit is a single unit). The chunks
 * joined give back the text.
 */
export function splitSpeechChunks(text: string, maxChars: number = maxSpeechChunkChars): string[] {
  if (!Number.isInteger(maxChars) || maxChars <= 0) throw new RangeError('maxChars must be a positive integer');
  if (text.length <= maxChars) return [text];
  const chunks: string[] = [];
  const lowest = Math.max(1, Math.floor(0.6 * maxChars));
  for (let start = 0; start < text.length; ) {
    let end = Math.min(start + maxChars, text.length);
    if (end < text.length) {
      for (let at = end - 1; at >= start + lowest; at -= 1) {
        if (WHITE_SPACE.test(text[at])) {
          end = at + 1;
          break;
        }
      }
      if (isLowSurrogate(text.charCodeAt(end)) && isHighSurrogate(text.charCodeAt(end - 1))) {
        end = end - 1 > start ? end - 1 : end + 1;
      }
    }
    chunks.push(text.slice(start, end));
    start = end;
  }
  return chunks;
}

/** The paragraphs with a non-blank id and text, each with its chunks; the caller's other fields are kept. */
export function prepareReadAloudParagraphs<P extends ReadAloudParagraph>(
  paragraphs: readonly P[],
  maxChars: number = maxSpeechChunkChars,
): PreparedParagraph<P>[] {
  return paragraphs
    .filter((paragraph) => typeof paragraph.id === 'string' && typeof paragraph.text === 'string')
    .filter((paragraph) => paragraph.id.trim() !== '' && paragraph.text.trim() !== '')
    .map((paragraph) => ({ ...paragraph, chunks: splitSpeechChunks(paragraph.text, maxChars) }));
}
