// The whole-book overview's own failures, each with a stable code and the reader's message.

export type BookOverviewErrorCode =
  | 'overview-page-count'
  | 'overview-foreign-source'
  | 'overview-allowance'
  | 'overview-sign-in'
  | 'overview-source-only'
  | 'overview-evidence';

export const overviewMessages = {
  pageCount: '全書概覽支援 1–2,000 頁的 PDF，較長文件請先分卷。',
  foreignSource: '來源範圍與這本書不符，已停止概覽。',
  sourceOnly: '這段尚無可靠摘要，請重試或先查看原文。',
  evidence: '摘要中的引用無法對應這段原文，請重試或核對原頁。',
} as const;

/** The allowance message: the pages a batch needs and what the service said remains. */
export function overviewAllowanceMessage(needed: number, state: string): string {
  return `本段概覽需要 ${needed} 頁，目前${state}；暫停 AI 整理。已完成的概覽會保存，之後可從未完成頁面繼續。`;
}

export class BookOverviewError extends Error {
  override readonly name = 'BookOverviewError';
  readonly code: BookOverviewErrorCode;

  constructor(code: BookOverviewErrorCode, message: string) {
    super(message);
    this.code = code;
  }
}

/** The error of a cancelled overview. */
export function overviewCancelled(): DOMException {
  return new DOMException('Overview cancelled', 'AbortError');
}

export function throwIfOverviewCancelled(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw overviewCancelled();
}
