import { describe, expect, it } from 'vitest';
import { sourceTextJson, type SectionText } from './sourceTextJson';

const asStringify = (sections: SectionText[]) =>
  JSON.stringify(sections.map((section) => ({ spineHref: section.spineHref, title: section.title, text: section.blockTexts.join('\n\n') })));

describe('sourceTextJson', () => {
  it.each<[string, SectionText[]]>([
    ['no sections', []],
    ['a section without blocks', [{ spineHref: 'a.xhtml', title: 'A', blockTexts: [] }]],
    ['plain text in two sections', [{ spineHref: 'a.xhtml', title: 'A', blockTexts: ['One.', 'Two.'] }, { spineHref: 'b.xhtml', title: 'B', blockTexts: ['Three.'] }]],
    ['quotes, backslashes and controls', [{ spineHref: 'a "b".xhtml', title: 'C:\\x', blockTexts: ['say "hi"', 'a\\b', 'tab\there\u0001\u001f', '\b\f\r\n'] }]],
    ['CJK, a surrogate pair and lone halves', [{ spineHref: '章.xhtml', title: '第一章', blockTexts: ['中文 😀', 'lone \ud800 high', 'lone \udc00 low', 'ends high \ud83d'] }]],
    ['text that looks like JSON', [{ spineHref: 'a.xhtml', title: '{"x":1}', blockTexts: ['"},{"spineHref":"x', '\\n\\n'] }]],
  ])('writes %s as JSON.stringify does', (_name, sections) => {
    expect(sourceTextJson(sections)).toBe(asStringify(sections));
  });
});
