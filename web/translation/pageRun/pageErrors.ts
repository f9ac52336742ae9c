// How the chapter scheduler reads a failed page run: whether to try again, how long to wait, and
// the code stored with a page that stays unavailable.
import { AgentApiError, PAGE_ALLOWANCE_EXHAUSTED } from '../../api';
import { CJK_CHAR } from '../../pdf';
import { PageRunIncompleteError, StorageFullError } from './pageRunErrors';

/** Code of a page whose checkpoint says ready while its stored result is gone. */
export const CACHE_MISSING = 'cache_missing';

/** Code of a page whose answer is in hand but the store refused to keep it (StorageFullError). */
export const STORAGE_FULL = 'StorageFullError';

const pageFailureText = '翻譯暫時無法完成';
const pageRetryDelays = [2_000, 4_000];
const maxRetryAfterSeconds = 60;
const backoffBaseMs = 4_000;
const backoffLimitMs = 60_000;
const backoffTurns = 4;

export function isAllowanceExhausted(error: unknown): error is AgentApiError {
  return error instanceof AgentApiError && (error.code === PAGE_ALLOWANCE_EXHAUSTED || error.status === 402);
}

/** A stalled or incomplete run, a failure without an answer, 429, or any 5xx. */
export function isTransientAgentError(error: unknown): boolean {
  if (error instanceof PageRunIncompleteError) return true;
  if (!(error instanceof AgentApiError)) return false;
  return error.status === undefined || error.status === 429 || error.status >= 500;
}

function isAbortError(error: unknown): boolean {
  return (error as { name?: unknown } | null)?.name === 'AbortError';
}

/** A fault in the program itself (a page whose analysis throws one fails the same way every time). */
function isProgrammingError(error: unknown): boolean {
  return (
    error instanceof TypeError ||
    error instanceof ReferenceError ||
    error instanceof RangeError ||
    error instanceof SyntaxError ||
    error instanceof EvalError ||
    error instanceof URIError
  );
}

/** A page the run found no readable text on: trying it again finds none either. */
function isNoReadableSource(error: unknown): boolean {
  return (error as { name?: unknown } | null)?.name === 'NoReadableSourceError';
}

/**
 * Transient failures, and any other error object except a service answer, a cancellation, a page
 * without readable text, a programming error and a full store (its answer is in hand: only the
 * reader's retry or the window's next checkpoint tries the write again, never a new request).
 */
export function isRetryablePageError(error: unknown): boolean {
  if (isTransientAgentError(error)) return true;
  if (
    error instanceof AgentApiError ||
    error instanceof StorageFullError ||
    isAbortError(error) ||
    isNoReadableSource(error) ||
    isProgrammingError(error)
  ) {
    return false;
  }
  return error instanceof Error;
}

/**
 * A failure that the service would not change: the answer is in hand but the store refuses it, or
 * the page has no readable text. After the allowance stop such a page keeps its own failure; any
 * other failed page needs the service and ends with the allowance code.
 */
export function answersWithoutService(error: unknown): boolean {
  return error instanceof StorageFullError || isNoReadableSource(error);
}

/** Wait after a failed attempt of one turn: 2 s after the first, 4 s after the second, none after. */
export function pageRetryDelay(attempt: number): number | undefined {
  return pageRetryDelays[attempt - 1];
}

/** The service's Retry-After of a 429 answer, held to 1-60 s, in milliseconds. */
export function retryAfterDelay(error: unknown): number | undefined {
  if (!(error instanceof AgentApiError) || error.status !== 429 || error.retryAfterSeconds === undefined) return undefined;
  return Math.min(Math.max(error.retryAfterSeconds, 1), maxRetryAfterSeconds) * 1_000;
}

/** Wait before the n-th extra turn of a page that became unavailable: 4, 12, 36, 60 s; none from n = 5. */
export function unavailableBackoffDelay(n: number): number | undefined {
  if (!Number.isInteger(n) || n < 1 || n > backoffTurns) return undefined;
  return Math.min(backoffBaseMs * 3 ** (n - 1), backoffLimitMs);
}

/** The code stored with an unavailable page. */
export function pageErrorCode(error: unknown): string {
  if (error instanceof AgentApiError) {
    if (error.code) return error.code;
    return error.status === undefined ? 'agent-error' : `http-${error.status}`;
  }
  if (error instanceof PageRunIncompleteError) return error.reason;
  if (error instanceof Error) return error.name || 'error';
  return 'unknown-error';
}

/**
 * The message shown for an unavailable page: the error's own when it is written for the reader
 * (in Chinese), else the page's failure text; an exception's English message is never shown.
 */
export function pageErrorMessage(error: unknown): string {
  const message = (error as { message?: unknown } | null)?.message;
  return error instanceof Error && typeof message === 'string' && CJK_CHAR.test(message) ? message : pageFailureText;
}
