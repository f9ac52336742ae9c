import type { ReadableBlock, ReadableSection } from '../store/readableDocument';
import { epubError } from './epubErrors';
import { addBlock, addImageBlock, blockIdText, checkBounds, section, unsupportedImageFormat, type BookReading } from './epubSections';
import { imageWarning } from './epubWarnings';
import { attribute, elementText, firstNamed, localName, parseEntryXml } from './epubXml';
import { stripActiveContent } from './tableMarkup';

/**
 * An SVG page of the reading order. Its text elements are read as paragraphs and its images as
 * image blocks, in document order; a drawing with neither stands as one figure, which is not
 * shown (SVG is not drawn), under the page's title.
 */

const xlinkNamespace = 'http://www.w3.org/1999/xlink';

/** Containers whose content is never drawn where it stands. */
const undrawn = new Set(['defs', 'symbol', 'metadata', 'title', 'desc', 'clippath', 'mask', 'pattern', 'marker', 'foreignobject']);

function locator(href: string, blockIndex: number) {
  return { kind: 'epub-spine', spineHref: href, blockIndex } as const;
}

function imageReference(image: Element): string {
  return attribute(image, 'href') || (image.getAttributeNS(xlinkNamespace, 'href') ?? '').trim();
}

export function readSvgSection(book: BookReading, href: string, ordinal: number): ReadableSection {
  const document = parseEntryXml(book.entries, href);
  const root = document.documentElement;
  if (!root) throw epubError('epub-malformed', `EPUB spine item has no document root: ${href}`);
  checkBounds(root, href);
  stripActiveContent(root);
  const blocks: ReadableBlock[] = [];
  let imageNumber = 0;
  const pending: Element[] = [root];
  for (let element = pending.pop(); element; element = pending.pop()) {
    const name = localName(element);
    if (name === 'text') {
      const text = elementText(element);
      if (!text) continue;
      const index = blocks.length;
      addBlock(book, blocks, blockIdText(book, href, index, `paragraph:${text}`), {
        kind: 'paragraph',
        text,
        readingOrder: index,
        locator: locator(href, index),
      });
    } else if (name === 'image') {
      imageNumber += 1;
      addImageBlock(book, blocks, href, imageReference(element), `圖片 ${imageNumber}`);
    } else if (!undrawn.has(name)) {
      for (let child = element.lastElementChild; child; child = child.previousElementSibling) pending.push(child);
    }
  }
  if (blocks.length === 0) {
    book.warnings.push(imageWarning(href, unsupportedImageFormat));
    const alt = elementText(firstNamed(document, 'title')) || '圖片 1';
    addBlock(book, blocks, blockIdText(book, href, 0, `image:${alt}`), { kind: 'image', text: alt, readingOrder: 0, locator: locator(href, 0), alt });
  }
  return section(book, document, href, ordinal, blocks);
}
