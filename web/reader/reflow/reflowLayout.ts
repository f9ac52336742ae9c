// The reflowed page as a sequence: figures at the place where they stood, blocks not hidden, and
// how each piece of text is shaped.
import type { ContentBlock } from '../../store';
import type { PageFigure } from '../../pdf';
import { isApparatusTitle, normalizeTitle } from './apparatusTitles';
import { bulletList, type BulletList } from './bulletList';
import type { TranslationMaps } from './mapTranslationToBlocks';

export type ReflowItem = { type: 'figure'; figure: PageFigure } | { type: 'block'; block: ContentBlock };

/** Whether a block reads as a heading on the page (a heading block, or an apparatus title standing alone). */
function isHeadingLike(block: ContentBlock): boolean {
  return block.kind === 'heading' || (block.kind === 'paragraph' && isApparatusTitle(block.text));
}

/**
 * Headings whose content on the page is all hidden (taken into a figure, or shown elsewhere): the
 * blocks between such a heading and the next heading, or the page's end, are there but none of
 * them, and no figure, is shown. A figure set just before the next heading (a chapter's opening
 * picture whose caption is hidden) or after the page's last block belongs to the heading above it.
 * A heading straight over another heading (a chapter label over its title) or at the page's foot
 * (its content on the next page) has no hidden content and stays.
 */
function headingsOverNothing(
  blocks: readonly ContentBlock[],
  hidden: ReadonlySet<string>,
  figureBefore: ReadonlySet<string>,
  figureAtEnd: boolean,
): Set<string> {
  const empty = new Set<string>();
  for (let index = 0; index < blocks.length; index += 1) {
    const heading = blocks[index];
    if (hidden.has(heading.blockId) || !isHeadingLike(heading)) continue;
    let next = index + 1;
    let shown = false;
    for (; next < blocks.length && !isHeadingLike(blocks[next]); next += 1) {
      if (!hidden.has(blocks[next].blockId) || figureBefore.has(blocks[next].blockId)) {
        shown = true;
        break;
      }
    }
    const under = next - index - 1;
    const figureEnds = next < blocks.length ? figureBefore.has(blocks[next].blockId) : figureAtEnd;
    if (under > 0 && !shown && !figureEnds) empty.add(heading.blockId);
  }
  return empty;
}

/**
 * Figures before the block they precede (also a hidden one), shown blocks, then figures placed
 * after the last. A heading is shown only with content under it.
 */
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
  const figureBefore = new Set(figures.flatMap((figure) => (figure.beforeBlockId === null ? [] : [figure.beforeBlockId])));
  const figureAtEnd = figures.some((figure) => figure.beforeBlockId === null || !known.has(figure.beforeBlockId));
  for (const id of headingsOverNothing(blocks, hidden, figureBefore, figureAtEnd)) hidden.add(id);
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
