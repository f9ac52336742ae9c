import { decodeHTML, decodeHTMLAttribute } from 'entities/decode';

/**
 * The text a reader sees of a cue: markup removed, character references decoded, a voice span
 * introduced by its speaker ("Roger: …"). The cue's raw text stays in the source text.
 */

const tagWhiteSpace = new Set(['\t', '\n', '\f', ' ']);
const asciiDigit = /[0-9]/;

type CueToken = { kind: 'text'; text: string } | { kind: 'start'; name: string; annotation: string; closed: boolean } | { kind: 'other' };

/**
 * The tokens of WebVTT cue text: text runs, start tags with their annotation, and end and
 * timestamp tags (which show nothing). A "<" always opens a tag, which runs to the next ">" or
 * to the end of the text; a start tag cut off by the end is marked as not closed.
 */
function* vttTokens(input: string): Generator<CueToken> {
  let at = 0;
  while (at < input.length) {
    if (input[at] !== '<') {
      const next = input.indexOf('<', at);
      const stop = next === -1 ? input.length : next;
      yield { kind: 'text', text: decodeHTML(input.slice(at, stop)) };
      at = stop;
      continue;
    }
    at += 1;
    const first = input[at];
    if (first === '/' || (first !== undefined && asciiDigit.test(first))) {
      const close = input.indexOf('>', at);
      at = close === -1 ? input.length : close + 1;
      yield { kind: 'other' };
      continue;
    }
    let name = '';
    while (at < input.length && input[at] !== '>' && input[at] !== '.' && !tagWhiteSpace.has(input[at])) name += input[at++];
    while (at < input.length && input[at] !== '>' && !tagWhiteSpace.has(input[at])) at += 1;
    const close = input.indexOf('>', at);
    const stop = close === -1 ? input.length : close;
    const annotation = decodeHTMLAttribute(input.slice(at, stop)).replace(/[\t\n\f ]+/g, ' ').trim();
    at = close === -1 ? input.length : close + 1;
    yield { kind: 'start', name, annotation, closed: close !== -1 };
  }
}

/** The shown text of a WebVTT cue, from its lines joined by "\n". */
export function vttCueText(raw: string): string {
  let text = '';
  for (const token of vttTokens(raw.replaceAll('\0', '\uFFFD'))) {
    if (token.kind === 'text') text += token.text;
    // A start tag left open runs to the end of the cue, so its voice span holds no text and shows nothing.
    else if (token.kind === 'start' && token.name === 'v' && token.annotation && token.closed) text += `${token.annotation}: `;
  }
  return text.trim();
}

/** A tag as SRT files use them (`<i>`, `<font color=…>`, `</b>`, `<v Roger>`); any other "<" is text. */
const srtTag = /<(\/?)([A-Za-z][^\s<>./]*)([^<>]*)>/g;

/** The shown text of an SRT cue, from its lines joined by "\n". */
export function srtCueText(raw: string): string {
  const withoutTags = raw.replaceAll('\0', '\uFFFD').replace(srtTag, (_, slash: string, name: string, rest: string) => {
    const speaker = rest.replace(/^(?:\.[^\s.]*)*/, '').trim();
    return !slash && name === 'v' && speaker ? `${speaker}: ` : '';
  });
  return decodeHTML(withoutTags).trim();
}
