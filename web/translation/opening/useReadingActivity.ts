// Tells the opening preparation whether the reader's own chapter run is at work, so that its
// background pages never compete with the pages the reader is waiting for.
import { useEffect } from 'react';
import type { ChapterPageState } from '../chapterRun/chapterTranslationRun';
import type { OpeningPreparation } from './openingPreparation';

/** Whether any page of the chapter run is queued or running. */
export function isChapterRunBusy(pages: readonly Pick<ChapterPageState, 'status'>[]): boolean {
  return pages.some((page) => page.status === 'queued' || page.status === 'running');
}

export function useReadingActivity(
  preparation: Pick<OpeningPreparation, 'setReadingActive'> | undefined,
  pages: readonly Pick<ChapterPageState, 'status'>[],
): void {
  const busy = isChapterRunBusy(pages);
  useEffect(() => {
    preparation?.setReadingActive(busy);
  }, [preparation, busy]);
}
