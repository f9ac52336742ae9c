import { describe, expect, test } from 'vitest';
import { lineBlock } from '../testing/blockFixtures';
import type { ContentBlock } from '../../store';
import { diagramsAboveCaptions } from './captionedDiagrams';

const PROSE_TEXT = 'The patients in this group were followed for five years after their first visit to the clinic.';

let order = 0;
function block(text: string, rect: ContentBlock['rect'], kind: ContentBlock['kind'] = 'paragraph'): ContentBlock {
  order += 1;
  return lineBlock(text, { ...rect, kind, readingOrder: order });
}

/** A diagram of three framed labels joined by arrows (strokes without height) under a line of prose. */
const frames = [0.12, 0.27, 0.42].map((x) => ({ x, y: 0.2, width: 0.08, height: 0.025 }));
const arrows = [0.2, 0.35].map((x) => ({ x, y: 0.212, width: 0.07, height: 0 }));
const labels = ['text items', 'lines', 'paragraphs'].map((text, i) => block(text, { x: 0.13 + i * 0.15, y: 0.207, width: 0.06, height: 0.01 }));
const under = block('next page', { x: 0.3, y: 0.235, width: 0.05, height: 0.01 });
const prose = block(PROSE_TEXT, { x: 0.1, y: 0.17, width: 0.4, height: 0.012 });
const figureCaption = block('Fig. 1. The road from text items to paragraphs.', { x: 0.12, y: 0.26, width: 0.35, height: 0.01 }, 'caption');

describe('diagramsAboveCaptions', () => {
  test('the strokes and labels between a figure caption and the prose above it are its diagram', () => {
    const [diagram, ...others] = diagramsAboveCaptions([...frames, ...arrows], [prose, ...labels, under, figureCaption], []);
    expect(others).toEqual([]);
    expect(diagram.x).toBeCloseTo(0.12);
    expect(diagram.y).toBeCloseTo(0.2);
    expect(diagram.x + diagram.width).toBeCloseTo(0.5);
    // The label under the arrows belongs to the diagram too.
    expect(diagram.y + diagram.height).toBeCloseTo(0.245);
  });

  test.each<[string, ContentBlock, Array<{ x: number; y: number; width: number; height: number }>, Array<{ x: number; y: number; width: number; height: number }>]>([
    ['a caption with a figure already over it', figureCaption, [...frames, ...arrows], [{ x: 0.12, y: 0.1, width: 0.38, height: 0.15 }]],
    ['a table caption, set above its table', block('Table 1. Doses', figureCaption.rect, 'caption'), [...frames, ...arrows], []],
    ['a caption under a single painted rule', figureCaption, [arrows[0]], []],
  ])('no diagram for %s', (_, caption, boxes, regions) => {
    expect(diagramsAboveCaptions(boxes, [prose, ...labels, caption], regions)).toEqual([]);
  });
});
