import { whiteSpace } from './sourceText';

export interface TextLine {
  start: number;
  end: number;
}

export interface TextSpan {
  start: number;
  end: number;
  text: string;
}

/** The lines of a text: each ends at "\n", and a "\r" just before it (or at the very end) is not part of it. */
export function textLines(text: string): TextLine[] {
  const lines: TextLine[] = [];
  let start = 0;
  while (start <= text.length) {
    const newline = text.indexOf('\n', start);
    const stop = newline === -1 ? text.length : newline;
    const end = stop > start && text[stop - 1] === '\r' ? stop - 1 : stop;
    lines.push({ start, end });
    if (newline === -1) break;
    start = newline + 1;
  }
  return lines;
}

export function isBlankLine(text: string, line: TextLine): boolean {
  return text.slice(line.start, line.end).trim().length === 0;
}

/** Maximal runs of non-blank lines. */
export function lineGroups(text: string): TextLine[][] {
  const groups: TextLine[][] = [];
  let current: TextLine[] = [];
  for (const line of textLines(text)) {
    if (isBlankLine(text, line)) {
      if (current.length) groups.push(current);
      current = [];
    } else {
      current.push(line);
    }
  }
  if (current.length) groups.push(current);
  return groups;
}

/** The paragraphs of a text, with offsets that cut exactly their text out of it. */
export function splitParagraphs(text: string): TextSpan[] {
  return lineGroups(text).map((group) => {
    let start = group[0].start;
    let end = group[group.length - 1].end;
    while (start < end && whiteSpace.test(text[start])) start += 1;
    while (end > start && whiteSpace.test(text[end - 1])) end -= 1;
    return { start, end, text: text.slice(start, end) };
  });
}
