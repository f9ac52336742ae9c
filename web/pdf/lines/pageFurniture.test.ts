import { describe, expect, test } from 'vitest';
import type { ContentBlock } from '../../store';
import { pageFurniture } from './pageFurniture';
import { groupBlocksIntoParagraphs } from './paragraphs';
import { lineBlock, pageLines, type LineSpec } from '../testing/blockFixtures';

const BODY = [
  'The first line of a long paragraph runs across the',
  'whole measure of the page and carries on to the next',
  'line without a break of any kind until it ends here.',
];

/** The body text of a page, which no other page repeats. */
const bodyOf = (pageIndex: number) => [`On page ${pageIndex + 1}, ${BODY[0].toLowerCase()}`, ...BODY.slice(1)];

/** A page of body text from y 0.12, with the given lines above it (at y 0.06) or below it (at y 0.9). */
function page(pageIndex: number, { head, foot }: { head?: LineSpec; foot?: LineSpec }): ContentBlock[] {
  const lines: Array<LineSpec & { gapBefore?: number }> = [];
  if (head !== undefined) lines.push(typeof head === 'string' ? { text: head, y: 0.06, width: 0.3 } : { y: 0.06, width: 0.3, ...head });
  lines.push(...bodyOf(pageIndex).map((text, index) => ({ text, y: 0.12 + index * 0.0143 })));
  if (foot !== undefined) lines.push(typeof foot === 'string' ? { text: foot, y: 0.9, width: 0.3 } : { y: 0.9, width: 0.3, ...foot });
  return pageLines(pageIndex, lines);
}

const furnitureTexts = (blocks: ContentBlock[]) => [...pageFurniture(blocks)].map((block) => block.text);

describe('pageFurniture', () => {
  test.each<[string, ContentBlock[], string[]]>([
    ['a bare page number at the foot', page(3, { foot: { text: '17', width: 0.02 } }), ['17']],
    ['a roman page number at the top', page(3, { head: { text: 'xiv', width: 0.02 } }), ['xiv']],
    ['a head that carries its page number', page(3, { head: '12 Introduction to Psychology' }), ['12 Introduction to Psychology']],
    ['a head that repeats on the next page', [...page(3, { head: 'Introduction to Psychology' }), ...page(4, { head: 'Introduction to Psychology' })], ['Introduction to Psychology', 'Introduction to Psychology']],
    [
      'heads of alternate pages standing in one place',
      [...page(3, { head: { text: 'The History of Psychology', y: 0.05 } }), ...page(4, { head: { text: 'Trovato et al.', y: 0.05, x: 0.7 } })],
      ['The History of Psychology', 'Trovato et al.'],
    ],
    ['a running foot in the same words on two pages', [...page(3, { foot: 'Draft copy, 3 May' }), ...page(4, { foot: 'Draft copy, 4 May' })], ['Draft copy, 3 May', 'Draft copy, 4 May']],
    ['a dated line alone on its page', [lineBlock('Received: 3 March 2020')], []],
    ['a number that is not the page’s outermost line', pageLines(3, ['12', ...BODY], { top: 0.5 }), []],
    ['a head as wide as the text', page(3, { head: { text: 'Journal of Things, volume 4', width: 0.8 } }), []],
    ['a line taller than the text', page(3, { head: { text: 'Journal of Things, volume 4', height: 0.02 } }), []],
    ['the same line at the top of a page shown twice', [...page(3, { head: 'Introduction to Psychology' }), ...page(3, { head: 'Introduction to Psychology' }).map((block) => ({ ...block, pageIndex: 4 }))], []],
    ['a same line on two pages far apart', [...page(3, { head: 'Introduction to Psychology' }), ...page(9, { head: 'Introduction to Psychology' })], []],
    [
      'the carried-over ends of two paragraphs at the tops of two pages',
      [...page(3, { head: { text: 'of the study as a whole.', y: 0.06 } }), ...page(4, { head: { text: 'and the results that followed', y: 0.06 } })],
      [],
    ],
  ])('%s', (_, blocks, expected) => {
    expect(furnitureTexts(blocks)).toEqual(expected);
  });

  test('a page whose every line is a running head reads as no paragraphs', () => {
    const heads = Array.from({ length: 5000 }, (_, index) => lineBlock(`Running head ${index}`, { readingOrder: index, y: 0.01 + (index % 40) * 0.001 }));
    expect(groupBlocksIntoParagraphs(heads)).toEqual([]);
  });

  test('the body text between the furniture reads as one paragraph', () => {
    const blocks = [...page(3, { head: '12 Introduction to Psychology', foot: { text: '12', width: 0.02 } })];
    expect(groupBlocksIntoParagraphs(blocks).map((block) => block.text)).toEqual([bodyOf(3).join(' ')]);
  });
});
