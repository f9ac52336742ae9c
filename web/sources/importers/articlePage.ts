/**
 * The page that the content extractor reads, copied from a captured page in one pass: what runs,
 * loads or styles is left out, so are form controls, media and anything the page hides; a table
 * that lays the page out gives up its cells as plain blocks, a table of data becomes one
 * paragraph per row, and a form becomes a plain block. The copy is built top down without
 * recursion or moving subtrees, so a table nested hundreds deep costs no more than its elements.
 */

/** Left out with their content: what runs, loads or styles, form controls, and media. */
const leftOut = new Set([
  'script', 'style', 'link', 'meta', 'base', 'iframe', 'object', 'embed', 'button', 'input', 'textarea', 'select',
  'datalist', 'img', 'svg', 'canvas', 'video', 'audio',
]);
const mediaElements = new Set(['img', 'svg', 'canvas', 'video']);
const leftOutAttributes = new Set(['src', 'srcset', 'href', 'style']);

/** Elements that make a table cell hold page layout rather than a datum. */
const layoutContent = new Set([
  'p', 'div', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'ul', 'ol', 'dl', 'blockquote', 'pre', 'section', 'article', 'header',
  'footer', 'nav', 'aside', 'main', 'form', 'fieldset', 'figure', 'address', 'hr',
]);
const rowGroups = new Set(['thead', 'tbody', 'tfoot', 'tr']);
const cells = new Set(['td', 'th']);
const headerParts = new Set(['caption', 'thead', 'th']);
const layoutRoles = new Set(['presentation', 'none']);

/** A cell with more text than this holds running text, which is layout. */
export const dataCellTextLimit = 300;

interface TableFacts {
  nested: boolean;
  layoutContent: boolean;
  header: boolean;
  rows: Element[];
  columns: number;
  cells: Element[];
  caption?: Element;
}

const collapsed = (text: string | null) => (text ?? '').replace(/\s+/g, ' ').trim();

/** Every table below `root` with what decides its kind; a read-only walk. */
function tableFacts(root: Element): Map<Element, TableFacts> {
  const tables = new Map<Element, TableFacts>();
  const pending: [Element, TableFacts | undefined][] = [[root, undefined]];
  for (let next = pending.pop(); next; next = pending.pop()) {
    const [element, owner] = next;
    const name = element.localName;
    let inside = owner;
    if (name === 'table') {
      if (owner) owner.nested = true;
      inside = { nested: false, layoutContent: false, header: false, rows: [], columns: 0, cells: [] };
      tables.set(element, inside);
    } else if (owner) {
      if (layoutContent.has(name)) owner.layoutContent = true;
      if (headerParts.has(name)) owner.header = true;
      if (cells.has(name)) owner.cells.push(element);
      if (name === 'caption') owner.caption ??= element;
      if (name === 'tr') {
        owner.rows.push(element);
        let count = 0;
        for (let child = element.firstElementChild; child; child = child.nextElementSibling) if (cells.has(child.localName)) count += 1;
        owner.columns = Math.max(owner.columns, count);
      }
    }
    for (let child = element.lastElementChild; child; child = child.previousElementSibling) pending.push([child, inside]);
  }
  return tables;
}

function isDataTable(table: Element, facts: TableFacts): boolean {
  const role = (table.getAttribute('role') ?? '').trim().toLowerCase();
  if (layoutRoles.has(role) || facts.nested || facts.layoutContent || facts.rows.length === 0) return false;
  if (facts.cells.some((cell) => collapsed(cell.textContent).length > dataCellTextLimit)) return false;
  return facts.header || (facts.rows.length >= 2 && facts.columns >= 2);
}

/** Whether the page hides an element: the `hidden` attribute, or its own style's display or visibility. */
function isHidden(element: Element): boolean {
  if (element.hasAttribute('hidden')) return true;
  if (!element.hasAttribute('style')) return false;
  const { style } = element as HTMLElement;
  return style?.display === 'none' || style?.visibility === 'hidden';
}

/** A cell whose only content is one table stands for nothing of its own. */
function holdsOnlyATable(cell: Element): boolean {
  const [only, ...rest] = Array.from(cell.children);
  if (!only || rest.length > 0 || only.localName !== 'table') return false;
  return Array.from(cell.childNodes).every((node) => node === only || node.nodeType !== Node.TEXT_NODE || !node.textContent?.trim());
}

/** The caption, then one paragraph per row with its cells' text between " | ". */
function dataRows(page: Document, facts: TableFacts): HTMLParagraphElement[] {
  const paragraph = (text: string) => Object.assign(page.createElement('p'), { textContent: text });
  const caption = collapsed(facts.caption?.textContent ?? null);
  const rows = facts.rows
    .filter((row) => !isHidden(row))
    .map((row) => Array.from(row.children).filter((cell) => cells.has(cell.localName)).map((cell) => collapsed(cell.textContent)))
    .filter((texts) => texts.some((text) => text !== ''))
    .map((texts) => paragraph(texts.join(' | ')));
  return [...(caption ? [paragraph(caption)] : []), ...rows];
}

/** A plain block in place of a cell or form, keeping the id and class the extractor weighs. */
function block(page: Document, element: Element): Element {
  const div = page.createElement('div');
  for (const name of ['id', 'class']) {
    const value = element.getAttribute(name);
    if (value !== null) div.setAttribute(name, value);
  }
  return div;
}

/** A copy of the element without its children and without handlers, addresses and style. */
function plainCopy(page: Document, element: Element): Element {
  const copy = page.importNode(element, false);
  for (const name of copy.getAttributeNames()) {
    const lower = name.toLowerCase();
    if (lower.startsWith('on') || leftOutAttributes.has(lower)) copy.removeAttribute(name);
  }
  return copy;
}

export interface ExtractorPage {
  page: Document;
  /** The page held images, drawings, video or a table of data, which the text cannot show. */
  hadMedia: boolean;
}

/** The page the extractor reads, built from the body of the captured page. */
export function extractorPage(captured: Document): ExtractorPage {
  const page = captured.implementation.createHTMLDocument(captured.title);
  const tables = tableFacts(captured.body);
  let hadMedia = false;
  const pending: [Node, Node][] = [];
  const pushChildren = (from: Node, into: Node) => {
    for (let child = from.lastChild; child; child = child.previousSibling) pending.push([child, into]);
  };
  pushChildren(captured.body, page.body);
  for (let next = pending.pop(); next; next = pending.pop()) {
    const [node, into] = next;
    if (node.nodeType === Node.TEXT_NODE) {
      into.appendChild(page.createTextNode(node.textContent ?? ''));
      continue;
    }
    if (node.nodeType !== Node.ELEMENT_NODE) continue;
    const element = node as Element;
    const name = element.localName;
    if (leftOut.has(name)) {
      hadMedia ||= mediaElements.has(name);
      continue;
    }
    if (isHidden(element) || name === 'col' || name === 'colgroup') continue;
    const facts = name === 'table' ? tables.get(element) : undefined;
    if (facts && isDataTable(element, facts)) {
      hadMedia = true;
      for (const row of dataRows(page, facts)) into.appendChild(row);
    } else if (name === 'table' || rowGroups.has(name) || ((cells.has(name) || name === 'caption') && holdsOnlyATable(element))) {
      pushChildren(element, into);
    } else {
      const copy = into.appendChild(cells.has(name) || name === 'caption' || name === 'form' ? block(page, element) : plainCopy(page, element));
      pushChildren(element, copy);
    }
  }
  return { page, hadMedia };
}
