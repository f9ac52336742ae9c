import { deriveBlockId, deriveDocumentId, type ContentBlock } from '../../store';

/** Line blocks made directly, for the analysis steps that work on blocks rather than pages. */

export const FIXTURE_DOCUMENT_ID = deriveDocumentId('fixture document');

export const LINE_HEIGHT = 0.012;
const LINE_PITCH = 0.0143;
const MARGIN_LEFT = 0.1;
const TEXT_WIDTH = 0.8;

export interface LineOptions {
  pageIndex?: number;
  readingOrder?: number;
  kind?: ContentBlock['kind'];
  x?: number;
  y?: number;
  width?: number;
  height?: number;
  confidence?: number;
}

export function lineBlock(text: string, options: LineOptions = {}): ContentBlock {
  const pageIndex = options.pageIndex ?? 0;
  const readingOrder = options.readingOrder ?? 0;
  return {
    blockId: deriveBlockId(FIXTURE_DOCUMENT_ID, pageIndex, readingOrder, text),
    documentId: FIXTURE_DOCUMENT_ID,
    pageIndex,
    kind: options.kind ?? 'paragraph',
    source: 'pdf-text-layer',
    text,
    rect: {
      x: options.x ?? MARGIN_LEFT,
      y: options.y ?? 0.1,
      width: options.width ?? TEXT_WIDTH,
      height: options.height ?? LINE_HEIGHT,
    },
    readingOrder,
    confidence: options.confidence ?? 1,
  };
}

export type LineSpec = string | ({ text: string } & LineOptions);

/**
 * A page of body lines set one under the other from `top`, numbered in reading order from
 * `firstOrder`. A spec may override any option of its line; `gapBefore` adds extra space.
 */
export function pageLines(
  pageIndex: number,
  specs: ReadonlyArray<LineSpec & { gapBefore?: number }>,
  { top = 0.1, firstOrder = 0 }: { top?: number; firstOrder?: number } = {},
): ContentBlock[] {
  let y = top;
  return specs.map((spec, index) => {
    const options = typeof spec === 'string' ? { text: spec } : spec;
    y += (options as { gapBefore?: number }).gapBefore ?? 0;
    const block = lineBlock(options.text, { y, ...options, pageIndex, readingOrder: firstOrder + index });
    y = block.rect.y + LINE_PITCH;
    return block;
  });
}

/** Plain triage input: blocks with ids and texts. */
export function textBlocks(texts: readonly string[]): Array<{ blockId: string; text: string }> {
  return texts.map((text, index) => ({ blockId: `b${index}`, text }));
}
