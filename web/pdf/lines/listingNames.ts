// The names documented code sets in the margin over an item's code when no prose describes the
// item: a line of code of its own, one word, standing left of the column the page's listings
// stand in, with space above it. Such a name opens its item, so the listing before it (run on
// from higher up the page or from the page before) ends there.
import type { ContentBlock } from '../../store';

/** The longest name read as an item's name. */
const MAX_NAME_LENGTH = 48;
const BARE_NUMBER = /^\d+$/u;
/** Names one under another at most this far apart, in their line heights, name one item. */
const STACK_GAP = 0.6;
/** Space above a name more than a listing's lines leave between them, in the name's line heights. */
const MIN_SPACE_ABOVE = 0.5;
/** How far below a name its item's code may start, in the name's line heights. */
const MAX_ITEM_DROP = 4;
/** How far into the listings' column a name may reach, as a share of the page's width. */
const MARGIN_TOLERANCE = 0.002;

function isNameLike(block: ContentBlock): boolean {
  const text = block.text.trim();
  return block.kind === 'table' && text !== '' && text.length <= MAX_NAME_LENGTH && !/\s/u.test(text) && !BARE_NUMBER.test(text);
}

function rightEdge(block: ContentBlock): number {
  return block.rect.x + block.rect.width;
}

function bottom(block: ContentBlock): number {
  return block.rect.y + block.rect.height;
}

/** A stack of names over the first line of their item's code, by the index of its first and last names. */
interface Stack {
  start: number;
  end: number;
  right: number;
}

/**
 * The stacks of one-word listing lines, each under the one before, that stand over or beside a
 * line of code starting right of them all.
 */
function stacksOverCode(blocks: readonly ContentBlock[]): Stack[] {
  const stacks: Stack[] = [];
  let start = 0;
  while (start < blocks.length) {
    const first = blocks[start];
    if (!isNameLike(first)) {
      start += 1;
      continue;
    }
    let end = start;
    let right = rightEdge(first);
    for (let next = start + 1; next < blocks.length; next += 1) {
      const [above, below] = [blocks[next - 1], blocks[next]];
      const stacked =
        isNameLike(below) &&
        below.pageIndex === first.pageIndex &&
        below.rect.x < right &&
        below.rect.y >= above.rect.y &&
        below.rect.y - bottom(above) <= STACK_GAP * above.rect.height;
      if (!stacked) break;
      right = Math.max(right, rightEdge(below));
      end = next;
    }
    const lowest = blocks[end];
    const item = blocks[end + 1];
    const overCode =
      item !== undefined &&
      item.kind === 'table' &&
      item.pageIndex === first.pageIndex &&
      item.rect.x >= right &&
      bottom(item) >= lowest.rect.y &&
      item.rect.y <= bottom(lowest) + MAX_ITEM_DROP * lowest.rect.height;
    if (overCode) stacks.push({ start, end, right });
    start = end + 1;
  }
  return stacks;
}

/**
 * The ids of the listing lines (in reading order, page by page) that open an item by its name in
 * the margin: the first of a stack of names over or beside the item's first line of code, left of
 * every other listing line of the page, with more space above it than between a listing's lines.
 */
export function itemNameLines(blocks: readonly ContentBlock[]): Set<string> {
  const names = new Set<string>();
  const stacks = stacksOverCode(blocks);
  if (stacks.length === 0) return names;
  const inStacks = new Set<number>();
  for (const { start, end } of stacks) for (let index = start; index <= end; index += 1) inStacks.add(index);
  // Where the page's listings stand: the leftmost of their lines, names left out.
  const margins = new Map<number, number>();
  blocks.forEach((block, index) => {
    if (block.kind !== 'table' || inStacks.has(index) || block.text.trim() === '') return;
    margins.set(block.pageIndex, Math.min(margins.get(block.pageIndex) ?? Infinity, block.rect.x));
  });
  for (const { start, right } of stacks) {
    const first = blocks[start];
    if (right > (margins.get(first.pageIndex) ?? Infinity) + MARGIN_TOLERANCE) continue;
    const above = blocks[start - 1];
    const apart =
      above === undefined ||
      above.pageIndex !== first.pageIndex ||
      above.kind !== 'table' ||
      first.rect.y - bottom(above) > MIN_SPACE_ABOVE * first.rect.height;
    if (apart) names.add(first.blockId);
  }
  return names;
}
