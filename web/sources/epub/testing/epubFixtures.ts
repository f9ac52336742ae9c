import { concatBytes } from '@noble/hashes/utils.js';
import { deflateSync } from 'fflate';

/**
 * EPUB archives built at test time: a small raw ZIP writer that can lie about sizes, set flag
 * bits, repeat names and write ZIP64 records, and a book builder on top of it.
 */

export interface RawEntry {
  name: string | Uint8Array;
  data: Uint8Array | string;
  /** Deflate the data (default) or store it. */
  method?: 0 | 8;
  /** Sizes written into the headers instead of the real ones. */
  declaredSize?: number;
  declaredCompressedSize?: number;
  centralFlags?: number;
  localFlags?: number;
}

const encoder = new TextEncoder();

class Writer {
  private readonly parts: Uint8Array[] = [];
  length = 0;

  bytes(value: Uint8Array): void {
    this.parts.push(value);
    this.length += value.length;
  }

  numbers(...fields: [number, 2 | 4 | 8][]): void {
    const size = fields.reduce((sum, [, width]) => sum + width, 0);
    const view = new DataView(new ArrayBuffer(size));
    let offset = 0;
    for (const [value, width] of fields) {
      if (width === 2) view.setUint16(offset, value, true);
      else if (width === 4) view.setUint32(offset, value, true);
      else view.setBigUint64(offset, BigInt(value), true);
      offset += width;
    }
    this.bytes(new Uint8Array(view.buffer));
  }

  result(): Uint8Array {
    return concatBytes(...this.parts);
  }
}

/** A ZIP archive of the entries as given; with `zip64` every size and offset sits in ZIP64 fields. */
export function rawZip(entries: RawEntry[], options: { zip64?: boolean } = {}): Uint8Array {
  const writer = new Writer();
  const central: { entry: RawEntry; name: Uint8Array; data: Uint8Array; size: number; offset: number }[] = [];
  for (const entry of entries) {
    const raw = typeof entry.data === 'string' ? encoder.encode(entry.data) : entry.data;
    const method = entry.method ?? 8;
    const data = method === 8 ? deflateSync(raw) : raw;
    const name = typeof entry.name === 'string' ? encoder.encode(entry.name) : entry.name;
    const offset = writer.length;
    const size = entry.declaredSize ?? raw.length;
    const compressed = entry.declaredCompressedSize ?? data.length;
    writer.numbers([0x04034b50, 4], [20, 2], [(entry.localFlags ?? 0) | 0x800, 2], [method, 2], [0, 2], [0, 2], [0, 4], [compressed, 4], [size, 4], [name.length, 2], [0, 2]);
    writer.bytes(name);
    writer.bytes(data);
    central.push({ entry, name, data, size, offset });
  }
  const directoryOffset = writer.length;
  for (const { entry, name, data, size, offset } of central) {
    const compressed = entry.declaredCompressedSize ?? data.length;
    const wide = options.zip64 ?? false;
    const big = 0xffffffff;
    writer.numbers(
      [0x02014b50, 4], [45, 2], [45, 2], [(entry.centralFlags ?? 0) | 0x800, 2], [entry.method ?? 8, 2], [0, 2], [0, 2], [0, 4],
      [wide ? big : compressed, 4], [wide ? big : size, 4], [name.length, 2], [wide ? 28 : 0, 2], [0, 2], [0, 2], [0, 2], [0, 4],
      [wide ? big : offset, 4],
    );
    writer.bytes(name);
    if (wide) writer.numbers([1, 2], [24, 2], [size, 8], [compressed, 8], [offset, 8]);
  }
  const directorySize = writer.length - directoryOffset;
  if (options.zip64) {
    const record = writer.length;
    writer.numbers([0x06064b50, 4], [44, 8], [45, 2], [45, 2], [0, 4], [0, 4], [entries.length, 8], [entries.length, 8], [directorySize, 8], [directoryOffset, 8]);
    writer.numbers([0x07064b50, 4], [0, 4], [record, 8], [1, 4]);
  }
  const count = options.zip64 ? 0xffff : Math.min(entries.length, 0xffff);
  writer.numbers([0x06054b50, 4], [0, 2], [0, 2], [count, 2], [count, 2], [directorySize, 4], [options.zip64 ? 0xffffffff : directoryOffset, 4], [0, 2]);
  return writer.result();
}

export interface Chapter {
  href: string;
  /** The whole chapter document, or the inside of its body. */
  body: string;
  title?: string;
  whole?: boolean;
}

export interface BookSpec {
  title?: string;
  chapters?: Chapter[];
  /** Further manifest items, as markup. */
  manifest?: string;
  /** Further package metadata, as markup. */
  metadata?: string;
  /** The spine's itemrefs as markup; by default one per chapter. */
  spine?: string;
  /** Further archive entries. */
  extra?: RawEntry[];
}

export const container =
  '<?xml version="1.0"?><container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container"><rootfiles><rootfile full-path="OEBPS/content.opf" media-type="application/oebps-package+xml"/></rootfiles></container>';

export function chapterDocument(chapter: Chapter): string {
  if (chapter.whole) return chapter.body;
  const head = chapter.title === undefined ? '' : `<title>${chapter.title}</title>`;
  return `<?xml version="1.0" encoding="utf-8"?><html xmlns="http://www.w3.org/1999/xhtml"><head>${head}</head><body>${chapter.body}</body></html>`;
}

export function packageDocument(spec: BookSpec): string {
  const chapters = spec.chapters ?? [];
  const items = chapters.map((chapter, n) => `<item id="c${n}" href="${chapter.href}" media-type="application/xhtml+xml"/>`).join('');
  const spine = spec.spine ?? chapters.map((_, n) => `<itemref idref="c${n}"/>`).join('');
  const title = spec.title === undefined ? '<dc:title>Test Book</dc:title>' : spec.title ? `<dc:title>${spec.title}</dc:title>` : '';
  return (
    '<?xml version="1.0" encoding="utf-8"?><package xmlns="http://www.idpf.org/2007/opf" xmlns:dc="http://purl.org/dc/elements/1.1/" version="3.0">' +
    `<metadata>${title}${spec.metadata ?? ''}</metadata><manifest>${items}${spec.manifest ?? ''}</manifest><spine>${spine}</spine></package>`
  );
}

/** The entries of a book: container, package and chapters under OEBPS/, then any extra entries. */
export function bookEntries(spec: BookSpec): RawEntry[] {
  return [
    { name: 'mimetype', data: 'application/epub+zip', method: 0 },
    { name: 'META-INF/container.xml', data: container },
    { name: 'OEBPS/content.opf', data: packageDocument(spec) },
    ...(spec.chapters ?? []).map((chapter) => ({ name: `OEBPS/${chapter.href}`, data: chapterDocument(chapter) })),
    ...(spec.extra ?? []),
  ];
}

export function buildBook(spec: BookSpec, options: { zip64?: boolean } = {}): Uint8Array {
  return rawZip(bookEntries(spec), options);
}

/** A tiny valid PNG (1×1). */
export const onePixelPng = Uint8Array.from(
  atob('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=='),
  (c) => c.charCodeAt(0),
);
