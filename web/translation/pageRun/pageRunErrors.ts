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
