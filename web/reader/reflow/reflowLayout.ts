// The reflowed page as a sequence: figures at the place where they stood, blocks not hidden, and
// how each piece of text is shaped.
import type { ContentBlock } from '../../store';
import type { PageFigure } from '../../pdf';
import { isApparatusTitle, normalizeTitle } from './apparatusTitles';
import { bulletList, type BulletList } from './bulletList';
import type { TranslationMaps } from './mapTranslationToBlocks';

export type ReflowItem = { type: 'figure'; figure: PageFigure } | { type: 'block'; block: ContentBlock };

/** Figures before the block they precede (also a hidden one), shown blocks, then figures placed after the last. */
export function reflowLayout(
  blocks: readonly ContentBlock[],
  figures: readonly PageFigure[],
  maps: Pick<TranslationMaps, 'absorbedBlockIds'>,
): ReflowItem[] {
  const hidden = new Set(maps.absorbedBlockIds);
  for (const figure of figures) {
    if (figure.captionBlockId) hidden.add(figure.captionBlockId);
    for (const id of figure.containedBlockIds) hidden.add(id);
  }
  const known = new Set(blocks.map((block) => block.blockId));
  const items: ReflowItem[] = [];
  for (const block of blocks) {
    for (const figure of figures) if (figure.beforeBlockId === block.blockId) items.push({ type: 'figure', figure });
    if (!hidden.has(block.blockId)) items.push({ type: 'block', block });
  }
  for (const figure of figures) {
    if (figure.beforeBlockId === null || !known.has(figure.beforeBlockId)) items.push({ type: 'figure', figure });
  }
  return items;
}

export type PieceShape =
  | { kind: 'heading' }
  | { kind: 'list'; list: BulletList }
  | { kind: 'paragraph' }
  | { kind: 'preformatted' };

/** Whether a text with the block's own text is shown as a heading, a list, a paragraph or a listing (its lines kept). */
export function pieceShape(block: Pick<ContentBlock, 'kind' | 'text'>, shown: string): PieceShape {
  if (block.kind === 'heading') return { kind: 'heading' };
  if (block.kind === 'table' && shown === block.text) return { kind: 'preformatted' };
  if (block.kind === 'paragraph') {
    if (isApparatusTitle(shown)) return { kind: 'heading' };
    if (isApparatusTitle(block.text) && normalizeTitle(shown) === normalizeTitle(block.text)) return { kind: 'heading' };
  }
  const list = bulletList(shown, block.text);
  return list ? { kind: 'list', list } : { kind: 'paragraph' };
}

const SENTENCE_INSIDE = /[。！？；](?=.)|[.!?;]\s/su;
const LONG_HEADING = 60;

/** A translated heading gets a source toggle only when it reads like a sentence rather than a title. */
export function headingShowsSource(shown: string): boolean {
  const trimmed = shown.trim();
  return trimmed.length > LONG_HEADING || SENTENCE_INSIDE.test(trimmed);
}
