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
  return digestBytes(keptBytes.subarray(0, written));
}

/** SHA-256 of `bytes` through the kept hasher, into the kept digest (valid until the next call). */
function digestBytes(bytes: Uint8Array): Uint8Array {
  emptyHasher._cloneInto(keptHasher);
  keptHasher.update(bytes);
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
const DASH = 0x2d;
const COLON = 0x3a;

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

const hexDigitBytes = utf8.encode('0123456789abcdef');

/** The id made in one call from the digits' character codes: no piece of it is a string of its own. */
function uuidOfDigestBytes(digest: Uint8Array): string {
  const x = hexDigitBytes;
  const d = digest;
  const version = (d[6] & 0x0f) | 0x80;
  const variant = (d[8] & 0x3f) | 0x80;
  return String.fromCharCode(
    x[d[0] >> 4], x[d[0] & 15], x[d[1] >> 4], x[d[1] & 15], x[d[2] >> 4], x[d[2] & 15], x[d[3] >> 4], x[d[3] & 15], DASH,
    x[d[4] >> 4], x[d[4] & 15], x[d[5] >> 4], x[d[5] & 15], DASH,
    x[version >> 4], x[version & 15], x[d[7] >> 4], x[d[7] & 15], DASH,
    x[variant >> 4], x[variant & 15], x[d[9] >> 4], x[d[9] & 15], DASH,
    x[d[10] >> 4], x[d[10] & 15], x[d[11] >> 4], x[d[11] & 15], x[d[12] >> 4], x[d[12] & 15],
    x[d[13] >> 4], x[d[13] & 15], x[d[14] >> 4], x[d[14] & 15], x[d[15] >> 4], x[d[15] & 15],
  );
}

/** `hashToUuid(hashText(text))` without the round trip through hex: the ids of every block. */
export function hashTextToUuid(text: string): string {
  return uuidOfDigestBytes(digestText(text));
}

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
  return uuidOfDigestBytes(digestBytes(keptPrefixedDigest.subarray(0, length)));
}

/** The longest `prefix + name` whose bytes are kept between calls of `hashFieldsToUuid`. */
const KEPT_HEAD_LENGTH = 256;
/** The largest count written digit by digit; larger or other numbers go through their text. */
const LARGEST_WRITTEN_COUNT = 0x7fffffff;
const keptFieldBytes = new Uint8Array(3 * (KEPT_HEAD_LENGTH + KEPT_BUFFER_TEXT_LENGTH) + 32);
/** `keptFieldBytes` from each offset a text has started at, made once. */
const keptFieldViews: Uint8Array[] = [];
let keptHeadPrefix = '';
let keptHeadName = '';
let keptHeadLength = -1;

/**
 * `hashTextToUuid(`${prefix}${name}:${first}:${second}:${text}`)` with the bytes written straight
 * into a kept buffer: the head `${prefix}${name}:` is encoded once while it stays the same, the
 * counts digit by digit, and the text after them, so no joined text is made per id. The parts are
 * parted by an ASCII ':', so encoding them one by one gives the bytes of the joined text (no
 * surrogate can pair across a part's end). The ids of every PDF block.
 */
export function hashFieldsToUuid(prefix: string, name: string, first: number, second: number, text: string): string {
  if (
    prefix.length + name.length > KEPT_HEAD_LENGTH ||
    text.length > KEPT_BUFFER_TEXT_LENGTH ||
    !isWrittenCount(first) ||
    !isWrittenCount(second)
  ) {
    return hashTextToUuid(`${prefix}${name}:${first}:${second}:${text}`);
  }
  if (keptHeadLength < 0 || prefix !== keptHeadPrefix || name !== keptHeadName) {
    keptHeadLength = utf8.encodeInto(`${prefix}${name}:`, keptFieldBytes).written;
    keptHeadPrefix = prefix;
    keptHeadName = name;
  }
  let length = writeCount(first, keptHeadLength);
  keptFieldBytes[length++] = COLON;
  length = writeCount(second, length);
  keptFieldBytes[length++] = COLON;
  const view = (keptFieldViews[length] ??= keptFieldBytes.subarray(length));
  length += utf8.encodeInto(text, view).written;
  return uuidOfDigestBytes(digestBytes(keptFieldBytes.subarray(0, length)));
}

function isWrittenCount(value: number): boolean {
  return Number.isInteger(value) && value >= 0 && value <= LARGEST_WRITTEN_COUNT;
}

/** Writes `count`'s decimal digits at `offset` of the kept field bytes; gives the offset after them. */
function writeCount(count: number, offset: number): number {
  let end = offset + 1;
  for (let rest = count; rest >= 10; rest = (rest / 10) | 0) end += 1;
  let rest = count;
  for (let at = end - 1; at >= offset; at -= 1) {
    keptFieldBytes[at] = 0x30 + (rest % 10);
    rest = (rest / 10) | 0;
  }
  return end;
}
