import { describe, expect, it } from 'vitest';
import { ReaderStoreError, shelfTitleMessage, unknownBookMessage } from '../../store';
import { failureMessage, shelfManagerMessages, ShelfUnavailableError } from './shelfManager';

describe('failureMessage', () => {
  it.each<[string, unknown, string]>([
    ['a refused title', new ReaderStoreError('shelf-title-invalid', shelfTitleMessage), shelfTitleMessage],
    ['a book no longer stored', new ReaderStoreError('document-not-found', unknownBookMessage), unknownBookMessage],
    ['no store', new ShelfUnavailableError(), shelfManagerMessages.noStore],
    ['a failed transaction', new ReaderStoreError('indexeddb-transaction-failed', 'IndexedDB transaction failed'), shelfManagerMessages.failed],
    ['a full disk', new DOMException('The quota has been exceeded.', 'QuotaExceededError'), shelfManagerMessages.failed],
    ['a stored record its schema refuses', new Error('[{"code":"invalid_type","path":["pageCount"]}]'), shelfManagerMessages.failed],
    ['no error object', 'gone', shelfManagerMessages.failed],
  ])('%s', (_name, error, message) => {
    expect(failureMessage(error)).toBe(message);
  });
});
