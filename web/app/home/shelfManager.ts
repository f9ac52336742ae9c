// The shelf manager's rules: the search, the rename check, and one operation at a time whose
// result is dropped once the manager was closed, reopened or switched to another account.
import { ReaderStoreError, shelfTitleMaxLength, type ReaderStoreErrorCode } from '../../store';
import type { ShelfBook } from './shelfBook';

export const shelfManagerMessages = {
  blankTitle: '書名不能空白。',
  longTitle: `書名最多 ${shelfTitleMaxLength} 個字元。`,
  failed: '操作尚未完成，請重試。',
  noStore: '無法存取本機書櫃，請重新開啟 App。',
  renamed: (oldTitle: string) => `已將「${oldTitle}」重新命名。`,
  hidden: (title: string) => `已隱藏「${title}」。你的原始 PDF、筆記、翻譯和記憶卡仍會保留。`,
  restored: (title: string) => `已將「${title}」恢復至書櫃。`,
} as const;

export function searchKey(text: string): string {
  return text.trim().toLocaleLowerCase('zh-TW');
}

export function matchingBooks(books: readonly ShelfBook[], search: string): ShelfBook[] {
  const key = searchKey(search);
  return key ? books.filter((book) => book.title.toLocaleLowerCase('zh-TW').includes(key)) : [...books];
}

/** The trimmed new title, or the refusal to show. */
export function checkShelfTitle(input: string): { title: string } | { error: string } {
  const title = input.trim();
  if (title.length === 0) return { error: shelfManagerMessages.blankTitle };
  if (title.length > shelfTitleMaxLength) return { error: shelfManagerMessages.longTitle };
  return { title };
}

export type ShelfAction = 'rename' | 'hide' | 'restore';

export interface PendingOperation {
  contentHash: string;
  action: ShelfAction;
}

export interface ShelfOperationRunner {
  /** Raised on every opening, closing and account switch; results of an older epoch are dropped. */
  reset(): void;
  readonly pending: PendingOperation | undefined;
  /**
   * Runs `work` unless another operation is pending. `onSuccess` and `onFailure` run only while the
   * epoch is unchanged; `onSettled` then clears the pending mark.
   */
  run(
    target: PendingOperation,
    work: () => Promise<unknown>,
    handlers: { onStart(): void; onSuccess(): void; onFailure(message: string): void; onSettled(): void },
  ): Promise<void>;
}

/** The shelf has no store to write to (the shell could not open the account's database). */
export class ShelfUnavailableError extends Error {
  override readonly name = 'ShelfUnavailableError';
  readonly code = 'shelf-unavailable';

  constructor() {
    super(shelfManagerMessages.noStore);
  }
}

/** The store's refusals that are written for the reader; its other failures are in the program's words. */
const readerFacingStoreCodes: ReadonlySet<ReaderStoreErrorCode> = new Set(['shelf-title-invalid', 'document-not-found']);

export function failureMessage(error: unknown): string {
  if (error instanceof ShelfUnavailableError) return error.message;
  if (error instanceof ReaderStoreError && readerFacingStoreCodes.has(error.code)) return error.message;
  return shelfManagerMessages.failed;
}

export function createShelfOperationRunner(): ShelfOperationRunner {
  let epoch = 0;
  let pending: PendingOperation | undefined;
  return {
    reset() {
      epoch += 1;
      pending = undefined;
    },
    get pending() {
      return pending;
    },
    async run(target, work, handlers) {
      if (pending) return;
      const noted = epoch;
      pending = target;
      handlers.onStart();
      try {
        await work();
        if (noted === epoch) handlers.onSuccess();
      } catch (error) {
        if (noted === epoch) handlers.onFailure(failureMessage(error));
      }
      if (noted !== epoch) return;
      pending = undefined;
      handlers.onSettled();
    },
  };
}
