import { descendants, localName } from './epubXml';

/** Removing what is active from spine documents, and the markup kept for a table. */

const activeElements = new Set(['script', 'style', 'iframe', 'object', 'embed', 'link', 'meta', 'base']);

const tableAddressAttributes = new Set(['style', 'href', 'src', 'srcset', 'background', 'action', 'formaction', 'poster']);

function removeAttributes(element: Element, remove: (lowerName: string, lowerLocalName: string) => boolean): void {
  if (!element.hasAttributes()) return;
  for (const name of element.getAttributeNames()) {
    const lower = name.toLowerCase();
    if (remove(lower, lower.split(':').pop() ?? lower)) element.removeAttribute(name);
  }
}

/**
 * Removes the active elements below `root` with their content, and from `root` and every
 * remaining element the attributes that `remove` names.
 */
function strip(root: Element, remove: (lowerName: string, lowerLocalName: string) => boolean): void {
  removeAttributes(root, remove);
  for (const element of [...descendants(root)]) {
    if (activeElements.has(localName(element))) element.remove();
    else removeAttributes(element, remove);
  }
}

/** Removes the active elements below `root` and every "on…" or style attribute. */
export function stripActiveContent(root: Element): void {
  strip(root, (name) => name.startsWith('on') || name === 'style');
}

/** CDATA becomes text; comments and processing instructions are dropped. */
function flattenSpecialNodes(root: Element): void {
  const owner = root.ownerDocument;
  const pending: Node[] = [root];
  for (let node = pending.pop(); node; node = pending.pop()) {
    for (let child = node.firstChild, following = child?.nextSibling ?? null; child; child = following, following = child?.nextSibling ?? null) {
      if (child.nodeType === Node.CDATA_SECTION_NODE) child.replaceWith(owner.createTextNode(child.nodeValue ?? ''));
      else if (child.nodeType === Node.COMMENT_NODE || child.nodeType === Node.PROCESSING_INSTRUCTION_NODE) child.remove();
      else if (child.nodeType === Node.ELEMENT_NODE) pending.push(child);
    }
  }
}

/** The sanitised markup of a table, beginning with its start tag; images in it lose their sources. */
export function sanitizedTableMarkup(table: Element): string {
  const copy = table.cloneNode(true) as Element;
  flattenSpecialNodes(copy);
  strip(copy, (name, local) => name.startsWith('on') || local.startsWith('on') || tableAddressAttributes.has(local));
  return new XMLSerializer().serializeToString(copy);
}
