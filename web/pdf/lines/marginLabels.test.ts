import { describe, expect, test } from 'vitest';
import { placeMarginLabels } from './marginLabels';
import type { PageTextLine } from './pageTextLines';

const CHAR = 4.8;
const PITCH = 12;
const TEXT_LEFT = 100;
const MEASURE_RIGHT = 420;

/** A line of the text; a `full` one is justified to the measure's right edge. */
function line(text: string, row: number, { left = TEXT_LEFT, code = false, full = false } = {}): PageTextLine {
  const size = code ? 9 : 10;
  const bottom = 100 + row * PITCH;
  const box = { left, top: bottom - size, right: full ? MEASURE_RIGHT : left + text.length * CHAR, bottom };
  return { text, page: box, reading: box, framePageHeight: 800, size, preformatted: code, characterWidth: code ? CHAR : 0 };
}

/** A name set in the margin, its right edge a little left of the text. */
const label = (text: string, row: number) => line(text, row, { left: TEXT_LEFT - 8 - text.length * CHAR, code: true });
const code = (text: string, row: number) => line(text, row, { code: true });
/** A note the line reader found in the page's margin, left of the text or right of it. */
function note(text: string, row: number, { right = false } = {}): PageTextLine {
  const left = right ? MEASURE_RIGHT + 8 : TEXT_LEFT - 8 - text.length * CHAR;
  return { ...line(text, row, { left }), inMargin: true };
}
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
      [line(PROSE, 0), label('\\gtl_pop:NN', 2), label('\\gtl_gpop:NN', 3), line('Getting the first token', 2, { full: true }), line('takes two steps.', 3)],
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
      'a name beside a line further down a paragraph opens the paragraph, out of its sentence',
      [
        line(PROSE, 0),
        line('The British also have their own ways of writing dates, which', 2, { left: TEXT_LEFT + 15, full: true }),
        line('correspond largely to the way the military writes them (which', 3, { full: true }),
        label('\\printfdate{british}', 4),
        line('are called military dates). These are the two forms they use.', 4),
      ],
      [
        PROSE,
        '\\printfdate{british} The British also have their own ways of writing dates, which',
        'correspond largely to the way the military writes them (which',
        'are called military dates). These are the two forms they use.',
      ],
    ],
    [
      'notes down the margin of one paragraph open it in their order',
      [
        line(PROSE, 0),
        note('\\mathbf', 2),
        line('The package is loaded first, and bold math via the command', 2, { full: true }),
        line('is improved so that the switches to bold set the math bold', 3, { full: true }),
        note('\\mathsf', 4),
        line('as well. The sans serif alphabet is redefined to be italic.', 4),
      ],
      [
        PROSE,
        '\\mathbf \\mathsf The package is loaded first, and bold math via the command',
        'is improved so that the switches to bold set the math bold',
        'as well. The sans serif alphabet is redefined to be italic.',
      ],
    ],
    [
      'a short line above an item ends the paragraph before it, however short the item',
      [
        line(PROSE, 0),
        note('\\putTitle', 2),
        line('This one prints the title of the book', 2),
        note('\\putAuthor', 3.8),
        line('This one prints the author.', 3.8),
      ],
      [PROSE, '\\putTitle This one prints the title of the book', '\\putAuthor This one prints the author.'],
    ],
    [
      'a note pushed down below the last line of its paragraph goes with that paragraph',
      [line(PROSE, 0), line('A better looking arrow is defined.', 2), note('\\overleftright', 2.6)],
      [PROSE, '\\overleftright A better looking arrow is defined.'],
    ],
    [
      'a note beside a heading opens the heading',
      [line(PROSE, 0), note('M 1', 2), { ...line('1.1 Über Lizenzkompetenz', 2), size: 12 }, line(PROSE, 3)],
      [PROSE, 'M 1 1.1 Über Lizenzkompetenz', PROSE],
    ],
    [
      'a note in the right margin opens the paragraph beside it',
      [line(PROSE, 0), line('Warning: the margins are set narrow on the inner side of the page.', 2, { full: true }), note('Achtung!', 2, { right: true })],
      [PROSE, 'Achtung! Warning: the margins are set narrow on the inner side of the page.'],
    ],
    [
      'a note beside the first line of a page, which may run on from the page before, stands before it',
      [note('\\inv', 1), line('allows to avoid math mode for inverse units such as', 0, { full: true }), line('fb typeset via the unit command.', 1)],
      ['label: \\inv', 'allows to avoid math mode for inverse units such as', 'fb typeset via the unit command.'],
    ],
    [
      'a note beside a display reaches past its pieces to the text beside it',
      [
        line(PROSE, 0),
        line('⟨ϕ⟩, [A, B], det(M).', 2, { left: TEXT_LEFT + 150 }),
        note('\\comm', 2),
        line('The cancel macro allows to strike out math.', 3),
      ],
      [PROSE, '⟨ϕ⟩, [A, B], det(M).', '\\comm The cancel macro allows to strike out math.'],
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
