import { describe, expect, test } from 'vitest';
import { orderPositionedTextLines, type PositionedFragment } from './textLines';

const PAGE = { width: 600, height: 800 };
const TEXT_LEFT = 120;
const TEXT_RIGHT = 520;
const SIZE = 10;
const PITCH = 13;

function fragment(text: string, left: number, right: number, row: number): PositionedFragment {
  const top = 100 + row * PITCH;
  return { text, left, right, top, bottom: top + SIZE };
}

/** A paragraph of justified lines across the text block, from `row` on. */
function paragraph(words: readonly string[], row: number): PositionedFragment[] {
  return words.map((text, index) => fragment(text, TEXT_LEFT, TEXT_RIGHT, row + index));
}

/** A name set in the left margin with its right edge `gap` short of the text block. */
const leftNote = (text: string, row: number, gap = 6) => fragment(text, TEXT_LEFT - gap - 6 * text.length, TEXT_LEFT - gap, row);
const rightNote = (text: string, row: number, gap = 6) => fragment(text, TEXT_RIGHT + gap, TEXT_RIGHT + gap + 6 * text.length, row);

const BODY = ['first line of the paragraph runs on', 'second line goes on and on', 'third line goes on', 'fourth line ends it.'];

function read(fragments: PositionedFragment[]): string[] {
  return orderPositionedTextLines(fragments, PAGE.width, PAGE.height).map((line) => (line.inMargin ? `note: ${line.text}` : line.text));
}

describe('margin notes beside the text block', () => {
  test.each([
    [
      'a name in the left margin on a line of the text is parted from it',
      [...paragraph(BODY, 0), leftNote('\\sgn', 2)],
      [BODY[0], BODY[1], 'note: \\sgn', BODY[2], BODY[3]],
    ],
    [
      'a mark in the right margin is parted from the end of its line',
      [...paragraph(BODY, 0), rightNote('v2.05', 1)],
      [BODY[0], BODY[1], 'note: v2.05', BODY[2], BODY[3]],
    ],
    [
      'a line wholly in the margin is a note',
      [...paragraph(BODY, 0), leftNote('options', 0, 20)],
      ['note: options', ...BODY],
    ],
    [
      'a section number hanging in the margin stays with its title',
      [...paragraph(BODY, 2), fragment('1.2', TEXT_LEFT - 24, TEXT_LEFT - 6, 0), fragment('Title', TEXT_LEFT, TEXT_LEFT + 40, 0)],
      ['1.2 Title', ...BODY],
    ],
    [
      'a quote protruding into the margin stays with its word',
      [...paragraph(BODY, 0), fragment('“', TEXT_LEFT - 4, TEXT_LEFT, 1)],
      [BODY[0], `“${BODY[1]}`, BODY[2], BODY[3]],
    ],
  ])('%s', (_, fragments, expected) => {
    expect(read(fragments)).toEqual(expected);
  });

  test('a table set wider than the text block leaves its first column in its rows', () => {
    const rows = [0, 1, 2].map((row) => [fragment(`key${row}`, TEXT_LEFT - 40, TEXT_LEFT - 10, row + 5), fragment(`value ${row}`, TEXT_LEFT, TEXT_LEFT + 60, row + 5)]);
    const wide = fragment('a caption over the whole table set wider than the text', TEXT_LEFT - 40, TEXT_RIGHT, 4);
    const lines = read([...paragraph(BODY, 0), wide, ...rows.flat()]);
    expect(lines.filter((line) => line.startsWith('note:'))).toEqual([]);
  });
});
