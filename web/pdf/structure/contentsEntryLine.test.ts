import { describe, expect, test } from 'vitest';
import { splitContentsEntryLine } from './contentsEntryLine';

describe('splitContentsEntryLine', () => {
  test.each([
    ['1 Introduction ........ 1', '1 Introduction', '1'],
    ['1.1 Scope · · · · 3', '1.1 Scope', '3'],
    ['2 Methods    15', '2 Methods', '15'],
    ['Preface .... xi', 'Preface', 'xi'],
    ['Appendix ……… A12', 'Appendix', 'A12'],
    ['Ab .... 3', 'Ab .', '3'],
    ['Dots. In. Title.....7', 'Dots. In. Title', '7'],
    ['Abc...x12', 'Abc', 'x12'],
    ['Wide\u3000\u3000gap\u3000\u30009', 'Wide\u3000\u3000gap', '9'],
    ['Tiny  3', 'Tiny', '3'],
    ['Beans 🫘🫘 .... 12', 'Beans 🫘🫘', '12'],
  ])('%j is the entry %j, %j', (line, title, label) => {
    expect(splitContentsEntryLine(line)).toEqual({ title, label });
  });

  test.each([
    ['a single space before the number', 'Chapter one 12'],
    ['two leaders only', 'Intro .. 12'],
    ['a label with more than four digits', 'Intro .... 12345'],
    ['a label run into other characters', 'Intro .... p.12'],
    ['two ellipses only', 'Appendix …… A12'],
    ['a title of two characters', 'Ab  3'],
    ['a line break inside the title', 'Two\nlines .... 3'],
    ['no label at all', 'Intro ....'],
    ['a label run into an emoji', 'Beans ....  🫘12'],
  ])('%s is not an entry', (_, line) => {
    expect(splitContentsEntryLine(line)).toBeUndefined();
  });

  test('a hostile line of hundreds of thousands of leaders and spaces is read in one pass', () => {
    expect(splitContentsEntryLine(`${' .'.repeat(300_000)}x`)).toBeUndefined();
    const long = splitContentsEntryLine(`${'word '.repeat(100_000)}${' .'.repeat(100_000)} 12`);
    expect(long?.label).toBe('12');
  });
});
