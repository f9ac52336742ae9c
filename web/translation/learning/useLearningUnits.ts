import { useCallback, useEffect, useRef, useState } from 'react';
import { currentReaderStore, holdReaderStore, type ContentBlock, type LearningUnit } from '../../store';
import {
  markUnitsInProgress,
  mergeStoredUnits,
  splitIntoLearningUnits,
  unitsWindowLimit,
  withStoredStatus,
} from './learningUnits';

/** The part of a chapter target the units need: its key and its pages. */
export interface UnitsTarget {
  key: string;
  pageStart: number;
  pageEnd: number;
}

export type ParagraphLoader = (pageIndex: number) => Promise<ContentBlock[]>;

export interface LearningUnitsState {
  units: LearningUnit[];
  markPagesExpanded(pages: Iterable<number>): void;
}

/** The paragraphs of a window's pages; a page that fails to load is skipped. */
export async function loadWindowParagraphs(target: UnitsTarget, load: ParagraphLoader): Promise<ContentBlock[]> {
  const blocks: ContentBlock[] = [];
  for (let page = target.pageStart; page <= target.pageEnd; page += 1) {
    try {
      blocks.push(...(await load(page)));
    } catch {
      // A failing page simply has no units.
    }
  }
  return blocks;
}

/** The learning units of the current chapter window, with their stored statuses. */
export function useLearningUnits(
  documentId: string | undefined,
  target: UnitsTarget | undefined,
  loadParagraphs: ParagraphLoader | undefined,
): LearningUnitsState {
  const [units, setUnits] = useState<LearningUnit[]>([]);
  const unitsRef = useRef<LearningUnit[]>([]);
  const blockPages = useRef(new Map<string, number>());
  // Saves of the units record run one after another, each reading what the previous one wrote.
  const saving = useRef<Promise<void>>(Promise.resolve());
  const key = target?.key;
  const pageStart = target?.pageStart;
  const pageEnd = target?.pageEnd;

  useEffect(() => {
    unitsRef.current = [];
    blockPages.current = new Map();
    setUnits([]);
    if (!documentId || key === undefined || pageStart === undefined || pageEnd === undefined || !loadParagraphs) {
      return undefined;
    }
    if (pageEnd - pageStart + 1 > unitsWindowLimit) return undefined;
    let cancelled = false;
    void (async () => {
      const blocks = await loadWindowParagraphs({ key, pageStart, pageEnd }, loadParagraphs);
      if (cancelled || blocks.length === 0) return;
      const store = await currentReaderStore();
      const stored = await store?.getUnits(documentId).catch(() => undefined);
      if (cancelled) return;
      const next = withStoredStatus(splitIntoLearningUnits(documentId, blocks), stored?.units ?? []);
      blockPages.current = new Map(blocks.map((block) => [block.blockId, block.pageIndex]));
      unitsRef.current = next;
      setUnits(next);
    })();
    return () => {
      cancelled = true;
    };
  }, [documentId, key, pageStart, pageEnd, loadParagraphs]);

  const markPagesExpanded = useCallback(
    (pages: Iterable<number>) => {
      const { units: next, changed } = markUnitsInProgress(unitsRef.current, blockPages.current, pages);
      if (!changed || !documentId) return;
      unitsRef.current = next;
      setUnits(next);
      // The save goes to the store of the account the pages were marked under, which stays open for
      // it should the account change before its turn comes.
      const marked = currentReaderStore();
      const save = saving.current.then(async () => {
        try {
          const store = await marked;
          if (!store) return;
          const stored = await store.getUnits(documentId);
          await store.putUnits({
            documentId,
            units: mergeStoredUnits(stored?.units ?? [], next),
            updatedAt: new Date().toISOString(),
          });
        } catch {
          // A failed save leaves the stored statuses as they were.
        }
      });
      saving.current = save;
      holdReaderStore(save);
    },
    [documentId],
  );

  return { units, markPagesExpanded };
}
