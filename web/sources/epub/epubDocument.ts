import { bytesToHex } from '@noble/hashes/utils.js';
import { epubSourceTextByteLimit, exceedsUtf8Length, validateReadableDocument } from '../store/documentValidation';
import { epubId, readableDocumentId, type ReadableDocument, type ReadableSection } from '../store/readableDocument';
import { ReadableSourceError } from '../importers/readableSourceError';
import { epubError } from './epubErrors';
import { encryptedResources, refuseEncryptedText } from './epubProtection';
import { listedWarnings, resourceWarning } from './epubWarnings';
import { directoryOf, resolveReference } from './entryPaths';
import { attribute, elementText, elementsNamed, firstNamed, parseEntryXml } from './epubXml';
import { readSection, type BookReading } from './epubSections';
import { sourceTextJson } from './sourceTextJson';
import { readSvgSection } from './svgSection';
import { epubFileLimit, readZipArchive } from './zipArchive';

export const spineItemLimit = 500;
/** Fallback steps followed from a spine item to a document that can be read. */
export const fallbackStepLimit = 32;

const spineMediaTypes = new Set(['application/xhtml+xml', 'text/html']);
const svgMediaType = 'image/svg+xml';

interface ManifestItem {
  href: string;
  mediaType: string;
  fallback: string;
}

/** A manifest item that cannot be used: refused when the spine needs it, otherwise a warning. */
interface ManifestProblem {
  error: ReadableSourceError;
  warning: string;
}

type ManifestEntry = ManifestItem | ManifestProblem;

interface Manifest {
  byId: Map<string, ManifestEntry>;
  problems: ManifestProblem[];
}

function packagePath(entries: ReadonlyMap<string, Uint8Array>): string {
  if (!entries.has('META-INF/container.xml')) throw epubError('epub-malformed', 'EPUB is missing META-INF/container.xml.');
  const container = parseEntryXml(entries, 'META-INF/container.xml');
  const rootfile = firstNamed(container, 'rootfile');
  const fullPath = rootfile ? attribute(rootfile, 'full-path') : '';
  if (!fullPath) throw epubError('epub-malformed', 'EPUB container has no rootfile full-path.');
  return resolveReference(fullPath, '', fullPath);
}

function refuseFixedLayout(pkg: Document): void {
  const layout = elementsNamed(pkg, 'meta').find((meta) =>
    [attribute(meta, 'property'), attribute(meta, 'name')].some((value) => value.toLowerCase() === 'rendition:layout'),
  );
  if (layout && (attribute(layout, 'content') || elementText(layout)).toLowerCase() === 'pre-paginated') {
    throw epubError('epub-fixed-layout', 'Fixed-layout EPUBs are not supported by the reflow reader.');
  }
}

function problem(error: ReadableSourceError, reference: string, reason: string): ManifestProblem {
  return { error, warning: resourceWarning(reference, reason) };
}

/** The manifest by id; items that cannot be used are kept as problems, so only the spine's needs refuse the book. */
function manifest(pkg: Document, packageDirectory: string): Manifest {
  const byId = new Map<string, ManifestEntry>();
  const problems: ManifestProblem[] = [];
  const itemElements = elementsNamed(pkg, 'item');
  if (itemElements.length === 0) throw epubError('epub-malformed', 'EPUB manifest is empty.');
  for (const element of itemElements) {
    const id = attribute(element, 'id');
    const href = attribute(element, 'href');
    const mediaType = attribute(element, 'media-type').toLowerCase();
    let entry: ManifestEntry;
    if (!id || !href || !mediaType) {
      entry = problem(epubError('epub-malformed', 'EPUB manifest item is missing id, href, or media type.'), href || id || 'item', '缺少 id、路徑或媒體類型');
    } else if (byId.has(id)) {
      entry = problem(epubError('epub-malformed', `EPUB manifest contains duplicate id: ${id}`), id, 'id 重複');
    } else {
      try {
        entry = { href: resolveReference(href, packageDirectory, href), mediaType, fallback: attribute(element, 'fallback') };
      } catch (error) {
        if (!(error instanceof ReadableSourceError)) throw error;
        entry = problem(error, href, error.code === 'epub-unsafe-entry' ? '路徑指向書外，未載入' : '路徑無效，未載入');
      }
    }
    if ('error' in entry) problems.push(entry);
    if (id) byId.set(id, entry);
  }
  return { byId, problems };
}

/**
 * The manifest item a spine item is read from: itself when it is XHTML or HTML, else the end of
 * its fallback chain; an SVG page whose chain reaches no XHTML is read as SVG.
 */
function spineDocument(idref: string, byId: ReadonlyMap<string, ManifestEntry>): ManifestItem {
  const first = byId.get(idref);
  if (!first) throw epubError('epub-malformed', `EPUB spine references missing manifest item: ${idref}`);
  if ('error' in first) throw first.error;
  const seen = new Set([idref]);
  let item = first;
  let svgPage = first.mediaType === svgMediaType ? first : undefined;
  while (!spineMediaTypes.has(item.mediaType)) {
    const next = item.fallback ? byId.get(item.fallback) : undefined;
    if (!next && svgPage) return svgPage;
    if (!next) throw epubError('epub-unsupported', `EPUB spine item is not XHTML or HTML: ${first.mediaType}`);
    if (seen.has(item.fallback)) throw epubError('epub-malformed', `EPUB spine item fallback chain loops: ${idref}`);
    if (seen.size > fallbackStepLimit) throw epubError('epub-bounds', `EPUB spine item fallback chain exceeds ${fallbackStepLimit} steps: ${idref}`);
    if ('error' in next) throw next.error;
    seen.add(item.fallback);
    item = next;
    if (!svgPage && item.mediaType === svgMediaType) svgPage = item;
  }
  return item;
}

interface SpineDocument {
  href: string;
  svg: boolean;
}

/** The spine documents in reading order; an item listed twice is read once. */
function spine(pkg: Document, items: Manifest): SpineDocument[] {
  const element = firstNamed(pkg, 'spine');
  if (!element) throw epubError('epub-malformed', 'EPUB package has no spine.');
  const itemrefs = elementsNamed(element, 'itemref');
  if (itemrefs.length === 0) throw epubError('epub-malformed', 'EPUB spine is empty.');
  if (itemrefs.length > spineItemLimit) throw epubError('epub-bounds', 'EPUB spine contains more than 500 items.');
  const documents = new Map<string, SpineDocument>();
  for (const itemref of itemrefs) {
    const idref = attribute(itemref, 'idref');
    if (!idref) throw epubError('epub-malformed', 'EPUB spine item is missing idref.');
    const { href, mediaType } = spineDocument(idref, items.byId);
    if (!documents.has(href)) documents.set(href, { href, svg: mediaType === svgMediaType });
  }
  return [...documents.values()];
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
  // The platform hashes the file on a thread of its own while the archive is read here.
  const hashing = crypto.subtle.digest('SHA-256', bytes as Uint8Array<ArrayBuffer>);
  hashing.catch(() => undefined);
  const entries = await readZipArchive(bytes);
  const hash = bytesToHex(new Uint8Array(await hashing));
  const id = readableDocumentId('epub', hash);
  const path = packagePath(entries);
  const encrypted = encryptedResources(entries);
  refuseEncryptedText(encrypted, [path]);
  const pkg = parseEntryXml(entries, path);
  refuseFixedLayout(pkg);
  const items = manifest(pkg, directoryOf(path));
  const spineDocuments = spine(pkg, items);
  const hrefs = spineDocuments.map((document) => document.href);
  refuseEncryptedText(encrypted, hrefs);
  const book: BookReading = {
    documentId: id,
    bookTitle: bookTitle(pkg, fileName),
    entries,
    mediaTypes: new Map(
      [...items.byId.values()].flatMap((item) => ('error' in item ? [] : [[item.href, item.mediaType] as const])),
    ),
    encrypted,
    totalBlocks: 0,
    representationBytes: 0,
    warnings: items.problems.map((entry) => entry.warning),
    imageDataUrls: new Map(),
    blockIdTexts: [],
  };
  const sections: ReadableSection[] = spineDocuments.map(({ href, svg }, ordinal) =>
    svg ? readSvgSection(book, href, ordinal) : readSection(book, href, ordinal),
  );
  sections.flatMap((section) => section.blocks).forEach((block, index) => {
    block.blockId = epubId(book.blockIdTexts[index]);
  });
  const sourceText = sourceTextJson(
    sections.map((section) => ({
      spineHref: hrefs[section.ordinal],
      title: section.title,
      blockTexts: section.blocks.map((block) => block.text),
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
    ...(book.warnings.length ? { warnings: listedWarnings(book.warnings) } : {}),
  });
}

/** Reads a chosen EPUB file; a file above 10 MiB is refused before anything is read. */
export async function readEpubFile(file: File): Promise<ReadableDocument> {
  if (file.size > epubFileLimit) throw epubError('epub-bounds', 'EPUB compressed bytes exceed 10485760 bytes.');
  return parseEpubDocument(new Uint8Array(await file.arrayBuffer()), file.name);
}
