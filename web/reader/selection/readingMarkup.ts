// The markup every reading view writes on its reading text, and the records read back from it.
import { z } from 'zod';
import { onFirstUse } from '../../store';

export const READING_TEXT = 'data-reading-text';
export const READING_KIND = 'data-reading-kind';
export const READING_SOURCES = 'data-reading-sources';
export const SELECTION_ROOT = 'data-reader-selection-root';

export type ReadingKind = 'original' | 'translation';

/** A source passage that a piece of reading text rests on. */
export interface ReadingSource {
  pageIndex: number;
  blockId?: string;
  excerpt: string;
}

export interface ReadingSelection {
  text: string;
  kind: ReadingKind | 'mixed';
  sources: ReadingSource[];
}

const readingSourcesSchema = onFirstUse(() =>
  z
    .array(
      z.object({
        pageIndex: z.number().int().min(0),
        excerpt: z.string().refine((excerpt) => excerpt.trim() !== ''),
        blockId: z.unknown().optional(),
      }),
    )
    .min(1),
);

/** The attributes of one piece of reading text; the sources keep the key order pageIndex, blockId, excerpt. */
export function readingTextAttributes(kind: ReadingKind, sources: readonly ReadingSource[]) {
  return {
    [READING_TEXT]: '',
    [READING_KIND]: kind,
    [READING_SOURCES]: JSON.stringify(
      sources.map(({ pageIndex, blockId, excerpt }) => (blockId === undefined ? { pageIndex, excerpt } : { pageIndex, blockId, excerpt })),
    ),
  };
}

/**
 * The sources of `data-reading-sources` (an absent attribute reads as an empty list), or nothing
 * when the value is not a non-empty array of valid entries.
 */
export function parseReadingSources(value: string | null): ReadingSource[] | undefined {
  let parsed: unknown;
  try {
    parsed = JSON.parse(value ?? '[]');
  } catch {
    return undefined;
  }
  const result = readingSourcesSchema.safeParse(parsed);
  if (!result.success) return undefined;
  return result.data.map(({ pageIndex, excerpt, blockId }) =>
    typeof blockId === 'string' ? { pageIndex, excerpt, blockId } : { pageIndex, excerpt },
  );
}

/** Whether the node is, or lies inside, an element with role="dialog". */
export function insideDialog(node: Node | null): boolean {
  const element = node instanceof Element ? node : (node?.parentElement ?? null);
  return element?.closest('[role="dialog"]') != null;
}
