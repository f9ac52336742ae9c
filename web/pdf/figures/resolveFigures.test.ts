import { describe, expect, test } from 'vitest';
import { lineBlock } from '../testing/blockFixtures';
import type { ContentBlock } from '../../store';
import { resolveFigures } from './resolveFigures';

const PROSE_TEXT = 'The patients in this group were followed for five years after their first visit to the clinic.';

let order = 0;
function block(text: string, rect: ContentBlock['rect'], kind: ContentBlock['kind'] = 'paragraph'): ContentBlock {
  order += 1;
  return lineBlock(text, { ...rect, kind, readingOrder: order });
}

const region = { x: 0.1, y: 0.3, width: 0.8, height: 0.2 };
const prose = (y: number, x = 0.1, width = 0.8) => block(PROSE_TEXT, { x, y, width, height: 0.012 });
const caption = (text: string, y: number) => block(text, { x: 0.1, y, width: 0.5, height: 0.012 }, 'caption');
const cell = (text: string, x: number, y: number) => block(text, { x, y, width: 0.08, height: 0.012 });

describe('resolveFigures', () => {
  test.each([
    ['with', [caption('Figure 4. What the patients said', 0.51)], 1],
    ['without', [], 0],
  ])('a region full of prose %s a caption', (_, captions, count) => {
    const blocks = [...[0.32, 0.36, 0.4, 0.44].map((y) => prose(y)), ...captions];
    const figures = resolveFigures([region], blocks);
    expect(figures).toHaveLength(count);
    if (count) expect(figures[0].containedBlockIds).toHaveLength(4);
  });

  test('on a page of 10 prose blocks, an uncaptioned region over 6 of them is rejected', () => {
    const blocks = [0.05, 0.1, 0.15, 0.2, 0.32, 0.36, 0.4, 0.44, 0.46, 0.48].map((y) => prose(y));
    expect(resolveFigures([region], blocks)).toEqual([]);
  });

  test('an uncaptioned region over 2 of 10 narrow prose blocks, coverage 0.048, stays and leaves them in the flow', () => {
    const inside = [prose(0.35, 0.2, 0.2), prose(0.4, 0.2, 0.2)];
    const outside = [0.05, 0.1, 0.15, 0.2, 0.6, 0.65, 0.7, 0.75].map((y) => prose(y));
    const small = { x: 0.15, y: 0.3, width: 0.5, height: 0.2 };
    const [figure, ...others] = resolveFigures([small], [...outside.slice(0, 4), ...inside, ...outside.slice(4)]);
    expect(others).toEqual([]);
    expect(figure.containedBlockIds).toEqual([]);
    expect(figure.captionBlockId).toBeUndefined();
    expect(figure.beforeBlockId).toBe(outside[4].blockId);
  });

  test.each([
    ['mostly bare cells, kept with its cells', ['12.5', '3.4 mg', '7.1'], 1],
    ['few bare cells, rejected', ['12.5'], 0],
  ])('an uncaptioned ruled table over prose: %s', (_, cells, count) => {
    const crossing = [prose(0.35), prose(0.45)].slice(0, cells.length > 1 ? 1 : 2);
    const cellBlocks = cells.map((text, i) => cell(text, 0.2 + i * 0.2, 0.4));
    const figures = resolveFigures([region], [...crossing, ...cellBlocks]);
    expect(figures).toHaveLength(count);
    if (count) expect(figures[0].containedBlockIds).toEqual(cellBlocks.map((b) => b.blockId));
  });

  // Lines of a listing are blocks of kind "table", the second a word wrapped from the first; the region is 0.2 high.
  const code = (text: string, y: number, x = 0.15) => block(text, { x, y, width: 0.3, height: 0.012 }, 'table');
  const label = (text: string, y: number, x: number) => block(text, { x, y, width: 0.1, height: 0.012 });
  const codeRows = (count: number) =>
    Array.from({ length: count }, (_, i) => code(i === 1 ? '   Report]' : `\\RequirePackage{pack${i}}`, 0.305 + i * 0.017));
  test.each([
    ['a box of code filled by its listing is no figure', () => codeRows(11), [], 0],
    ['a box of code with a picture in it stays a figure', () => codeRows(11), [region], 1],
    ['two typewriter labels side by side on one row stay a figure', () => [code('A', 0.45, 0.2), code('B', 0.45, 0.6)], [], 1],
    ['typewriter labels on the top rows of a tall drawing stay a figure', () => codeRows(3), [], 1],
    ['a drawing labelled mostly in another face stays a figure', () => [...codeRows(2), ...[0.33, 0.37, 0.41, 0.45, 0.49].map((y) => label('Ward', y, 0.6))], [], 1],
  ])('%s', (_, blocks, images, count) => {
    const paintsImage = (area: typeof region) => images.some((image) => image.y < area.y + area.height && area.y < image.y + image.height);
    expect(resolveFigures([region], blocks(), { paintsImage })).toHaveLength(count);
  });

  test.each([
    ['an unrelated line between them', true, undefined],
    ['nothing between them', false, 'Figure 5. Study design'],
  ])('a caption 0.1 below a region with %s', (_, lineBetween, expected) => {
    const blocks = [
      ...(lineBetween ? [block('Source: registry data', { x: 0.1, y: 0.54, width: 0.3, height: 0.012 })] : []),
      caption('Figure 5. Study design', 0.6),
    ];
    expect(resolveFigures([region], blocks)[0].captionText).toBe(expected);
  });

  test.each([
    [1.41, 'Figure 6. Beside the chart'],
    [1, undefined],
    [0.7, undefined],
  ])('a caption 0.07 beside the region on a page of aspect %f', (pageAspect, expected) => {
    const side = block('Figure 6. Beside the chart', { x: 0.77, y: 0.35, width: 0.2, height: 0.012 }, 'caption');
    const narrow = { x: 0.1, y: 0.3, width: 0.6, height: 0.2 };
    expect(resolveFigures([narrow], [side], { pageAspect })[0].captionText).toBe(expected);
  });

  test.each([
    ['"Baseline" under a table caption', 'Baseline', 'Table 2 Baseline characteristics', true],
    ['"Baseline" under a figure caption: a label its type made a heading', 'Baseline', 'Figure 2. Baseline characteristics', true],
    ['a numbered section title under a figure caption', '2 Baseline', 'Figure 2. Baseline characteristics', false],
  ])('a heading inside the region: %s, contained %s', (_, text, captionText, contained) => {
    const heading = block(text, { x: 0.2, y: 0.32, width: 0.2, height: 0.012 }, 'heading');
    const [figure] = resolveFigures([region], [heading, caption(captionText, 0.51)]);
    expect(figure.containedBlockIds.includes(heading.blockId)).toBe(contained);
  });

  // A drawing left of the caption's centre (0.5), its labels set as headings to its right.
  test.each([
    ['centre the drawing and them over the caption: they are its labels', 0.55, 0.25, true],
    ['leave the drawing and them off the caption\'s centre: they stay in the text', 0.55, 0.1, false],
  ])('headings beside a drawing that %s', (_, x, width, contained) => {
    const drawing = { x: 0.2, y: 0.3, width: 0.3, height: 0.2 };
    const labels = [0.33, 0.42].map((y) => block('Counter Clockwise Triangle', { x, y, width, height: 0.03 }, 'heading'));
    const centred = block('Figure 1.1: Boundary edges.', { x: 0.4, y: 0.52, width: 0.2, height: 0.012 }, 'caption');
    const [figure] = resolveFigures([drawing], [...labels, centred]);
    expect(figure.containedBlockIds).toEqual(contained ? labels.map((label) => label.blockId) : []);
    expect(figure.rect.width).toBeCloseTo(contained ? 0.6 : 0.3, 9);
  });

  test('figures come in order of their top edges, each claiming the nearest free caption', () => {
    const lower = { x: 0.1, y: 0.6, width: 0.8, height: 0.2 };
    const upperCaption = caption('Figure 1. Upper', 0.51);
    const lowerCaption = caption('Figure 2. Lower', 0.81);
    const figures = resolveFigures([lower, region], [lowerCaption, upperCaption]);
    expect(figures.map((f) => f.captionText)).toEqual(['Figure 1. Upper', 'Figure 2. Lower']);
    expect(figures[0].beforeBlockId).toBe(lowerCaption.blockId);
  });
});

describe('a listing’s caption', () => {
  const listingLine = (text: string, y: number) => block(text, { x: 0.1, y, width: 0.5, height: 0.012 }, 'table');
  test.each([
    ['a diagram below the listing does not take it', { x: 0.1, y: 0.3, width: 0.8, height: 0.2 }, undefined],
    ['a frame around the listing takes it', { x: 0.08, y: 0.2, width: 0.6, height: 0.08 }, 'Figure 2: The recorded trace.'],
  ])('%s', (_, diagram, expected) => {
    const blocks = [listingLine('v0 := ld state[748]', 0.22), listingLine('jmp loop', 0.24), caption('Figure 2: The recorded trace.', 0.275)];
    const figures = resolveFigures([diagram], blocks);
    expect(figures.map((figure) => figure.captionText)).toEqual([expected]);
  });
});
