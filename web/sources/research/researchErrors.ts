export type SourceResearchValidationCode =
  | 'selection-too-small'
  | 'selection-too-large'
  | 'duplicate-source'
  | 'invalid-source'
  | 'source-not-found'
  | 'query-empty'
  | 'query-too-long'
  | 'source-limit'
  | 'relation-provenance'
  | 'relation-empty'
  | 'relation-too-long'
  | 'relation-duplicate-node';

/** A comparison or relation that cannot be made from what the reader chose; the message is shown as it is. */
export class SourceResearchValidationError extends Error {
  override readonly name = 'SourceResearchValidationError';
  readonly code: SourceResearchValidationCode;

  constructor(code: SourceResearchValidationCode, message: string) {
    super(message);
    this.code = code;
  }
}

export type SourceResearchStorageCode =
  | 'account-mismatch'
  | 'storage-closed'
  | 'storage-failed'
  | 'relation-provenance'
  | 'relation-limit'
  | 'invalid-record'
  | 'provenance-changed';

/** A refusal or failure of the relations store. */
export class SourceResearchStorageError extends Error {
  override readonly name = 'SourceResearchStorageError';
  readonly code: SourceResearchStorageCode;

  constructor(code: SourceResearchStorageCode, message: string, options?: { cause?: unknown }) {
    super(message, options);
    this.code = code;
  }
}
