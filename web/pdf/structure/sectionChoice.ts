import { documentSectionSchema, type DocumentSection } from '../../store';
import { extractPrintedTocSections, type TocDocument } from './contentsPageSections';
import {
  buildDetectedSections,
  buildShortDocumentPageSections,
  buildShortDocumentSections,
  hasTrustworthyChapterPair,
  minUsefulDetectedSections,
  type HeadingRecord,
} from './headingSections';
import { extractDocumentOutline, type OutlineDocument } from './outlineSections';

/**
 * Which sections a book uses: its outline's, else its printed contents', else those detected
 * from its headings, else a short document's named sections, else one section per page.
 */

export type SectionOrigin = 'outline' | 'printed-toc' | 'detected' | 'short-document' | 'document-page' | 'none';

export interface ChosenSections {
  origin: SectionOrigin;
  sections: DocumentSection[];
}

export interface SectionSources {
  documentId: string;
  pageCount: number;
  /** The outline's sections (none when the book has no usable outline or reading it failed). */
  outline: readonly DocumentSection[];
  /** The printed contents' sections (none when there are none or reading them failed). */
  printedToc: readonly DocumentSection[];
  /** The heading lines the book map has collected so far. */
  headings: readonly HeadingRecord[];
}

const none: ChosenSections = { origin: 'none', sections: [] };

/**
 * A paper's title block (title, authors, affiliations, abstract) stands above the first heading
 * of its first page: it becomes a section of its own, named by the first heading above that one
 * (the title), so that the first section begins at its own heading.
 */
function withFrontMatter(chosen: ChosenSections, headings: readonly HeadingRecord[], documentId: string): ChosenSections {
  const [first] = chosen.sections;
  if (first === undefined || first.pageStart !== 0 || first.readingOrder === undefined) return chosen;
  const above = headings
    .filter((heading) => heading.kind === 'heading' && heading.pageIndex === 0 && heading.readingOrder < first.readingOrder!)
    .sort((a, b) => a.readingOrder - b.readingOrder)[0];
  const title = above?.text.replace(/\s+/gu, ' ').trim();
  if (!title) return chosen;
  const front = documentSectionSchema.parse({
    sectionId: `${first.sectionId}-front-matter`,
    documentId,
    title,
    depth: 0,
    pageStart: 0,
    pageEnd: 0,
    source: first.source,
  });
  return { ...chosen, sections: [front, ...chosen.sections] };
}

/** Sections from headings alone; a book whose map has no headings gets none. */
export function chooseHeadingSections(
  headings: readonly HeadingRecord[],
  documentId: string,
  pageCount: number,
): ChosenSections {
  if (pageCount <= 0 || !headings.some((heading) => heading.kind === 'heading')) return none;
  const detected = buildDetectedSections(headings, documentId, pageCount);
  if (detected.length >= minUsefulDetectedSections || hasTrustworthyChapterPair(detected, pageCount)) {
    return withFrontMatter({ origin: 'detected', sections: detected }, headings, documentId);
  }
  const shortDocument = buildShortDocumentSections(headings, documentId, pageCount);
  if (shortDocument.length >= 2) return withFrontMatter({ origin: 'short-document', sections: shortDocument }, headings, documentId);
  const pages = buildShortDocumentPageSections(documentId, pageCount);
  return pages.length > 0 ? { origin: 'document-page', sections: pages } : none;
}

/** The book's sections from what is known of it, in the order of preference. */
export function chooseDocumentSections(sources: SectionSources): ChosenSections {
  if (sources.outline.length > 0) return { origin: 'outline', sections: [...sources.outline] };
  if (sources.printedToc.length > 0) return { origin: 'printed-toc', sections: [...sources.printedToc] };
  return chooseHeadingSections(sources.headings, sources.documentId, sources.pageCount);
}

export interface DocumentStructure {
  outline: DocumentSection[];
  printedToc: DocumentSection[];
}

/**
 * Reads what the PDF itself says about its structure: the outline, and only when that gives no
 * sections, the printed contents pages. A failure of either counts as no sections.
 */
export async function readDocumentStructure(
  document: OutlineDocument & TocDocument,
  documentId: string,
  signal?: AbortSignal,
): Promise<DocumentStructure> {
  signal?.throwIfAborted();
  const outline = await extractDocumentOutline(document, documentId).catch(() => []);
  signal?.throwIfAborted();
  if (outline.length > 0) return { outline, printedToc: [] };
  const printedToc = await extractPrintedTocSections(document, documentId).catch(() => []);
  signal?.throwIfAborted();
  return { outline, printedToc };
}
