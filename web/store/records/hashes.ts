import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex, hexToBytes } from '@noble/hashes/utils.js';

/** SHA-256 of texts and files, and the version-8 UUIDs derived from such digests. */

const utf8 = new TextEncoder();

export const defaultHashChunkSize = 1_048_576;

/** SHA-256 of the UTF-8 encoding of `text` (lone surrogates become U+FFFD), in lower-case hex. */
export function hashText(text: string): string {
  return bytesToHex(sha256(utf8.encode(text)));
}

export interface HashBlobOptions {
  /** Bytes read per slice; 1 MiB by default. */
  chunkSize?: number;
  /** Checked before each slice is read; a cancelled signal stops the hash with its reason. */
  signal?: AbortSignal;
}

/** SHA-256 of a file's bytes, read slice by slice so that large files never sit in memory whole. */
export async function hashBlob(blob: Blob, options: HashBlobOptions = {}): Promise<string> {
  const chunkSize = options.chunkSize ?? defaultHashChunkSize;
  if (!Number.isSafeInteger(chunkSize) || chunkSize < 1) {
    throw new RangeError('Chunk size must be a positive whole number of bytes');
  }
  const digest = sha256.create();
  for (let offset = 0; offset < blob.size; offset += chunkSize) {
    options.signal?.throwIfAborted();
    const slice = blob.slice(offset, Math.min(offset + chunkSize, blob.size));
    digest.update(new Uint8Array(await slice.arrayBuffer()));
  }
  return bytesToHex(digest.digest());
}

const hexDigest = /^[0-9a-fA-F]{32}/;

/**
 * A version-8 UUID from the first 16 bytes of a hex digest: the version digit
 * reads 8 and the variant bits read binary 10.
 */
export function hashToUuid(digest: string): string {
  if (!hexDigest.test(digest)) {
    throw new RangeError('A digest of at least 32 hexadecimal digits is required');
  }
  return uuidOfDigestBytes(hexToBytes(digest.slice(0, 32)));
}

function uuidOfDigestBytes(digest: Uint8Array): string {
  const bytes = digest.slice(0, 16);
  bytes[6] = (bytes[6] & 0x0f) | 0x80;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = bytesToHex(bytes);
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

/** `hashToUuid(hashText(text))` without the round trip through hex: the ids of every block. */
export function hashTextToUuid(text: string): string {
  return uuidOfDigestBytes(sha256(utf8.encode(text)));
}
