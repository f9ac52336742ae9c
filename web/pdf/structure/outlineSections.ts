import { documentSectionSchema, type ContentBlock, type DocumentSection } from '../../store';
import { extractPageContentBlocks, type TextDocument } from '../lines/contentBlocks';
import { median } from '../lines/median';
import { selectUsefulOutlineLayer } from './outlineLayers';
import { cleanOutlineTitle, isPlaceholderOutlineTitle } from './outlineTitles';
import { isRunningHeadOrFolio } from '../lines/paragraphs';
import type { OutlineEntry } from './sectionBuilder';
import { nestNumberedSections } from './numberedChapters';

/** Reading a PDF's bookmarks into sections, and giving placeholder bookmarks the title their page shows. */

/** One bookmark as the PDF library reports it. */
export interface OutlineNode {
  title: string;
  dest: string | readonly unknown[] | null;
  items?: readonly OutlineNode[];
}

/** What outline reading needs of an opened document (pdf.js's document proxy satisfies it). */
export interface OutlineDocument extends TextDocument {
  readonly numPages: number;
  getOutline(): Promise<readonly OutlineNode[] | null>;
  getDestination(id: string): Promise<readonly unknown[] | null>;
  getPageIndex(ref: { num: number; gen: number }): Promise<number>;
}

const TALL_HEADING_FACTOR = 1.15;
const CONTINUATION_HEIGHT_TOLERANCE = 0.1;
const CONTINUATION_X_TOLERANCE = 0.01;
const MAX_CONTINUATION_LINES = 5;
const MAX_DISPLAY_TITLE_LENGTH = 180;

function isPageReference(value: unknown): value is { num: number; gen: number } {
  const ref = value as { num?: unknown; gen?: unknown } | null;
  return typeof ref === 'object' && ref !== null && typeof ref.num === 'number' && typeof ref.gen === 'number';
}

/** Resolves destinations to page indexes, asking the document once per name and per page reference. */
class DestinationResolver {
  private readonly named = new Map<string, Promise<readonly unknown[] | null>>();
  private readonly pages = new Map<string, Promise<number>>();

  constructor(private readonly document: OutlineDocument) {}

  async pageOf(dest: OutlineNode['dest']): Promise<number | null> {
    let explicit: readonly unknown[] | null = null;
    if (typeof dest === 'string') {
      let lookup = this.named.get(dest);
      if (!lookup) {
        lookup = this.document.getDestination(dest);
        this.named.set(dest, lookup);
      }
      explicit = await lookup;
    } else if (Array.isArray(dest)) {
      explicit = dest;
    }
    const target = explicit?.[0];
    if (typeof target === 'number') return Number.isInteger(target) ? target : null;
    if (!isPageReference(target)) return null;
    const key = `${target.num}:${target.gen}`;
    let page = this.pages.get(key);
    if (!page) {
      page = this.document.getPageIndex({ num: target.num, gen: target.gen });
      this.pages.set(key, page);
    }
    return page;
  }
}

/** The bookmarks flattened depth first, in document order; a node met twice is read once. */
async function outlineEntries(document: OutlineDocument, outline: readonly OutlineNode[]): Promise<OutlineEntry[]> {
  const resolver = new DestinationResolver(document);
  const entries: OutlineEntry[] = [];
  const seen = new Set<OutlineNode>();
  const pending: Array<{ node: OutlineNode; depth: number }> = [];
  const pushChildren = (nodes: readonly OutlineNode[] | undefined, depth: number) => {
    for (let i = (nodes?.length ?? 0) - 1; i >= 0; i -= 1) pending.push({ node: nodes![i], depth });
  };
  pushChildren(outline, 0);
  while (pending.length > 0) {
    const { node, depth } = pending.pop()!;
    if (seen.has(node)) continue;
    seen.add(node);
    const title = cleanOutlineTitle(typeof node.title === 'string' ? node.title : '');
    entries.push({ title, depth, pageIndex: await resolver.pageOf(node.dest) });
    pushChildren(node.items, depth + 1);
  }
  return entries;
}

/**
 * The outline's sections, possibly none. Any failure of the PDF library while reading the
 * outline or resolving a destination is passed on: the caller then treats the book as having
 * no outline.
 */
export async function extractDocumentOutline(document: OutlineDocument, documentId: string): Promise<DocumentSection[]> {
  const outline = await document.getOutline();
  if (!outline || outline.length === 0) return [];
  const entries = await outlineEntries(document, outline);
  const sections = selectUsefulOutlineLayer(entries, documentId, document.numPages);
  return nestNumberedSections(await repairPlaceholderSectionTitles(document, documentId, sections));
}

/** The title a page shows: its first heading, joined with the following lines set in the same type. */
export function displayTitleFromPageBlocks(blocks: readonly ContentBlock[]): string | undefined {
  const rest = blocks.filter((block) => !isRunningHeadOrFolio(block)).sort((a, b) => a.readingOrder - b.readingOrder);
  const start = rest.findIndex((block) => block.kind === 'heading');
  if (start < 0) return undefined;
  const heading = rest[start];
  const parts = [heading.text];
  const medianHeight = median(rest.map((block) => block.rect.height));
  if (heading.rect.height > TALL_HEADING_FACTOR * medianHeight) {
    for (const next of rest.slice(start + 1, start + 1 + MAX_CONTINUATION_LINES)) {
      const sameType =
        Math.abs(next.rect.height - heading.rect.height) <= CONTINUATION_HEIGHT_TOLERANCE * heading.rect.height &&
        Math.abs(next.rect.x - heading.rect.x) <= CONTINUATION_X_TOLERANCE;
      if (!sameType) break;
      parts.push(next.text);
    }
  }
  const title = cleanOutlineTitle(parts.join(' '));
  if (title === '' || title.length > MAX_DISPLAY_TITLE_LENGTH || isPlaceholderOutlineTitle(title)) return undefined;
  return title;
}

async function pageDisplayTitle(
  document: TextDocument,
  documentId: string,
  pageIndex: number,
): Promise<string | undefined> {
  // The page is only read for its text, which it does not hold: a cleanup would throw away the
  // drawing a view already had of it.
  try {
    const page = await document.getPage(pageIndex + 1);
    return displayTitleFromPageBlocks(await extractPageContentBlocks(page, documentId, pageIndex));
  } catch {
    return undefined;
  }
}

/** Sections whose title is a placeholder get the title their first page shows, where it shows one. */
export async function repairPlaceholderSectionTitles(
  document: TextDocument,
  documentId: string,
  sections: readonly DocumentSection[],
): Promise<DocumentSection[]> {
  const pages = [
    ...new Set(sections.filter((section) => isPlaceholderOutlineTitle(section.title)).map((s) => s.pageStart)),
  ];
  const titles = new Map<number, string>();
  for (const pageIndex of pages) {
    const title = await pageDisplayTitle(document, documentId, pageIndex);
    if (title !== undefined) titles.set(pageIndex, title);
  }
  return sections.map((section) => {
    const title = isPlaceholderOutlineTitle(section.title) ? titles.get(section.pageStart) : undefined;
    return title === undefined ? section : documentSectionSchema.parse({ ...section, title });
  });
}
