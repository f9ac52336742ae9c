// Splits a text into plain runs and TeX formulas in the usual delimiters.

export type FormulaFallbackReason = 'empty' | 'too-long' | 'too-many';

export type FormulaSegment =
  | { type: 'text'; text: string }
  | { type: 'formula'; raw: string; source: string; displayMode: boolean }
  | { type: 'formula-fallback'; raw: string; source: string; displayMode: boolean; reason: FormulaFallbackReason };

/** Typeset formulas per text; later ones are shown as their source. */
export const MAX_FORMULAS_PER_TEXT = 100;
/** Characters of TeX source per formula. */
export const MAX_FORMULA_SOURCE_LENGTH = 4000;

const DELIMITED = [
  { open: '\\(', close: '\\)', displayMode: false },
  { open: '\\[', close: '\\]', displayMode: true },
  { open: '$$', close: '$$', displayMode: true },
] as const;

const WHITE_SPACE = /[\s\u0085]/u;
const BLANK = /^[\s\u0085]*$/u;

function isEscaped(text: string, index: number): boolean {
  let backslashes = 0;
  for (let i = index - 1; i >= 0 && text[i] === '\\'; i -= 1) backslashes += 1;
  return backslashes % 2 === 1;
}

function findUnescaped(text: string, needle: string, from: number): number {
  for (let at = text.indexOf(needle, from); at >= 0; at = text.indexOf(needle, at + 1)) {
    if (!isEscaped(text, at)) return at;
  }
  return -1;
}

export function splitFormulaSegments(text: string): FormulaSegment[] {
  const segments: FormulaSegment[] = [];
  let accepted = 0;

  const emitText = (value: string) => {
    if (!value) return;
    const last = segments[segments.length - 1];
    if (last?.type === 'text') last.text += value;
    else segments.push({ type: 'text', text: value });
  };

  const emitFormula = (raw: string, source: string, displayMode: boolean) => {
    if (BLANK.test(source)) segments.push({ type: 'formula-fallback', raw, source, displayMode, reason: 'empty' });
    else if (source.length > MAX_FORMULA_SOURCE_LENGTH) {
      segments.push({ type: 'formula-fallback', raw, source, displayMode, reason: 'too-long' });
    } else if (accepted >= MAX_FORMULAS_PER_TEXT) {
      segments.push({ type: 'formula-fallback', raw, source, displayMode, reason: 'too-many' });
    } else {
      accepted += 1;
      segments.push({ type: 'formula', raw, source, displayMode });
    }
  };

  let cursor = 0;
  let pending = 0;
  scan: while (cursor < text.length) {
    if (isEscaped(text, cursor)) {
      cursor += 1;
      continue;
    }
    for (const delimiter of DELIMITED) {
      if (!text.startsWith(delimiter.open, cursor)) continue;
      const bodyStart = cursor + delimiter.open.length;
      const closeAt = findUnescaped(text, delimiter.close, bodyStart);
      if (closeAt < 0) break scan;
      const end = closeAt + delimiter.close.length;
      emitText(text.slice(pending, cursor));
      emitFormula(text.slice(cursor, end), text.slice(bodyStart, closeAt), delimiter.displayMode);
      cursor = end;
      pending = end;
      continue scan;
    }
    if (text[cursor] === '$') {
      const next = text[cursor + 1];
      if (next === undefined || WHITE_SPACE.test(next) || (next >= '0' && next <= '9')) {
        cursor += 1;
        continue;
      }
      const closeAt = findUnescaped(text, '$', cursor + 1);
      if (closeAt < 0) break;
      const source = text.slice(cursor + 1, closeAt);
      if (source && !WHITE_SPACE.test(source[0]) && !WHITE_SPACE.test(source[source.length - 1])) {
        emitText(text.slice(pending, cursor));
        emitFormula(text.slice(cursor, closeAt + 1), source, false);
        cursor = closeAt + 1;
        pending = cursor;
        continue;
      }
    }
    cursor += 1;
  }
  emitText(text.slice(pending));
  return segments.length > 0 ? segments : [{ type: 'text', text: '' }];
}
