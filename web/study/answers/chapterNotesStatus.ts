// What the chapter notes panel says about the chapter run: its toggle, its progress and its gaps.
import type { ChapterPageState } from '../../translation';

type PageStatus = Pick<ChapterPageState, 'pageIndex' | 'status'>;

const isOutstanding = (page: PageStatus) => page.status !== 'ready' && page.status !== 'unavailable';

export function chapterNotesToggleLabel(enabled: boolean, pages: readonly PageStatus[]): string {
  if (!enabled) return '開始閱讀';
  if (pages.some(isOutstanding)) return '整理中';
  if (pages.some((page) => page.status === 'unavailable')) return '部分尚未完成';
  return '內容就緒';
}

export interface ChapterNotesProgress {
  /** "可閱讀 done / total 頁", with the count of pages without a translation when there are some. */
  progress: string | undefined;
  /** The pages without a translation, or nothing. */
  missing: string | undefined;
  /** While pages are being prepared and none is ready yet. */
  waiting: boolean;
}

export function chapterNotesProgress(
  enabled: boolean,
  pages: readonly PageStatus[],
  done: number,
  total: number,
): ChapterNotesProgress {
  const unavailable = pages.filter((page) => page.status === 'unavailable').map((page) => page.pageIndex + 1);
  const gap = unavailable.length > 0 ? `　（${unavailable.length} 頁尚無中文）` : '';
  return {
    progress: enabled && pages.length > 0 ? `可閱讀 ${done} / ${total} 頁${gap}` : undefined,
    missing: unavailable.length > 0 ? `第 ${unavailable.join('、')} 頁譯文尚未取得，請直接閱讀原文。` : undefined,
    waiting: enabled && done === 0 && pages.some(isOutstanding),
  };
}
