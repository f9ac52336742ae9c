import { describe, expect, test } from 'vitest';
import { placeMarginLabels } from './marginLabels';
import type { PageTextLine } from './pageTextLines';

const CHAR = 4.8;
const PITCH = 12;
const TEXT_LEFT = 100;

function line(text: string, row: number, { left = TEXT_LEFT, code = false } = {}): PageTextLine {
  const size = code ? 9 : 10;
  const bottom = 100 + row * PITCH;
  const box = { left, top: bottom - size, right: left + text.length * CHAR, bottom };
  return { text, page: box, reading: box, framePageHeight: 800, size, preformatted: code, characterWidth: code ? CHAR : 0 };
}

/** A name set in the margin, its right edge a little left of the text. */
const label = (text: string, row: number) => line(text, row, { left: TEXT_LEFT - 8 - text.length * CHAR, code: true });
const code = (text: string, row: number) => line(text, row, { code: true });
const PROSE = 'The paragraph before the item runs across the whole of its column.';

function read(lines: PageTextLine[]): string[] {
  return placeMarginLabels(lines).map((placed) => (placed.marginLabel ? `label: ${placed.text}` : placed.preformatted ? `code: ${placed.text}` : placed.text));
}

describe('placeMarginLabels', () => {
  test.each([
    [
      'a name beside a line of prose opens that line',
      [line(PROSE, 0), label('\\obj', 2), line('Object language.', 2), code('\\providecommand{\\obj}', 3)],
      [PROSE, '\\obj Object language.', 'code: \\providecommand{\\obj}'],
    ],
    [
      'names one under another open their item together',
      [line(PROSE, 0), label('\\gtl_pop:NN', 2), label('\\gtl_gpop:NN', 3), line('Getting the first token', 2), line('takes two steps.', 3)],
      [PROSE, '\\gtl_pop:NN \\gtl_gpop:NN Getting the first token', 'takes two steps.'],
    ],
    [
      'a name over code with nothing beside it stands before the code, apart from it',
      [line(PROSE, 0), label('\\gl', 2), code('\\providecommand{\\gl}', 3)],
      [PROSE, 'label: \\gl', 'code: \\providecommand{\\gl}'],
    ],
    [
      'a name the text layer gives last is read with its item',
      [line(PROSE, 0), line('Object language.', 2), code('\\providecommand{\\obj}', 3), line(PROSE, 5), label('\\obj', 2)],
      [PROSE, '\\obj Object language.', 'code: \\providecommand{\\obj}', PROSE],
    ],
    [
      'a name beside a line further down a paragraph stands before the paragraph, out of its sentence',
      [
        line(PROSE, 0),
        line('The British also have their own ways of writing dates, which', 2, { left: TEXT_LEFT + 15 }),
        line('correspond largely to the way the military writes them (which', 3),
        label('\\printfdate{british}', 4),
        line('are called military dates). These are the two forms they use.', 4),
      ],
      [
        PROSE,
        'label: \\printfdate{british}',
        'The British also have their own ways of writing dates, which',
        'correspond largely to the way the military writes them (which',
        'are called military dates). These are the two forms they use.',
      ],
    ],
    [
      'a one-word line of code inside the text column is no label',
      [line(PROSE, 0), code('\\maketitle', 1), line(PROSE, 2)],
      [PROSE, 'code: \\maketitle', PROSE],
    ],
  ])('%s', (_, lines, expected) => {
    expect(read(lines)).toEqual(expected);
  });
});
