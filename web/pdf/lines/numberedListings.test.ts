import { describe, expect, test } from 'vitest';
import { numberedListingTexts } from './numberedListings';
import type { PageTextLine } from './pageTextLines';

const SIZE = 10;
const CHAR = 5;
const PITCH = 12;

/** A line in a face of prose, on row `row`. */
function line(text: string, left: number, row: number, size = SIZE): PageTextLine {
  const bottom = 100 + row * PITCH;
  const box = { left, top: bottom - size, right: left + text.length * (size === SIZE ? CHAR : size / 2), bottom };
  return { text, page: box, reading: box, framePageHeight: 800, size, preformatted: false, characterWidth: 0 };
}

const small = (value: number, row: number) => line(String(value), 40, row, 6);

/** The texts read, in the order of the lines, with the lines left as they are marked "=". */
function read(lines: PageTextLine[]): Array<string | null> {
  const texts = numberedListingTexts(lines);
  return lines.map((row, index) => (texts.has(index) ? texts.get(index)! : `=${row.text}`));
}

describe('numberedListingTexts', () => {
  test('a listing in a face of prose loses its numbers, read with its code or apart, and keeps its indentation', () => {
    const lines = [
      line('1 import os', 40, 0),
      small(2, 1),
      line('3 def main():', 40, 2),
      small(4, 3),
      line("'''", 40 + 10 + 4 * CHAR, 3),
      small(5, 4),
      line('return 0', 40 + 10 + 4 * CHAR, 4),
      small(6, 5),
    ];
    expect(read(lines)).toEqual(['import os', ' ', 'def main():', null, "    '''", null, '    return 0', null]);
  });

  test.each([
    ['a contents’ entries, numbered as large as their titles', [line('1 Introduction', 40, 0), line('2 Usage', 40, 1), line('3', 40, 2), line('4 License', 40, 3)]],
    [
      'a manuscript’s numbered lines of prose justified to one edge',
      [0, 1, 2, 3].flatMap((row) => [small(row + 1, row), line('A line of prose set out to the edge of its column.', 60, row)]).concat(small(5, 4)),
    ],
    [
      'a manuscript’s lines numbered at a pitch of their own, most numbers beside no line',
      [0, 1, 2, 3, 4, 5].flatMap((row) => [small(row + 1, row), ...(row % 2 === 0 ? [line(['A short line.', 'A line of a few more words.', 'Some words.'][row / 2], 60, row)] : [])]),
    ],
    ['numbers that do not rise one by one', [line('1 a = 1', 40, 0), small(3, 1), line('2 b = 2', 40, 2), line('7 c = 3', 40, 3)]],
  ])('%s are no listing', (_, lines) => {
    expect(numberedListingTexts(lines).size).toBe(0);
  });
});
