import { describe, expect, it } from 'vitest';
import { sideBySide, wrapText } from './sideBySide';

describe('wrapText', () => {
  it.each([
    ['cuts at the last space that fits', 'one two three four', 10, '', ['one two', 'three four']],
    ['cuts a word longer than the width', 'abcdefghijkl', 5, '', ['abcde', 'fghij', 'kl']],
    ['keeps line breaks and empty lines', 'a\n\nb', 10, '', ['a', '', 'b']],
    ['indents every line inside the width', 'one two three', 9, '  ', ['  one two', '  three']],
    ["keeps a listing's leading spaces", '    return result', 40, '', ['    return result']],
  ])('%s', (_, text, width, indent, expected) => {
    expect(wrapText(text, width, indent)).toEqual(expected);
  });
});

describe('sideBySide', () => {
  it('pads the left column and runs the longer column on alone', () => {
    expect(sideBySide(['ab', 'c'], ['x'], 3)).toEqual(['ab  │ x', 'c   │']);
    expect(sideBySide(['a'], ['x', 'y'], 2)).toEqual(['a  │ x', '   │ y']);
  });
});
