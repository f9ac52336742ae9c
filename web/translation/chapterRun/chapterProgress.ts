// The progress texts of a chapter window for the views.

export interface ChapterPageProgressInput {
  autoNotes: boolean;
  done: number;
  queuedPageCount: number;
  chapterPageCount?: number;
}

export function chapterPageProgress({ autoNotes, done, queuedPageCount, chapterPageCount }: ChapterPageProgressInput) {
  if (!autoNotes) return undefined;
  const total = chapterPageCount ?? queuedPageCount;
  if (!(total > 0)) return undefined;
  return { done: Math.min(done, total), total };
}

export interface ChapterProgressInput {
  done: number;
  total: number;
  unavailableCount: number;
  processing: boolean;
}

const partlyMissing = '部分內容待補';

export function chapterProgressLabel({ autoNotes, done, total, unavailableCount, processing }: ChapterProgressInput & { autoNotes: boolean }): string {
  if (!autoNotes) return '開始閱讀';
  if (total === 0) return '準備閱讀';
  if (unavailableCount > 0 && !processing) return partlyMissing;
  if (done < total) return `整理中 ${done}/${total}`;
  return '內容就緒';
}

export function chapterProgressCount({ done, total, unavailableCount, processing }: ChapterProgressInput) {
  return {
    count: `${done} / ${total} 頁`,
    ...(unavailableCount > 0 && !processing ? { status: partlyMissing } : {}),
  };
}
