// The page run's own failures, and cancellation as the run reports it.

/** The page has nothing to translate. */
export class NoReadableSourceError extends Error {
  override readonly name = 'NoReadableSourceError';
  readonly code = 'no-readable-source';

  constructor() {
    super('這一頁沒有可讀的文字層。');
  }
}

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
