// Where each translated passage of a page stands among the page's blocks, and which blocks it hides.
import type { ContentBlock, LearningResponse } from '../../store';
import { isRedundantHeading } from './isRedundantHeading';

/** One translated body as a block shows it: the section heading as its lead-in, and its source. */
export interface BlockPassage {
  body: string;
  term?: string;
  source?: string;
}

export interface TranslationMaps {
  /** Block id to the bodies that replace its text, in section order (two sections may end at one block). */
  textByBlockId: Map<string, BlockPassage[]>;
  /** Blocks hidden because a body elsewhere stands for them or a section heading replaces them. */
  absorbedBlockIds: Set<string>;
  /** Bodies none of whose evidence is on the page; they are shown after the page's blocks. */
  unplaced: BlockPassage[];
}

const TITLE_END = /[.。!?！？;；]$/u;
const MAX_TITLE_LENGTH = 60;

function isShortTitle(text: string): boolean {
  const trimmed = text.trim();
  return trimmed.length >= 1 && trimmed.length <= MAX_TITLE_LENGTH && !TITLE_END.test(trimmed);
}

export function mapTranslationToBlocks(
  translation: Pick<LearningResponse, 'sections'> | null | undefined,
  blocks: readonly ContentBlock[],
): TranslationMaps {
  const textByBlockId = new Map<string, BlockPassage[]>();
  const absorbedBlockIds = new Set<string>();
  const unplaced: BlockPassage[] = [];
  const position = new Map(blocks.map((block, index) => [block.blockId, index]));

  for (const section of translation?.sections ?? []) {
    const evidence = section.evidence.filter((entry) => position.has(entry.blockId));
    const source = section.evidence
      .map((entry) => entry.excerpt)
      .filter((excerpt) => excerpt.trim() !== '')
      .join('\n');
    const passage: BlockPassage = { body: section.body, ...(source !== '' ? { source } : {}) };
    const heading = section.heading.trim();
    if (evidence.length === 0) {
      if (section.evidence.length > 0) unplaced.push(heading !== '' && !isRedundantHeading(heading, section.body, undefined) ? { ...passage, term: heading } : passage);
      continue;
    }
    const last = evidence[evidence.length - 1].blockId;
    const firstIndex = position.get(evidence[0].blockId)!;
    const previous = firstIndex > 0 ? blocks[firstIndex - 1] : undefined;
    const previousHeading =
      previous?.kind === 'heading' ? (textByBlockId.get(previous.blockId)?.at(-1)?.body ?? previous.text) : undefined;
    if (!isRedundantHeading(heading, section.body, previousHeading)) {
      passage.term = heading;
      if (previous && !textByBlockId.has(previous.blockId) && isShortTitle(previous.text)) absorbedBlockIds.add(previous.blockId);
    }
    textByBlockId.set(last, [...(textByBlockId.get(last) ?? []), passage]);
    for (const entry of evidence) if (entry.blockId !== last) absorbedBlockIds.add(entry.blockId);
  }
  for (const blockId of textByBlockId.keys()) absorbedBlockIds.delete(blockId);
  return { textByBlockId, absorbedBlockIds, unplaced };
}
