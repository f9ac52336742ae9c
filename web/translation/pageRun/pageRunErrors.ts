// The page run's own failures, and cancellation as the run reports it.

export type PageRunIncompleteReason = 'stalled' | 'incomplete';

/** The service made no progress for too long ("stalled"), or a run returned no sections ("incomplete"). */
export class PageRunIncompleteError extends Error {
  override readonly name = 'PageRunIncompleteError';
  readonly code = 'page-run-incomplete';
  readonly reason: PageRunIncompleteReason;

  constructor(reason: PageRunIncompleteReason) {
    super('翻譯服務暫時無法連線。');
    this.reason = reason;
  }
}

/** The error every cancelled step reports. */
export function abortError(): DOMException {
  return new DOMException('The operation was aborted.', 'AbortError');
}

export function throwIfCancelled(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw abortError();
}

/**
 * A verified answer was received but the device's storage refused to keep it, also after the
 * write was tried again. The answer stays in hand, so trying the page again costs nothing.
 */
export class StorageFullError extends Error {
  override readonly name = 'StorageFullError';
  readonly code = 'storage-full';

  constructor() {
    super('這台裝置的儲存空間已滿，這一頁的譯文無法儲存。請刪除不需要的書或清出裝置空間後，再重試這一頁；已取得的譯文不會再扣額度。');
  }
}

/**
 * The caller's run stopped asking the service (the month's allowance ran out) before this page
 * would have sent its request: nothing in hand or stored answers it, so it needs the service.
 */
export class RequestsStoppedError extends Error {
  override readonly name = 'RequestsStoppedError';
  readonly code = 'requests-stopped';

  constructor() {
    super('本月的翻譯額度已用完。');
  }
}

/** Fails with RequestsStoppedError when the caller's run no longer asks the service. */
export function throwIfRequestsStopped(mayRequest: (() => boolean) | undefined): void {
  if (mayRequest && !mayRequest()) throw new RequestsStoppedError();
}
