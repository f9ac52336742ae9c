import { describe, expect, test } from 'vitest';
import type { LineKind } from './lineKinds';
import type { PageTextLine } from './pageTextLines';
import { titleBlockKinds } from './titleBlockLines';

const BODY = 10;

function line(text: string, left: number, top: number, right: number, size = BODY): PageTextLine {
  const box = { left, top, right, bottom: top + size };
  return { text, page: box, reading: box, framePageHeight: 792, size, preformatted: false, characterWidth: 0 };
}

/** Body lines from x 100 to 444, the page's text centred on 272. */
const text = line('This file defines all the symbols found in the symbol fonts of the society.', 100, 250, 444);

describe('titleBlockKinds', () => {
  test.each<[string, PageTextLine[], LineKind[], LineKind[]]>([
    [
      'an author and a date centred under the title',
      [
        line('The amssymb package', 195, 131, 349, 17),
        line('American Mathematical Society', 190, 165, 354, 12),
        line('Version 3.01, 2013/01/14', 208, 189, 336, 12),
        line('1 Introduction', 100, 225, 211, 14),
        text,
      ],
      ['heading', 'heading', 'heading', 'heading', 'paragraph'],
      ['heading', 'paragraph', 'paragraph', 'heading', 'paragraph'],
    ],
    [
      'a section heading flush left under a chapter title',
      [line('Aims and Context', 100, 130, 280, 25), line('Background', 100, 160, 200, 14), text],
      ['heading', 'heading', 'paragraph'],
      ['heading', 'heading', 'paragraph'],
    ],
    [
      'a section and its subsection, both centred, past the body’s first line',
      [text, line('Introduction', 230, 270, 314, 14), line('Earlier results', 226, 290, 318, 12)],
      ['paragraph', 'heading', 'heading'],
      ['paragraph', 'heading', 'heading'],
    ],
    [
      'a cover’s title centred under its larger label, far larger than the body',
      [line('MASTER’S THESIS', 183, 128, 361, 36), line('A Study of Reading', 160, 170, 384, 28), text],
      ['heading', 'heading', 'paragraph'],
      ['heading', 'heading', 'paragraph'],
    ],
    [
      'a numbered heading centred under the title',
      [line('The amssymb package', 195, 131, 349, 17), line('1 Introduction', 216, 160, 328, 12), text],
      ['heading', 'heading', 'paragraph'],
      ['heading', 'heading', 'paragraph'],
    ],
  ])('%s', (_, lines, kinds, expected) => {
    expect(titleBlockKinds(lines, kinds, BODY)).toEqual(expected);
  });
});
