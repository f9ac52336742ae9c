// What the overview sheet shows for a profile: the status line, the one action on offer, whether
// the book is done, and how a failed generation is told.
import type { BookProfile, OverviewChapter } from '../../store';
import { chapterDisplayTitle } from '../labels/chapterLabels';
import { sectionIdOfSegment } from './overviewSegments';
import { BookOverviewError } from './overviewErrors';

export type OverviewAction = 'stop' | 'continue' | 'generate' | undefined;

export interface OverviewSheetView {
  processed: number;
  status: string;
  action: OverviewAction;
  complete: boolean;
  /** Shown before anything was processed: the note on cost and storage. */
  showCostNote: boolean;
  unreadablePages: number[];
}

export const overviewCostNote =
  '將使用線上 AI 和翻譯額度。長篇書籍會分批處理，同一頁不重複扣除額度；完成的概覽會儲存在此裝置。';
export const overviewCancelledNotice = '已停止。完成的分段已保留，可稍後繼續。';
export const overviewFallbackFailure = '概覽尚未完成，請再試一次。';

export function overviewSheetView(profile: BookProfile | undefined, pageCount: number, generating: boolean): OverviewSheetView {
  const processed = profile?.coverage?.processedPages.length ?? 0;
  const complete = pageCount > 0 && processed >= pageCount;
  const status = `${processed > 0 ? `已整理 ${processed} / ${pageCount} 頁` : `${pageCount} 頁 · 點選後開始產生`}${generating ? ' · 整理中…' : ''}`;
  const action: OverviewAction = generating ? 'stop' : complete ? undefined : processed > 0 ? 'continue' : 'generate';
  return {
    processed,
    status,
    action,
    complete,
    showCostNote: processed === 0 && !generating,
    unreadablePages: profile?.coverage?.unreadablePages ?? [],
  };
}

export function overviewCompleteText(unreadableCount: number): string {
  return `全書概覽已整理完成${unreadableCount > 0 ? '；沒有可讀文字的頁面，請查看 PDF 原頁' : ''}。`;
}

export interface OverviewFailureNotice {
  kind: 'status' | 'alert';
  text: string;
  /** The failure is that nobody is signed in: sign-in is offered beside the text. */
  signIn: boolean;
}

const han = /\p{Script=Han}/u;

/**
 * A cancelled generation is a status; any other failure an alert with its message when it is one
 * written for the reader (the overview's and the service's own), else the general one, offering
 * sign-in when its code says nobody is signed in.
 */
export function overviewFailureNotice(error: unknown): OverviewFailureNotice {
  if ((error as { name?: unknown } | null)?.name === 'AbortError') return { kind: 'status', text: overviewCancelledNotice, signIn: false };
  const message = error instanceof Error ? error.message.trim() : '';
  const signIn = error instanceof BookOverviewError && error.code === 'overview-sign-in';
  return { kind: 'alert', text: han.test(message) ? message : overviewFallbackFailure, signIn };
}

/**
 * A summarised chapter's heading as the rail shows that chapter: its section's translated title
 * when one is known, else the title it was summarised under.
 */
export function overviewChapterTitle(chapter: Pick<OverviewChapter, 'sectionId' | 'title'>, outlineTitles: Readonly<Record<string, string>> | undefined): string {
  const sectionId = sectionIdOfSegment(chapter.sectionId);
  const translated = sectionId === undefined ? undefined : outlineTitles?.[sectionId]?.trim();
  return translated ? chapterDisplayTitle(translated) : chapter.title;
}
