import { bytesToHex } from '@noble/hashes/utils.js';
import { epubSourceTextByteLimit, exceedsUtf8Length, validateReadableDocument } from '../store/documentValidation';
import { epubIds, readableDocumentId, type ReadableDocument, type ReadableSection } from '../store/readableDocument';
import { epubError } from './epubErrors';
import { directoryOf, resolveReference } from './entryPaths';
import { attribute, elementText, elementsNamed, firstNamed, parseEntryXml } from './epubXml';
import { readSection, type BookReading } from './epubSections';
import { epubFileLimit, readZipArchive } from './zipArchive';

export const spineItemLimit = 500;

const spineMediaTypes = new Set(['application/xhtml+xml', 'text/html']);
const protectionFiles = new Set(['meta-inf/encryption.xml', 'meta-inf/rights.xml']);

interface ManifestItem {
  href: string;
  mediaType: string;
}

function packagePath(entries: ReadonlyMap<string, Uint8Array>): string {
  if (!entries.has('META-INF/container.xml')) throw epubError('epub-malformed', 'EPUB is missing META-INF/container.xml.');
  const container = parseEntryXml(entries, 'META-INF/container.xml');
  const rootfile = firstNamed(container, 'rootfile');
  const fullPath = rootfile ? attribute(rootfile, 'full-path') : '';
  if (!fullPath) throw epubError('epub-malformed', 'EPUB container has no rootfile full-path.');
  return resolveReference(fullPath, '', fullPath);
}

function refuseProtectedOrFixed(entries: ReadonlyMap<string, Uint8Array>, pkg: Document): void {
  for (const name of entries.keys()) {
    if (protectionFiles.has(name.toLowerCase())) {
      throw epubError('epub-encrypted', 'Encrypted or DRM-protected EPUBs are not supported for local reading.');
    }
  }
  const layout = elementsNamed(pkg, 'meta').find((meta) =>
    [attribute(meta, 'property'), attribute(meta, 'name')].some((value) => value.toLowerCase() === 'rendition:layout'),
  );
  if (layout && (attribute(layout, 'content') || elementText(layout)).toLowerCase() === 'pre-paginated') {
    throw epubError('epub-fixed-layout', 'Fixed-layout EPUBs are not supported by the reflow reader.');
  }
}

function manifest(pkg: Document, packageDirectory: string): Map<string, ManifestItem> {
  const items = new Map<string, ManifestItem>();
  for (const item of elementsNamed(pkg, 'item')) {
    const id = attribute(item, 'id');
    const href = attribute(item, 'href');
    const mediaType = attribute(item, 'media-type').toLowerCase();
    if (!id || !href || !mediaType) throw epubError('epub-malformed', 'EPUB manifest item is missing id, href, or media type.');
    if (items.has(id)) throw epubError('epub-malformed', `EPUB manifest contains duplicate id: ${id}`);
    items.set(id, { href: resolveReference(href, packageDirectory, href), mediaType });
  }
  if (items.size === 0) throw epubError('epub-malformed', 'EPUB manifest is empty.');
  return items;
}

/** The spine documents in reading order; an item listed twice is read once. */
function spine(pkg: Document, items: ReadonlyMap<string, ManifestItem>): string[] {
  const element = firstNamed(pkg, 'spine');
  if (!element) throw epubError('epub-malformed', 'EPUB package has no spine.');
  const itemrefs = elementsNamed(element, 'itemref');
  if (itemrefs.length === 0) throw epubError('epub-malformed', 'EPUB spine is empty.');
  if (itemrefs.length > spineItemLimit) throw epubError('epub-bounds', 'EPUB spine contains more than 500 items.');
  const hrefs = new Set<string>();
  for (const itemref of itemrefs) {
    const idref = attribute(itemref, 'idref');
    if (!idref) throw epubError('epub-malformed', 'EPUB spine item is missing idref.');
    const item = items.get(idref);
    if (!item) throw epubError('epub-malformed', `EPUB spine references missing manifest item: ${idref}`);
    if (!spineMediaTypes.has(item.mediaType)) throw epubError('epub-unsupported', `EPUB spine item is not XHTML or HTML: ${item.mediaType}`);
    hrefs.add(item.href);
  }
  return [...hrefs];
}

function bookTitle(pkg: Document, fileName: string): string {
  const title = elementText(firstNamed(pkg, 'title'));
  if (title) return title;
  const lastSegment = fileName.replaceAll('\\', '/').split('/').pop() ?? '';
  const dot = lastSegment.lastIndexOf('.');
  return (dot > 0 ? lastSegment.slice(0, dot) : lastSegment).trim() || 'EPUB';
}

/** Reads an EPUB book from its bytes into an "epub" readable document. */
export async function parseEpubDocument(bytes: Uint8Array, fileName = 'book.epub'): Promise<ReadableDocument> {
  const hash = bytesToHex(new Uint8Array(await crypto.subtle.digest('SHA-256', bytes as Uint8Array<ArrayBuffer>)));
  const id = readableDocumentId('epub', hash);
  const entries = readZipArchive(bytes);
  const path = packagePath(entries);
  const pkg = parseEntryXml(entries, path);
  refuseProtectedOrFixed(entries, pkg);
  const items = manifest(pkg, directoryOf(path));
  const hrefs = spine(pkg, items);
  const book: BookReading = {
    documentId: id,
    bookTitle: bookTitle(pkg, fileName),
    entries,
    mediaTypes: new Map([...items.values()].map((item) => [item.href, item.mediaType])),
    totalBlocks: 0,
    representationBytes: 0,
    warnings: [],
    imageDataUrls: new Map(),
    blockIdTexts: [],
  };
  const sections: ReadableSection[] = hrefs.map((href, ordinal) => readSection(book, href, ordinal));
  const blockIds = await epubIds(book.blockIdTexts);
  sections.flatMap((section) => section.blocks).forEach((block, index) => {
    block.blockId = blockIds[index];
  });
  const sourceText = JSON.stringify(
    sections.map((section) => ({
      spineHref: hrefs[section.ordinal],
      title: section.title,
      text: section.blocks.map((block) => block.text).join('\n\n'),
    })),
  );
  if (exceedsUtf8Length(sourceText, epubSourceTextByteLimit)) throw epubError('epub-bounds', 'EPUB readable text exceeds 41943040 bytes.');
  return validateReadableDocument({
    id,
    hash,
    format: 'epub',
    title: book.bookTitle,
    sections,
    sourceLocator: { kind: 'file', name: fileName },
    sourceText,
    ...(book.warnings.length ? { warnings: book.warnings } : {}),
  });
}

/** Reads a chosen EPUB file; a file above 10 MiB is refused before anything is read. */
export async function readEpubFile(file: File): Promise<ReadableDocument> {
  if (file.size > epubFileLimit) throw epubError('epub-bounds', 'EPUB compressed bytes exceed 10485760 bytes.');
  return parseEpubDocument(new Uint8Array(await file.arrayBuffer()), file.name);
}
