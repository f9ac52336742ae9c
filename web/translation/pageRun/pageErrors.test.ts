import { describe, expect, it } from 'vitest';
import { AgentApiError } from '../../api';
import {
  isAllowanceExhausted,
  isRetryablePageError,
  isTransientAgentError,
  pageErrorCode,
  pageErrorMessage,
  pageRetryDelay,
  retryAfterDelay,
  unavailableBackoffDelay,
} from './pageErrors';
import { PageRunIncompleteError } from './pageRunErrors';

const abort = new DOMException('The operation was aborted.', 'AbortError');
const unnamed = Object.assign(new Error('x'), { name: '' });

describe('page errors', () => {
  it.each([
    ['402', new AgentApiError('m', 402), { exhausted: true, transient: false, retryable: false, code: 'http-402' }],
    ['allowance code', new AgentApiError('m', 403, undefined, 'page_allowance_exhausted'), { exhausted: true, transient: false, retryable: false, code: 'page_allowance_exhausted' }],
    ['no status', new AgentApiError('m'), { exhausted: false, transient: true, retryable: true, code: 'agent-error' }],
    ['429', new AgentApiError('m', 429), { exhausted: false, transient: true, retryable: true, code: 'http-429' }],
    ['503', new AgentApiError('m', 503), { exhausted: false, transient: true, retryable: true, code: 'http-503' }],
    ['422', new AgentApiError('m', 422), { exhausted: false, transient: false, retryable: false, code: 'http-422' }],
    ['stalled', new PageRunIncompleteError('stalled'), { exhausted: false, transient: true, retryable: true, code: 'stalled' }],
    ['incomplete', new PageRunIncompleteError('incomplete'), { exhausted: false, transient: true, retryable: true, code: 'incomplete' }],
    ['abort', abort, { exhausted: false, transient: false, retryable: false, code: 'AbortError' }],
    ['type error', new TypeError('x'), { exhausted: false, transient: false, retryable: false, code: 'TypeError' }],
    ['range error', new RangeError('x'), { exhausted: false, transient: false, retryable: false, code: 'RangeError' }],
    ['reference error', new ReferenceError('x'), { exhausted: false, transient: false, retryable: false, code: 'ReferenceError' }],
    ['a page without readable text', Object.assign(new Error('x'), { name: 'NoReadableSourceError' }), { exhausted: false, transient: false, retryable: false, code: 'NoReadableSourceError' }],
    ['another error', new Error('x'), { exhausted: false, transient: false, retryable: true, code: 'Error' }],
    ['error without a name', unnamed, { exhausted: false, transient: false, retryable: true, code: 'error' }],
    ['a string', 'boom', { exhausted: false, transient: false, retryable: false, code: 'unknown-error' }],
  ])('classifies %s', (_, error, expected) => {
    expect({
      exhausted: isAllowanceExhausted(error),
      transient: isTransientAgentError(error),
      retryable: isRetryablePageError(error),
      code: pageErrorCode(error),
    }).toEqual(expected);
  });

  it.each([
    ['a programming error', new TypeError("Cannot read properties of undefined (reading 'toReading')"), '翻譯暫時無法完成'],
    ['an English failure', new Error('Invalid PDF structure.'), '翻譯暫時無法完成'],
    ['a service answer', new AgentApiError('翻譯服務暫時無法連線。', 503), '翻譯服務暫時無法連線。'],
    ['a stalled run', new PageRunIncompleteError('stalled'), '翻譯服務暫時無法連線。'],
    ['a string', 'boom', '翻譯暫時無法完成'],
  ])('shows %s to the reader in Chinese', (_, error, expected) => {
    expect(pageErrorMessage(error)).toBe(expected);
  });

  it.each([
    [new AgentApiError('m', 429, 0), 1_000],
    [new AgentApiError('m', 429, 2.5), 2_500],
    [new AgentApiError('m', 429, 120), 60_000],
    [new AgentApiError('m', 429), undefined],
    [new AgentApiError('m', 503, 5), undefined],
  ])('Retry-After pause of %o is %s', (error, expected) => {
    expect(retryAfterDelay(error)).toBe(expected);
  });

  it('waits 2 s and 4 s within a turn and 4, 12, 36, 60 s between turns', () => {
    expect([1, 2, 3].map(pageRetryDelay)).toEqual([2_000, 4_000, undefined]);
    expect([0, 1, 2, 3, 4, 5].map(unavailableBackoffDelay)).toEqual([undefined, 4_000, 12_000, 36_000, 60_000, undefined]);
  });
});
