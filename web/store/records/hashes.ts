import { sha256 } from '@noble/hashes/sha2.js';
import { bytesToHex, hexToBytes } from '@noble/hashes/utils.js';

/** SHA-256 of texts and files, and the version-8 UUIDs derived from such digests. */

const utf8 = new TextEncoder();

export const defaultHashChunkSize = 1_048_576;

/**
 * Texts up to this length are hashed through one kept hasher and byte buffer: block ids hash
 * thousands of short texts per book, and a fresh hasher and encoding for each cost most of the time.
 */
const KEPT_BUFFER_TEXT_LENGTH = 4096;
const emptyHasher = sha256.create();
const keptHasher = sha256.create();
const keptDigest = new Uint8Array(keptHasher.outputLen);
let keptBytes = new Uint8Array(1024);

/**
 * SHA-256 of the UTF-8 encoding of `text` (lone surrogates become U+FFFD). A short text's digest
 * is the kept buffer, valid until the next call: copy it before hashing again.
 */
function digestText(text: string): Uint8Array {
  if (text.length > KEPT_BUFFER_TEXT_LENGTH) return sha256(utf8.encode(text));
  // UTF-8 takes at most three bytes per UTF-16 unit (a lone surrogate becomes U+FFFD, three bytes).
  if (keptBytes.length < 3 * text.length) keptBytes = new Uint8Array(3 * KEPT_BUFFER_TEXT_LENGTH);
  const { written } = utf8.encodeInto(text, keptBytes);
  emptyHasher._cloneInto(keptHasher);
  keptHasher.update(keptBytes.subarray(0, written));
  keptHasher.digestInto(keptDigest);
  return keptDigest;
}

/** SHA-256 of the UTF-8 encoding of `text` (lone surrogates become U+FFFD), in lower-case hex. */
export function hashText(text: string): string {
  return bytesToHex(digestText(text));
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

const hexPairs = Array.from({ length: 256 }, (_, byte) => byte.toString(16).padStart(2, '0'));

function uuidOfDigestBytes(digest: Uint8Array): string {
  const h = hexPairs;
  const d = digest;
  return (
    `${h[d[0]]}${h[d[1]]}${h[d[2]]}${h[d[3]]}-${h[d[4]]}${h[d[5]]}-${h[(d[6] & 0x0f) | 0x80]}${h[d[7]]}-` +
    `${h[(d[8] & 0x3f) | 0x80]}${h[d[9]]}-${h[d[10]]}${h[d[11]]}${h[d[12]]}${h[d[13]]}${h[d[14]]}${h[d[15]]}`
  );
}

/** `hashToUuid(hashText(text))` without the round trip through hex: the ids of every block. */
export function hashTextToUuid(text: string): string {
  return uuidOfDigestBytes(digestText(text));
}

const hexDigitBytes = utf8.encode('0123456789abcdef');
let keptPrefixedDigest = new Uint8Array(128);

/**
 * `hashTextToUuid(prefix + hashText(text))` with the digest's hex written straight into the
 * bytes hashed next, not made into a text and encoded again: the ids of every EPUB block.
 */
export function hashTextDigestToUuid(prefix: string, text: string): string {
  const digest = digestText(text);
  const needed = 3 * prefix.length + 2 * digest.length;
  if (keptPrefixedDigest.length < needed) keptPrefixedDigest = new Uint8Array(needed);
  let length = utf8.encodeInto(prefix, keptPrefixedDigest).written;
  for (const byte of digest) {
    keptPrefixedDigest[length++] = hexDigitBytes[byte >> 4];
    keptPrefixedDigest[length++] = hexDigitBytes[byte & 0x0f];
  }
  emptyHasher._cloneInto(keptHasher);
  keptHasher.update(keptPrefixedDigest.subarray(0, length));
  keptHasher.digestInto(keptDigest);
  return uuidOfDigestBytes(keptDigest);
}
