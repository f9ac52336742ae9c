export type ReadableSourceErrorCode =
  | 'empty-source'
  | 'source-too-large'
  | 'unsupported-subtitle-format'
  | 'malformed-subtitle'
  | 'unsupported-file-kind'
  | 'article-source-invalid'
  | 'article-too-large'
  | 'article-not-text'
  | 'article-too-complex'
  | 'article-unreadable'
  | 'epub-bounds'
  | 'epub-encrypted'
  | 'epub-fixed-layout'
  | 'epub-malformed'
  | 'epub-unsafe-entry'
  | 'epub-unsupported';

/** A refusal of an importer: what the reader brought cannot become a readable document. */
export class ReadableSourceError extends Error {
  readonly code: ReadableSourceErrorCode;

  constructor(code: ReadableSourceErrorCode, message: string) {
    super(message);
    this.name = 'ReadableSourceError';
    this.code = code;
  }
}
