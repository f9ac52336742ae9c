import { ReadableSourceError, type ReadableSourceErrorCode } from '../importers/readableSourceError';

export type EpubErrorCode = Extract<ReadableSourceErrorCode, `epub-${string}`>;

/** A refusal of a book; the messages are English and shown as they are. */
export function epubError(code: EpubErrorCode, message: string): ReadableSourceError {
  return new ReadableSourceError(code, message);
}

export const encryptedEntriesMessage = 'Encrypted EPUB ZIP entries are not supported for local reading.';

export function unreadableZip(reason: string): ReadableSourceError {
  return epubError('epub-malformed', `EPUB ZIP cannot be read: ${reason}`);
}
