import { textSourceByteLimit, utf8Length } from '../store/documentValidation';
import { ReadableSourceError } from './readableSourceError';

/** The checks and decoding shared by the text importers. */

export const whiteSpace = /\s/;

/** Refuses blank text and text above the 4 MiB limit; the text itself is kept as given. */
export function checkSourceText(text: string): void {
  if (text.trim().length === 0) throw new ReadableSourceError('empty-source', '來源文字不能是空白。');
  if (utf8Length(text) > textSourceByteLimit) {
    throw new ReadableSourceError('source-too-large', '來源文字超過 4194304 bytes 上限。');
  }
}

export type TextEncodingName = 'UTF-8' | 'UTF-16LE' | 'UTF-16BE';

/** The encoding a byte-order mark names; UTF-8 when there is none. */
export function encodingByByteOrderMark(bytes: Uint8Array): TextEncodingName {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return 'UTF-16LE';
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return 'UTF-16BE';
  return 'UTF-8';
}

/**
 * Decodes text by its byte-order mark (UTF-8 without one); the mark itself is dropped. With
 * `fatal`, invalid sequences throw a `TypeError`, otherwise they become U+FFFD.
 */
export function decodeByByteOrderMark(bytes: Uint8Array, fatal: boolean): string {
  const encoding = encodingByByteOrderMark(bytes);
  return new TextDecoder(encoding.toLowerCase(), { fatal }).decode(bytes);
}
