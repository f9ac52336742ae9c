export type ReaderStoreErrorCode =
  | 'indexeddb-unavailable'
  | 'indexeddb-request-failed'
  | 'indexeddb-transaction-aborted'
  | 'indexeddb-transaction-failed'
  | 'database-open-failed'
  | 'shelf-title-invalid'
  | 'document-not-found';

/**
 * A failure of the local database that the database itself did not describe
 * with an error object, or a refusal of a store operation.
 */
export class ReaderStoreError extends Error {
  readonly code: ReaderStoreErrorCode;

  constructor(code: ReaderStoreErrorCode, message: string) {
    super(message);
    this.name = 'ReaderStoreError';
    this.code = code;
  }
}
