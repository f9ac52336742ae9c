import { describe, expect, test } from 'vitest';
import { hasUnreadableTextLayer, lookOverText } from './unreadableText';

const PROSE = 'The heart has four chambers that work together to move blood through the body, and each of them has its own wall.';
const blocks = (...texts: string[]) => texts.map((text) => ({ text }));
const repeat = (count: number, text: string) => Array.from({ length: count }, () => text);

describe('hasUnreadableTextLayer', () => {
  test.each([
    ['prose', blocks(PROSE, PROSE, PROSE), false],
    ['glyph codes read as control characters', blocks(repeat(30, '\u0003\u0011\u0004').join(' ')), true],
    ['prose with a few private-use bullets', blocks(PROSE, `\ue000 ${PROSE}`, `\ue000 ${PROSE}`), false],
    ['the symbol soup of a failed recognition', blocks(repeat(20, "~~ :.,; l1| .:j, '' ;1; ,.i").join(' ')), true],
    ['a page of equations among prose', blocks(PROSE, 'f ( x ) = ∑ a i x i + b ( 1 )', PROSE, 'g ( y ) = ∫ h ( t ) d t ( 2 )', PROSE), false],
    ['a table of numbers', blocks(...repeat(30, '12.5 3.4 7.1 2020 0.05')), false],
    ['a form of leader dots read as lone marks', blocks(...repeat(30, 'Name of the applicant'), ...repeat(25, '.')), true],
    ['a few rules of dots among prose', blocks(...repeat(30, PROSE), ...repeat(5, '. . . . .')), false],
  ])('%s: %s', (_, page, expected) => {
    expect(hasUnreadableTextLayer(page)).toBe(expected);
  });
});

describe('lookOverText', () => {
  const listing = (text: string) => ({ text, kind: 'table' });
  test.each([
    ['prose', blocks(PROSE, PROSE), false, false],
    ['a fused token closing the last text', blocks(PROSE, 'the theRiskOfStroke'), false, true],
    ['a fused token after a no-break space', blocks(`${PROSE}\u00a0word.another`), false, true],
    ['a fused token in a listing', [...blocks(PROSE), listing('x = word.another')], false, true],
    ['a block of white space holding a vertical tab', blocks(PROSE, ' \u000b '), false, false],
    ['a block with a control character', blocks(PROSE, 'the \u0003 heart'), true, false],
    ['a block of marks alone', blocks(PROSE, '. . .'), true, false],
    ['a block whose only letter lies past the BMP', blocks(PROSE, '𝑥 = 2'), false, false],
    ['a listing line of marks alone', [...blocks(PROSE), listing('};')], false, false],
    ['runs of text mostly without a word', blocks(repeat(20, 'a1 b2 c3').join(' ')), true, false],
  ])('%s', (_, page, mayBeUnreadable, mayHoldFusedToken) => {
    expect(lookOverText(page)).toEqual({ mayBeUnreadable, mayHoldFusedToken });
  });
});
