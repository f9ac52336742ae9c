import { decodeByByteOrderMark } from '../importers/sourceText';
import { epubError } from './epubErrors';

/** Entry text, XML parsing and element lookup by local name. */

export function localName(element: Element): string {
  return element.localName.toLowerCase();
}

/**
 * Every element below `root` in document order, walked by sibling and parent links (live
 * element collections are quadratic in some DOMs). Collect before removing anything.
 */
export function* descendants(root: Document | Element): Generator<Element> {
  let next: Element | null = root.firstElementChild;
  while (next) {
    const element: Element = next;
    yield element;
    next = element.firstElementChild;
    for (let climb: Element | null = element; !next && climb && climb !== root; climb = climb.parentElement) {
      next = climb.nextElementSibling;
    }
  }
}

/** Every element named `name` below `root`, in document order. */
export function elementsNamed(root: Document | Element, name: string): Element[] {
  return [...descendants(root)].filter((element) => localName(element) === name);
}

export function firstNamed(root: Document | Element, name: string): Element | undefined {
  for (const element of descendants(root)) {
    if (localName(element) === name) return element;
  }
  return undefined;
}

/** A white-space run that is not already a single space. */
const looseSpace = /\s{2,}|[^\S ]/g;

/** Text content with white space collapsed and trimmed. */
export function elementText(element: Element | undefined): string {
  return (element?.textContent ?? '').replace(looseSpace, ' ').trim();
}

export function attribute(element: Element, name: string): string {
  return (element.getAttribute(name) ?? '').trim();
}

/** An entry's text, decoded by byte-order mark (UTF-8 without one; invalid bytes become U+FFFD). */
export function entryText(entries: ReadonlyMap<string, Uint8Array>, path: string): string {
  const bytes = entries.get(path);
  if (!bytes) throw epubError('epub-malformed', `EPUB is missing required entry: ${path}`);
  return decodeByByteOrderMark(bytes, false);
}

/** Parses an entry as XML, also a spine document declared as HTML. */
export function parseEntryXml(entries: ReadonlyMap<string, Uint8Array>, path: string): Document {
  const text = entryText(entries, path);
  if (typeof DOMParser === 'undefined') {
    throw epubError('epub-unsupported', 'This environment does not provide a local XML parser.');
  }
  const document = new DOMParser().parseFromString(text, 'application/xml');
  if (document.getElementsByTagName('parsererror').length > 0) {
    throw epubError('epub-malformed', `EPUB XML is malformed: ${path}`);
  }
  return document;
}
