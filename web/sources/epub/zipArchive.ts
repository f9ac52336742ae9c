import { concatBytes } from '@noble/hashes/utils.js';
import { encryptedEntriesMessage, epubError, unreadableZip } from './epubErrors';
import { normalizeEntryName } from './entryPaths';

/**
 * Reads the EPUB's ZIP archive under bounds: every declared size is checked before an entry is
 * decompressed, and no entry is inflated past its declared size.
 */

export const epubFileLimit = 10_485_760;
export const entryLimit = 2_000;
export const entrySizeLimit = 5_242_880;
export const compressedSumLimit = 10_485_760;
export const uncompressedSumLimit = 41_943_040;

/** The least compressed bytes handed to the inflater at a time. */
export const inflateInputChunk = 4_096;
/** Deflate's largest expansion: one compressed byte yields at most 1,032 bytes. */
export const deflateExpansionLimit = 1_032;

/**
 * Compressed bytes handed to the inflater at a time, for an archive whose entries declare
 * `declaredSum` bytes in all: as many as the uncompressed limit leaves room for, so that an
 * entry that lies about its size cannot make one step inflate the archive past that limit.
 * Each step costs the platform's stream a round of its own, so a book is read in few of them.
 */
export function inflateStep(declaredSum: number): number {
  return Math.max(inflateInputChunk, Math.floor((uncompressedSumLimit - declaredSum) / deflateExpansionLimit));
}

const localHeaderSignature = 0x04034b50;
const centralSignature = 0x02014b50;
const endSignature = 0x06054b50;
const zip64LocatorSignature = 0x07064b50;
const zip64EndSignature = 0x06064b50;
const maxCommentLength = 65_535;

interface DirectoryEntry {
  name: string;
  flags: number;
  method: number;
  compressedSize: number;
  size: number;
  localOffset: number;
}

class ByteReader {
  private readonly view: DataView;

  constructor(private readonly bytes: Uint8Array) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }

  get length(): number {
    return this.bytes.length;
  }

  private check(offset: number, size: number, what: string): void {
    if (offset < 0 || offset + size > this.bytes.length) throw unreadableZip(`${what} lies outside the file`);
  }

  u16(offset: number, what: string): number {
    this.check(offset, 2, what);
    return this.view.getUint16(offset, true);
  }

  u32(offset: number, what: string): number {
    this.check(offset, 4, what);
    return this.view.getUint32(offset, true);
  }

  u64(offset: number, what: string): number {
    const value = this.u32(offset, what) + this.u32(offset + 4, what) * 2 ** 32;
    if (!Number.isSafeInteger(value)) throw unreadableZip(`${what} is too large`);
    return value;
  }

  slice(offset: number, size: number, what: string): Uint8Array {
    this.check(offset, size, what);
    return this.bytes.subarray(offset, offset + size);
  }
}

const latin1 = (bytes: Uint8Array) => Array.from(bytes, (byte) => String.fromCharCode(byte)).join('');
const utf8 = new TextDecoder();

function findEnd(reader: ByteReader): number {
  const last = reader.length - 22;
  for (let offset = last; offset >= 0 && offset >= last - maxCommentLength; offset -= 1) {
    if (reader.u32(offset, 'end record') === endSignature) return offset;
  }
  throw unreadableZip('no end of central directory record');
}

function directoryLocation(reader: ByteReader): { offset: number; count: number } {
  const end = findEnd(reader);
  const locator = end - 20;
  if (locator >= 0 && reader.u32(locator, 'ZIP64 locator') === zip64LocatorSignature) {
    const record = reader.u64(locator + 8, 'ZIP64 end record offset');
    if (reader.u32(record, 'ZIP64 end record') !== zip64EndSignature) throw unreadableZip('ZIP64 end record is missing');
    return { count: reader.u64(record + 32, 'ZIP64 entry count'), offset: reader.u64(record + 48, 'ZIP64 directory offset') };
  }
  return { count: reader.u16(end + 10, 'entry count'), offset: reader.u32(end + 16, 'directory offset') };
}

function readEntry(reader: ByteReader, offset: number): { entry: DirectoryEntry; next: number } {
  if (reader.u32(offset, 'central directory') !== centralSignature) throw unreadableZip('invalid central directory record');
  const flags = reader.u16(offset + 8, 'entry flags');
  const method = reader.u16(offset + 10, 'entry method');
  let compressedSize = reader.u32(offset + 20, 'entry size');
  let size = reader.u32(offset + 24, 'entry size');
  const nameLength = reader.u16(offset + 28, 'entry name');
  const extraLength = reader.u16(offset + 30, 'entry extra field');
  const commentLength = reader.u16(offset + 32, 'entry comment');
  let localOffset = reader.u32(offset + 42, 'entry offset');
  const nameBytes = reader.slice(offset + 46, nameLength, 'entry name');
  const name = flags & 0x800 ? utf8.decode(nameBytes) : latin1(nameBytes);
  const extraEnd = offset + 46 + nameLength + extraLength;
  for (let field = offset + 46 + nameLength; field + 4 <= extraEnd; ) {
    const id = reader.u16(field, 'extra field');
    const fieldSize = reader.u16(field + 2, 'extra field');
    if (id === 0x0001) {
      let cursor = field + 4;
      const take = () => {
        const value = reader.u64(cursor, 'ZIP64 extra field');
        cursor += 8;
        return value;
      };
      if (size === 0xffffffff) size = take();
      if (compressedSize === 0xffffffff) compressedSize = take();
      if (localOffset === 0xffffffff) localOffset = take();
    }
    field += 4 + fieldSize;
  }
  return { entry: { name, flags, method, compressedSize, size, localOffset }, next: extraEnd + commentLength };
}

/** The start of an entry's data, after its local header. */
function dataOffset(reader: ByteReader, entry: DirectoryEntry): number {
  if (reader.u32(entry.localOffset, 'local header') !== localHeaderSignature) throw unreadableZip(`invalid local header: ${entry.name}`);
  return entry.localOffset + 30 + reader.u16(entry.localOffset + 26, 'local header') + reader.u16(entry.localOffset + 28, 'local header');
}

export interface BoundedInflation {
  chunks: Uint8Array[];
  /** Bytes the inflater produced, counting the chunk that went past the limit. */
  inflated: number;
  overran: boolean;
}

/**
 * Inflates raw deflate data with the platform's inflater, handing it `step` compressed bytes at
 * a time (which yield at most `deflateExpansionLimit` times as many) and stopping once output
 * passes `limit`. The platform's inflater works in native code into buffers it reuses, several
 * times faster than inflating in script.
 */
export async function inflateWithin(compressed: Uint8Array, limit: number, step = inflateInputChunk): Promise<BoundedInflation> {
  const result: BoundedInflation = { chunks: [], inflated: 0, overran: false };
  const stream = new DecompressionStream('deflate-raw');
  const writer = stream.writable.getWriter();
  const reader = stream.readable.getReader();
  const feeding = (async () => {
    for (let offset = 0; offset < compressed.length && !result.overran; offset += step) {
      await writer.write(compressed.subarray(offset, Math.min(offset + step, compressed.length)) as Uint8Array<ArrayBuffer>);
    }
    if (!result.overran) await writer.close();
  })();
  // Once the reading side stops, a pending write can only fail; its reason is the reader's.
  feeding.catch(() => undefined);
  try {
    for (let read = await reader.read(); !read.done; read = await reader.read()) {
      result.inflated += read.value.length;
      if (result.inflated > limit) {
        result.overran = true;
        await reader.cancel();
        return result;
      }
      result.chunks.push(read.value);
    }
    await feeding;
  } catch (error) {
    // Data after the end of the deflate stream is ignored once every declared byte is out.
    if (result.inflated !== limit) throw error;
  }
  return result;
}

async function decompress(reader: ByteReader, entry: DirectoryEntry, step: number): Promise<Uint8Array> {
  const data = reader.slice(dataOffset(reader, entry), entry.compressedSize, `data of ${entry.name}`);
  if (entry.method === 0) {
    if (entry.compressedSize !== entry.size) throw unreadableZip(`stored entry sizes differ: ${entry.name}`);
    return data.slice();
  }
  if (entry.method !== 8) throw unreadableZip(`unsupported compression method ${entry.method}: ${entry.name}`);
  let inflation: BoundedInflation;
  try {
    inflation = await inflateWithin(data, entry.size, step);
  } catch (error) {
    throw unreadableZip(`${error instanceof Error ? error.message : String(error)}: ${entry.name}`);
  }
  if (inflation.overran) throw unreadableZip(`entry inflates past its declared size: ${entry.name}`);
  if (inflation.inflated !== entry.size) throw unreadableZip(`entry ends before its declared size: ${entry.name}`);
  return inflation.chunks.length === 1 ? inflation.chunks[0] : concatBytes(...inflation.chunks);
}

/** The archive's entries by normalised name. */
export async function readZipArchive(bytes: Uint8Array): Promise<Map<string, Uint8Array>> {
  if (bytes.length > epubFileLimit) throw epubError('epub-bounds', 'EPUB compressed bytes exceed 10485760 bytes.');
  const reader = new ByteReader(bytes);
  const location = directoryLocation(reader);
  const entries: DirectoryEntry[] = [];
  for (let offset = location.offset; entries.length < Math.min(location.count, entryLimit + 1); ) {
    const { entry, next } = readEntry(reader, offset);
    entries.push(entry);
    offset = next;
  }
  for (const entry of entries) {
    const localFlags = reader.u16(entry.localOffset + 6, 'local header');
    if (entry.flags & 1 || localFlags & 1) throw epubError('epub-encrypted', encryptedEntriesMessage);
  }
  const names = new Set<string>();
  let compressedSum = 0;
  let uncompressedSum = 0;
  for (const entry of entries) {
    const normalised = normalizeEntryName(entry.name);
    if (names.has(normalised)) throw epubError('epub-malformed', `EPUB ZIP contains duplicate entry: ${normalised}`);
    names.add(normalised);
    if (names.size > entryLimit) throw epubError('epub-bounds', 'EPUB contains more than 2000 files.');
    if (entry.compressedSize > entrySizeLimit || entry.size > entrySizeLimit) {
      throw epubError('epub-bounds', `EPUB ZIP entry exceeds 5242880 bytes: ${normalised}`);
    }
    compressedSum += entry.compressedSize;
    uncompressedSum += entry.size;
    if (compressedSum > compressedSumLimit || uncompressedSum > uncompressedSumLimit) {
      throw epubError('epub-bounds', 'EPUB ZIP size limits were exceeded before decompression.');
    }
  }
  const files = new Map<string, Uint8Array>();
  const step = inflateStep(uncompressedSum);
  for (const entry of entries) files.set(normalizeEntryName(entry.name), await decompress(reader, entry, step));
  return files;
}
