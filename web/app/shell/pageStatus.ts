// The page workspace's one status line and the position record the shell derives on each render.
import { describeTranslationFailure } from '../../reader';
import type { ReadingView } from '../../store';
import { isPageWithoutText, type ChapterPageState } from '../../translation';
import type { PositionRecord } from './readingPositionWriter';
import { readyDocument, type ShellState } from './shellState';

export type StatusButton = 'clear-mark' | 'sign-in' | 'start' | 'retry' | 'relogin';

export interface StatusLine {
  text: string;
  /** What the reader can do about a failure, under its title. */
  detail?: string;
  button?: { action: StatusButton; label: string };
}

export interface StatusInputs {
  view: ReadingView;
  sourceStatus: string | undefined;
  sourceReading: boolean;
  needsSignIn: boolean;
  /** The reader has not started Chinese reading of this book yet (or paused it), though they could. */
  notStarted: boolean;
  /** The current page's failure, when its translation failed. */
  failure: { title: string; detail?: string; action: 'login' | 'quota' | 'retry' | 'source' } | undefined;
  pageLoading: boolean;
  translationShown: boolean;
}

/** The first line that applies, or none. */
export function pageStatusLine(inputs: StatusInputs): StatusLine | undefined {
  if (inputs.view === 'page') {
    return inputs.sourceStatus ? { text: inputs.sourceStatus, button: { action: 'clear-mark', label: '收起標示' } } : undefined;
  }
  if (!inputs.sourceReading && inputs.needsSignIn) {
    return { text: '登入後即可開始翻譯，書籍與閱讀進度都會保留。', button: { action: 'sign-in', label: '登入並開始翻譯' } };
  }
  if (inputs.sourceReading || inputs.failure) {
    const text = inputs.sourceReading ? '原文閱讀中' : (inputs.failure?.title ?? '這一頁翻譯未完成');
    const detail = inputs.sourceReading ? undefined : inputs.failure?.detail;
    if (!inputs.sourceReading && inputs.failure?.action === 'quota') return { text, detail };
    const button = !inputs.sourceReading && inputs.failure?.action === 'login' ? { action: 'relogin' as const, label: '重新登入' } : { action: 'retry' as const, label: '重試中文' };
    return { text, detail, button };
  }
  if (inputs.notStarted && !inputs.translationShown) return { text: '以中文閱讀這一章，需要時再對照原文。', button: { action: 'start', label: '開始讀這一章' } };
  if (inputs.pageLoading && !inputs.translationShown) return { text: '正在翻譯，完成的段落會立即顯示。' };
  return undefined;
}

/**
 * Whether the reading view on screen already says that the month's pages are used up, so that the
 * shell's own allowance message would only repeat it: in page mode the page's status line, in
 * chapter reading the column's failure (the failed page the reader is on, else the first failed one).
 */
export function viewTellsAllowance(inputs: {
  pageMode: boolean;
  status: StatusLine | undefined;
  failure: StatusInputs['failure'];
  pages: readonly ChapterPageState[];
  pageIndex: number;
}): boolean {
  if (inputs.pageMode) return inputs.failure?.action === 'quota' && inputs.status?.text === inputs.failure.title;
  const failed = inputs.pages.filter((page) => page.status === 'unavailable' && !isPageWithoutText(page));
  const shown = failed.find((page) => page.pageIndex === inputs.pageIndex) ?? failed[0];
  return shown !== undefined && describeTranslationFailure(shown).action === 'quota';
}

/** The reading position of the open book as this render shows it. */
export function positionRecordOf(state: ShellState): PositionRecord | undefined {
  const open = readyDocument(state);
  if (!open) return undefined;
  const visible = state.visiblePosition;
  const counts = !state.pageMode && visible !== undefined && visible.documentId === open.documentId && visible.navigationPage === state.pageIndex;
  return {
    documentId: open.documentId,
    contentHash: open.documentHash,
    title: open.title,
    pageCount: open.handle.document.numPages,
    lastPageIndex: counts ? visible.pageIndex : state.pageIndex,
    lastReadingView: state.view,
    lastReadingMode: state.pageMode ? 'page' : 'chapter',
    lastPageOffset: state.pageMode ? 0 : counts ? visible.offset : state.resumeOffset,
  };
}
