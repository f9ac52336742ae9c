// The translation of one page as the reflowed page takes it from the chapter run.
import type { LearningResponse } from '../../store';
import type { ChapterPageState } from '../../translation';

export type TranslationStatus = 'idle' | 'loading' | 'ready' | 'error';

export interface PageTranslationState {
  page: ChapterPageState | undefined;
  status: TranslationStatus;
  translation: { pageIndex: number; response: LearningResponse } | undefined;
}

function statusOf(page: ChapterPageState | undefined): TranslationStatus {
  switch (page?.status) {
    case 'ready':
      return 'ready';
    case 'unavailable':
      return 'error';
    case 'queued':
    case 'running':
      return 'loading';
    default:
      return 'idle';
  }
}

/** The first state of the page; a page still running already carries its streamed sections. */
export function pageTranslationState(pages: readonly ChapterPageState[], pageIndex: number): PageTranslationState {
  const page = pages.find((candidate) => candidate.pageIndex === pageIndex);
  const response = page?.response;
  return {
    page,
    status: statusOf(page),
    translation: response && response.sections.length > 0 ? { pageIndex, response } : undefined,
  };
}
