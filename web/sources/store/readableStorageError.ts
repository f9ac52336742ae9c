export type ReadableStorageErrorCode =
  | 'account-mismatch'
  | 'invalid-record'
  | 'hash-mismatch'
  | 'locator-mismatch'
  | 'document-mismatch'
  | 'source-blob-missing'
  | 'source-blob-unreadable'
  | 'source-not-found'
  | 'storage-closed';

/** A refusal of the readable-sources store, with a message the reader can be shown. */
export class ReadableStorageError extends Error {
  readonly code: ReadableStorageErrorCode;

  constructor(code: ReadableStorageErrorCode, message: string) {
    super(message);
    this.name = 'ReadableStorageError';
    this.code = code;
  }
}
