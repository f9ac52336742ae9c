// A page's paragraphs as a reader of that page expects them where a paragraph runs over a page
// break: the one that runs on to the next page reads whole (its broken word joined), and the one
// that carries on a paragraph begun on the page before is marked as such.
import type { ContentBlock } from '../../store';
import { groupBlocksIntoParagraphs } from './paragraphs';

export interface PageBreakParagraphs {
  /** The page's paragraphs, with the ids they have when the page is read alone. */
  blocks: ContentBlock[];
  /** The paragraph at the page's top that carries on the previous page's last paragraph. */
  continuedBlockId?: string;
}

/** Characters compared at the start of two readings of a paragraph (shorter texts match only whole). */
const comparedPrefix = 48;

function normalised(text: string): string {
  return text.replace(/\s+/gu, ' ').trim();
}

function startsAlike(whole: string, part: string): boolean {
  if (whole === part) return true;
  return part.length >= comparedPrefix && whole.length >= comparedPrefix && whole.slice(0, comparedPrefix) === part.slice(0, comparedPrefix);
}

/**
 * The page's paragraphs from its own line blocks and those of the pages either side (either may
 * be empty). A paragraph takes the text it has when read with the next page, where that reading
 * runs it on; the first paragraph is marked continued where the reading with the
 * previous page begins no paragraph with it.
 */
export function pageBreakParagraphs(
  previousLines: readonly ContentBlock[],
  lines: readonly ContentBlock[],
  nextLines: readonly ContentBlock[],
  pageIndex: number,
): PageBreakParagraphs {
  const alone = groupBlocksIntoParagraphs(lines);
  if (alone.length === 0) return { blocks: alone };
  let blocks = alone;
  if (nextLines.length > 0) {
    // The paragraph that runs on is the page's last body paragraph, which its notes may follow.
    const read = groupBlocksIntoParagraphs([...lines, ...nextLines], pageIndex);
    let cursor = 0;
    blocks = alone.map((block) => {
      const own = normalised(block.text);
      for (let index = cursor; index < read.length; index += 1) {
        if (!startsAlike(normalised(read[index].text), own)) continue;
        cursor = index + 1;
        return read[index].text.length > block.text.length ? { ...block, text: read[index].text } : block;
      }
      return block;
    });
  }
  if (previousLines.length === 0) return { blocks };
  const first = normalised(alone[0].text);
  const begun = groupBlocksIntoParagraphs([...previousLines, ...lines], pageIndex);
  const opensParagraph = begun.some((paragraph) => startsAlike(normalised(paragraph.text), first));
  return opensParagraph ? { blocks } : { blocks, continuedBlockId: alone[0].blockId };
}
