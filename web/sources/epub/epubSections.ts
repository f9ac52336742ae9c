import { epubId, type ReadableBlock, type ReadableSection } from '../store/readableDocument';
import { utf8Length } from '../store/documentValidation';
import { ReadableSourceError } from '../importers/readableSourceError';
import { epubError } from './epubErrors';
import { directoryOf, resolveReference } from './entryPaths';
import { elementText, firstNamed, localName, parseEntryXml } from './epubXml';
import { sanitizedTableMarkup, stripActiveContent } from './tableMarkup';

export const spineElementLimit = 20_000;
export const spineDepthLimit = 512;
export const blockLimit = 20_000;
export const representationLimit = 62_914_560;

const blockElements = new Set(['table', 'img', 'p', 'li', 'blockquote', 'pre', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6']);
const headingElements = new Set(['h1', 'h2', 'h3', 'h4', 'h5', 'h6']);
const acceptedImageTypes: Record<string, string> = {
  'image/png': 'image/png',
  'image/jpeg': 'image/jpeg',
  'image/jpg': 'image/jpeg',
  'image/webp': 'image/webp',
};
const imageTypesByExtension: Record<string, string> = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', webp: 'image/webp' };

/** What all sections of one import share: entries, manifest types, counters, warnings and image data. */
export interface BookReading {
  documentId: string;
  bookTitle: string;
  entries: ReadonlyMap<string, Uint8Array>;
  mediaTypes: ReadonlyMap<string, string>;
  totalBlocks: number;
  representationBytes: number;
  warnings: string[];
  imageDataUrls: Map<string, string>;
  /** The text each block's id is derived from, in reading order; the ids are filled in at the end. */
  blockIdTexts: string[];
}

function base64(bytes: Uint8Array): string {
  let binary = '';
  for (let offset = 0; offset < bytes.length; offset += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(offset, offset + 0x8000));
  }
  return btoa(binary);
}

function checkBounds(root: Element, href: string): void {
  let count = 0;
  const pending: [Element, number][] = [[root, 0]];
  for (let next = pending.pop(); next; next = pending.pop()) {
    const [element, depth] = next;
    count += 1;
    if (count > spineElementLimit) throw epubError('epub-bounds', `EPUB spine ${href} contains more than 20000 DOM elements.`);
    if (depth > spineDepthLimit) throw epubError('epub-bounds', `EPUB spine ${href} exceeds the 512-level DOM depth limit.`);
    for (let child = element.firstElementChild; child; child = child.nextElementSibling) pending.push([child, depth + 1]);
  }
}

/** The elements that become blocks, in document order. */
function candidates(root: Element): Element[] {
  const found: Element[] = [];
  const pending: Element[] = [root];
  for (let element = pending.pop(); element; element = pending.pop()) {
    const name = localName(element);
    if (blockElements.has(name) || (element.childElementCount === 0 && elementText(element))) {
      found.push(element);
    } else {
      for (let child = element.lastElementChild; child; child = child.previousElementSibling) pending.push(child);
    }
  }
  if (found.length === 0 && elementText(root)) return [root];
  return found;
}

function ensureRoom(book: BookReading, bytes: number): void {
  if (book.totalBlocks >= blockLimit) throw epubError('epub-bounds', 'EPUB contains more than 20000 readable blocks.');
  if (book.representationBytes + bytes > representationLimit) {
    throw epubError('epub-bounds', 'EPUB readable representation exceeds 62914560 bytes.');
  }
}

interface ImageSource {
  dataUrl?: string;
}

function imageSource(book: BookReading, image: Element, href: string, alt: string): ImageSource {
  const source = (image.getAttribute('src') ?? '').trim();
  const warn = (path: string, reason: string): ImageSource => {
    book.warnings.push(`略過不支援的 EPUB 圖片「${path}」：${reason}`);
    return {};
  };
  if (!source) return warn(href, '缺少圖片路徑');
  let path: string;
  try {
    path = resolveReference(source, directoryOf(href), `${href}#${source}`);
  } catch (error) {
    if (error instanceof ReadableSourceError && error.code === 'epub-unsafe-entry') return warn(source, '圖片路徑不安全，未載入');
    throw error;
  }
  const extension = path.slice(path.lastIndexOf('.') + 1).toLowerCase();
  const type = acceptedImageTypes[book.mediaTypes.get(path) ?? ''] ?? imageTypesByExtension[extension];
  if (!type) return warn(path, '只支援 PNG、JPEG 與 WebP；SVG 與其他格式未載入');
  const bytes = book.entries.get(path);
  if (!bytes) return warn(path, '找不到本機 ZIP 圖片資源');
  const cached = book.imageDataUrls.get(path);
  const prefix = `data:${type};base64,`;
  ensureRoom(book, utf8Length(alt) + (cached?.length ?? prefix.length + 4 * Math.ceil(bytes.length / 3)));
  const dataUrl = cached ?? prefix + base64(bytes);
  book.imageDataUrls.set(path, dataUrl);
  return { dataUrl };
}

type UnnamedBlock = Omit<ReadableBlock, 'blockId'>;

function addBlock(book: BookReading, blocks: ReadableBlock[], idText: string, block: UnnamedBlock): void {
  const bytes = utf8Length(block.text) + (block.sourceHtml ? utf8Length(block.sourceHtml) : 0) + (block.imageDataUrl?.length ?? 0);
  ensureRoom(book, bytes);
  book.totalBlocks += 1;
  book.representationBytes += bytes;
  book.blockIdTexts.push(idText);
  blocks.push({ blockId: '', ...block });
}

/** One section of the book from the spine document at `href`; its block ids are left to fill in. */
export function readSection(book: BookReading, href: string, ordinal: number): ReadableSection {
  const document = parseEntryXml(book.entries, href);
  const root = firstNamed(document, 'body') ?? document.documentElement;
  if (!root) throw epubError('epub-malformed', `EPUB spine item has no document root: ${href}`);
  checkBounds(root, href);
  stripActiveContent(root);
  const blocks: ReadableBlock[] = [];
  let imageNumber = 0;
  const idText = (index: number, rest: string) => `${book.documentId}:block:${href}:${index}:${rest}`;
  for (const candidate of candidates(root)) {
    const index = blocks.length;
    const locator = { kind: 'epub-spine', spineHref: href, blockIndex: index } as const;
    const name = localName(candidate);
    if (name === 'table') {
      ensureRoom(book, 0);
      const caption = elementText(firstNamed(candidate, 'caption')) || '表格';
      addBlock(book, blocks, idText(index, `table:${caption}`), {
        kind: 'source-table',
        text: caption,
        readingOrder: index,
        locator,
        sourceHtml: sanitizedTableMarkup(candidate),
      });
    } else if (name === 'img') {
      ensureRoom(book, 0);
      imageNumber += 1;
      const alt = (candidate.getAttribute('alt') ?? '').trim() || `圖片 ${imageNumber}`;
      const { dataUrl } = imageSource(book, candidate, href, alt);
      addBlock(book, blocks, idText(index, `image:${alt}`), {
        kind: 'image',
        text: alt,
        readingOrder: index,
        locator,
        alt,
        ...(dataUrl ? { imageDataUrl: dataUrl } : {}),
      });
    } else {
      const text = elementText(candidate);
      if (!text) continue;
      const kind = headingElements.has(name) ? 'heading' : 'paragraph';
      addBlock(book, blocks, idText(index, `${kind}:${text}`), { kind, text, readingOrder: index, locator });
    }
  }
  const title =
    elementText(firstNamed(document, 'title')) || blocks.find((block) => block.kind === 'heading')?.text || book.bookTitle;
  return {
    sectionId: epubId(`${book.documentId}:section:${ordinal}:${href}`),
    title,
    depth: 0,
    ordinal,
    blocks,
  };
}
