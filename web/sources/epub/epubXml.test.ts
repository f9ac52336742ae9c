// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import { elementText } from './epubXml';

function paragraph(text: string): Element {
  const escaped = text.replaceAll('&', '&amp;').replaceAll('<', '&lt;');
  return new DOMParser().parseFromString(`<p>${escaped}</p>`, 'application/xml').documentElement;
}

describe('elementText', () => {
  it.each([
    ['one space stays', 'a b c', 'a b c'],
    ['runs become one space', 'a  \n\t b', 'a b'],
    ['a lone tab or line break becomes a space', 'a\tb\nc\rd', 'a b c d'],
    ['no-break and other Unicode spaces count as white space', 'a\u00a0b\u3000\u2003c', 'a b c'],
    ['ends are trimmed', ' \n a b \t ', 'a b'],
    ['only white space is empty', ' \t\n ', ''],
  ])('%s', (_, text, expected) => {
    expect(elementText(paragraph(text))).toBe(expected);
    expect(elementText(paragraph(text))).toBe(text.replace(/\s+/g, ' ').trim());
  });
});
