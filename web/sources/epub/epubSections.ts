import { epubId, type ReadableBlock, type ReadableSection } from '../store/readableDocument';
import { utf8Length } from '../store/documentValidation';
import { ReadableSourceError } from '../importers/readableSourceError';
import { epubError } from './epubErrors';
import { directoryOf, resolveReference } from './entryPaths';
import { elementText, firstNamed, localName, parseEntryXml } from './epubXml';
import { imageWarning } from './epubWarnings';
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
export const unsupportedImageFormat = '只支援 PNG、JPEG 與 WebP；SVG 與其他格式未載入';
const imageTypesByExtension: Record<string, string> = { png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', webp: 'image/webp' };

/** What all sections of one import share: entries, manifest types, counters, warnings and image data. */
export interface BookReading {
  documentId: string;
  bookTitle: string;
  entries: ReadonlyMap<string, Uint8Array>;
  mediaTypes: ReadonlyMap<string, string>;
  /** Archive paths that the book's encryption file names; such images are not shown. */
  encrypted: ReadonlySet<string>;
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

/** Checks the size and depth of a spine document; answers whether it holds any MathML. */
export function checkBounds(root: Element, href: string): boolean {
  let count = 0;
  let hasMath = false;
  const pending: [Element, number][] = [[root, 0]];
  for (let next = pending.pop(); next; next = pending.pop()) {
    const [element, depth] = next;
    count += 1;
    if (count > spineElementLimit) throw epubError('epub-bounds', `EPUB spine ${href} contains more than 20000 DOM elements.`);
    if (depth > spineDepthLimit) throw epubError('epub-bounds', `EPUB spine ${href} exceeds the 512-level DOM depth limit.`);
    hasMath ||= localName(element) === 'math';
    for (let child = element.firstElementChild; child; child = child.nextElementSibling) pending.push([child, depth + 1]);
  }
  return hasMath;
}

/**
 * Elements that stand as blocks of their own beside running text; any other element inside a
 * container that holds text directly is part of that text.
 */
const blockLevel = new Set([
  ...blockElements, 'math', 'div', 'section', 'article', 'aside', 'header', 'footer', 'nav', 'main', 'ul', 'ol', 'dl', 'dt', 'dd',
  'figure', 'figcaption', 'hr', 'address', 'details', 'summary', 'hgroup', 'fieldset', 'form', 'center', 'caption', 'body',
]);

const nonSpace = /\S/;

/** Whether text stands directly in the element, beside its child elements. */
function holdsText(element: Element): boolean {
  for (let node = element.firstChild; node; node = node.nextSibling) {
    if ((node.nodeType === Node.TEXT_NODE || node.nodeType === Node.CDATA_SECTION_NODE) && nonSpace.test(node.nodeValue ?? '')) return true;
  }
  return false;
}

/** A run of text and inline elements standing directly in a container: one paragraph. */
type TextRun = Node[];
type Candidate = Element | TextRun;

/** The runs and block-level children of a container that holds text directly, in order. */
function mixedContent(container: Element): Candidate[] {
  const parts: Candidate[] = [];
  let run: TextRun = [];
  const flush = () => {
    if (run.length) parts.push(run);
    run = [];
  };
  for (let node = container.firstChild; node; node = node.nextSibling) {
    if (node.nodeType === Node.ELEMENT_NODE && blockLevel.has(localName(node as Element))) {
      flush();
      parts.push(node as Element);
    } else {
      run.push(node);
    }
  }
  flush();
  return parts;
}

/**
 * The elements and text runs that become blocks, in document order: block elements and `math`
 * whole, text standing directly in a container as runs, leaf elements with text.
 */
function candidates(root: Element): Candidate[] {
  const found: Candidate[] = [];
  const pending: Candidate[] = [root];
  for (let next = pending.pop(); next; next = pending.pop()) {
    if (Array.isArray(next)) {
      found.push(next);
      continue;
    }
    const element = next;
    const name = localName(element);
    if (blockElements.has(name) || name === 'math' || (element.childElementCount === 0 && elementText(element))) {
      found.push(element);
    } else if (element.childElementCount > 0 && holdsText(element)) {
      const parts = mixedContent(element);
      for (let index = parts.length - 1; index >= 0; index -= 1) pending.push(parts[index]);
    } else {
      for (let child = element.lastElementChild; child; child = child.previousElementSibling) pending.push(child);
    }
  }
  return found;
}

/** MathML as one inline run: its `alttext`, else its text in order without annotations. */
function mathText(math: Element): string {
  const alttext = (math.getAttribute('alttext') ?? '').trim();
  if (alttext) return alttext;
  let text = '';
  const pending: Node[] = [math];
  for (let node = pending.pop(); node; node = pending.pop()) {
    if (node.nodeType === Node.TEXT_NODE || node.nodeType === Node.CDATA_SECTION_NODE) text += node.nodeValue ?? '';
    else if (node.nodeType === Node.ELEMENT_NODE && !localName(node as Element).startsWith('annotation')) {
      for (let child = node.lastChild; child; child = child.previousSibling) pending.push(child);
    }
  }
  return text;
}

const looseSpace = /\s+/g;

/** The text of nodes in order, with each `math` read as `mathText`; white space collapsed and trimmed. */
function readingText(nodes: readonly Node[]): string {
  let text = '';
  const pending = [...nodes].reverse();
  for (let node = pending.pop(); node; node = pending.pop()) {
    if (node.nodeType === Node.TEXT_NODE || node.nodeType === Node.CDATA_SECTION_NODE) {
      text += node.nodeValue ?? '';
    } else if (node.nodeType === Node.ELEMENT_NODE) {
      if (localName(node as Element) === 'math') text += mathText(node as Element);
      else for (let child = node.lastChild; child; child = child.previousSibling) pending.push(child);
    }
  }
  return text.replace(looseSpace, ' ').trim();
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

function imageSource(book: BookReading, source: string, href: string, alt: string): ImageSource {
  const warn = (path: string, reason: string): ImageSource => {
    book.warnings.push(imageWarning(path, reason));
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
  if (book.encrypted.has(path)) return warn(path, '圖片已加密，未載入');
  const extension = path.slice(path.lastIndexOf('.') + 1).toLowerCase();
  const type = acceptedImageTypes[book.mediaTypes.get(path) ?? ''] ?? imageTypesByExtension[extension];
  if (!type) return warn(path, unsupportedImageFormat);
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

export function addBlock(book: BookReading, blocks: ReadableBlock[], idText: string, block: UnnamedBlock): void {
  const bytes = utf8Length(block.text) + (block.sourceHtml ? utf8Length(block.sourceHtml) : 0) + (block.imageDataUrl?.length ?? 0);
  ensureRoom(book, bytes);
  book.totalBlocks += 1;
  book.representationBytes += bytes;
  book.blockIdTexts.push(idText);
  blocks.push({ blockId: '', ...block });
}

/** The text a block's id is derived from. */
export function blockIdText(book: BookReading, href: string, index: number, rest: string): string {
  return `${book.documentId}:block:${href}:${index}:${rest}`;
}

/**
 * Appends the image block of an image with its source as written (possibly empty) and its
 * alternative text; an image that cannot be shown keeps its block, without data, and a warning.
 */
export function addImageBlock(book: BookReading, blocks: ReadableBlock[], href: string, source: string, alt: string): void {
  ensureRoom(book, 0);
  const index = blocks.length;
  const { dataUrl } = imageSource(book, source, href, alt);
  addBlock(book, blocks, blockIdText(book, href, index, `image:${alt}`), {
    kind: 'image',
    text: alt,
    readingOrder: index,
    locator: { kind: 'epub-spine', spineHref: href, blockIndex: index },
    alt,
    ...(dataUrl ? { imageDataUrl: dataUrl } : {}),
  });
}

/** The section of a spine document from its blocks, titled by the document's title, else its first heading, else the book's. */
export function section(book: BookReading, document: Document, href: string, ordinal: number, blocks: ReadableBlock[]): ReadableSection {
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

/** One section of the book from the spine document at `href`; its block ids are left to fill in. */
export function readSection(book: BookReading, href: string, ordinal: number): ReadableSection {
  const document = parseEntryXml(book.entries, href);
  const root = firstNamed(document, 'body') ?? document.documentElement;
  if (!root) throw epubError('epub-malformed', `EPUB spine item has no document root: ${href}`);
  const hasMath = checkBounds(root, href);
  stripActiveContent(root);
  const blocks: ReadableBlock[] = [];
  let imageNumber = 0;
  const idText = (index: number, rest: string) => blockIdText(book, href, index, rest);
  for (const candidate of candidates(root)) {
    const index = blocks.length;
    const locator = { kind: 'epub-spine', spineHref: href, blockIndex: index } as const;
    const name = Array.isArray(candidate) ? '' : localName(candidate);
    if (!Array.isArray(candidate) && name === 'table') {
      ensureRoom(book, 0);
      const caption = elementText(firstNamed(candidate, 'caption')) || '表格';
      addBlock(book, blocks, idText(index, `table:${caption}`), {
        kind: 'source-table',
        text: caption,
        readingOrder: index,
        locator,
        sourceHtml: sanitizedTableMarkup(candidate),
      });
    } else if (!Array.isArray(candidate) && name === 'img') {
      imageNumber += 1;
      const alt = (candidate.getAttribute('alt') ?? '').trim() || `圖片 ${imageNumber}`;
      addImageBlock(book, blocks, href, (candidate.getAttribute('src') ?? '').trim(), alt);
    } else {
      const text = Array.isArray(candidate) || hasMath ? readingText(Array.isArray(candidate) ? candidate : [candidate]) : elementText(candidate);
      if (!text) continue;
      const kind = headingElements.has(name) ? 'heading' : 'paragraph';
      addBlock(book, blocks, idText(index, `${kind}:${text}`), { kind, text, readingOrder: index, locator });
    }
  }
  return section(book, document, href, ordinal, blocks);
}
