import { deriveLearningUnitId, learningUnitSchema, type ContentBlock, type LearningUnit } from '../../store';

/**
 * Cutting a chapter window's paragraphs into study units: a heading opens a unit, a unit closes
 * at 8 paragraphs, and small units join the one before them.
 */

export const minUnitParagraphs = 3;
export const targetUnitParagraphs = 5;
export const maxUnitParagraphs = 8;
export const unitsWindowLimit = 60;

interface DraftUnit {
  blocks: ContentBlock[];
  paragraphs: number;
}

export function splitIntoLearningUnits(documentId: string, blocks: readonly ContentBlock[]): LearningUnit[] {
  if (blocks.some((block) => block.documentId !== documentId)) {
    throw new RangeError('block belongs to another document');
  }
  const ordered = [...blocks].sort((a, b) => a.pageIndex - b.pageIndex || a.readingOrder - b.readingOrder);
  const drafts: DraftUnit[] = [];
  let current: DraftUnit = { blocks: [], paragraphs: 0 };
  const close = () => {
    if (current.blocks.length > 0) drafts.push(current);
    current = { blocks: [], paragraphs: 0 };
  };
  for (const block of ordered) {
    if (block.kind === 'heading') {
      close();
      current.blocks.push(block);
      continue;
    }
    current.blocks.push(block);
    if (block.kind === 'paragraph') current.paragraphs += 1;
    if (current.paragraphs >= maxUnitParagraphs) close();
  }
  close();
  const kept: DraftUnit[] = [];
  for (const draft of drafts) {
    const previous = kept[kept.length - 1];
    if (draft.paragraphs < minUnitParagraphs && previous && previous.paragraphs + draft.paragraphs <= maxUnitParagraphs) {
      previous.blocks.push(...draft.blocks);
      previous.paragraphs += draft.paragraphs;
    } else {
      kept.push({ blocks: [...draft.blocks], paragraphs: draft.paragraphs });
    }
  }
  return kept.map((unit, ordinal) => {
    const blockIds = unit.blocks.map((block) => block.blockId);
    return learningUnitSchema.parse({
      learningUnitId: deriveLearningUnitId(documentId, blockIds),
      documentId,
      ordinal,
      blockIds,
      status: 'not-started',
    });
  });
}

/** Units with the status stored for their id, else "not-started". */
export function withStoredStatus(units: readonly LearningUnit[], stored: readonly LearningUnit[]): LearningUnit[] {
  const statuses = new Map(stored.map((unit) => [unit.learningUnitId, unit.status]));
  return units.map((unit) => ({ ...unit, status: statuses.get(unit.learningUnitId) ?? 'not-started' }));
}

/**
 * Marks every not-started unit with a block on one of `pages` as in progress. Returns the units,
 * and whether any changed.
 */
export function markUnitsInProgress(
  units: readonly LearningUnit[],
  blockPages: ReadonlyMap<string, number>,
  pages: Iterable<number>,
): { units: LearningUnit[]; changed: boolean } {
  const expanded = new Set(pages);
  let changed = false;
  const next = units.map((unit) => {
    if (unit.status !== 'not-started') return unit;
    const touched = unit.blockIds.some((blockId) => {
      const page = blockPages.get(blockId);
      return page !== undefined && expanded.has(page);
    });
    if (!touched) return unit;
    changed = true;
    return { ...unit, status: 'in-progress' as const };
  });
  return { units: next, changed };
}

/** The book's stored units that are not in the current list, followed by the current list. */
export function mergeStoredUnits(stored: readonly LearningUnit[], current: readonly LearningUnit[]): LearningUnit[] {
  const currentIds = new Set(current.map((unit) => unit.learningUnitId));
  return [...stored.filter((unit) => !currentIds.has(unit.learningUnitId)), ...current];
}
