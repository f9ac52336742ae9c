import { expect, test } from 'vitest';
import { collapseWhiteSpace } from './whiteSpace';

test.each([
  ['single spaces only', 'left arm and jaw', 'left arm and jaw'],
  ['runs of spaces', 'left  arm   and jaw', 'left arm and jaw'],
  ['a tab, a line break and a no-break space', 'left\tarm\nand\u00a0jaw', 'left arm and jaw'],
  ['an ideographic space and a line separator', '腎元\u3000過濾\u2028血液', '腎元 過濾 血液'],
  ['white space at both ends', ' \t left arm \r\n', 'left arm'],
  ['a lone space around an emoji', '🫘 🫘', '🫘 🫘'],
  ['white space only', ' \u00a0\t', ''],
])('%s', (_, text, expected) => {
  expect(collapseWhiteSpace(text)).toBe(expected);
});
