import {
  PDFArray,
  PDFDict,
  PDFDocument,
  PDFHexString,
  PDFName,
  PDFNumber,
  PDFRef,
  PDFString,
  type PDFContext,
} from 'pdf-lib';

/**
 * Adds bookmarks, named destinations and page labels to a test PDF. pdf-lib has no outline
 * API, so the outline dictionaries are written here directly.
 */

export interface OutlineItemSpec {
  title: string;
  /** 0-based page of an explicit destination to a page of the document. */
  page?: number;
  /** A named destination (looked up in the catalog's /Dests). */
  named?: string;
  /** An explicit destination whose first element is this plain number (the page index). */
  pageNumber?: number;
  /** An explicit destination whose first element refers to an object that is not a page. */
  notAPage?: boolean;
  children?: OutlineItemSpec[];
}

export interface PageLabelRange {
  /** 0-based first page of the range. */
  startPage: number;
  /** D decimal, r/R roman, a/A letters; absent: prefix only. */
  style?: 'D' | 'r' | 'R' | 'a' | 'A';
  prefix?: string;
  start?: number;
}

export interface DocumentStructureSpec {
  outline?: OutlineItemSpec[];
  /** Named destinations: name → 0-based page. */
  namedDestinations?: Record<string, number>;
  pageLabels?: PageLabelRange[];
  /** Makes the last root's /Next point back at the first root (a damaged outline). */
  cyclicRoots?: boolean;
  /** Makes the last child of every item point back at its parent with /Next (a damaged outline). */
  cyclicChildren?: boolean;
}

function destination(context: PDFContext, pageRefs: PDFRef[], item: OutlineItemSpec): PDFArray | PDFString | undefined {
  if (item.named !== undefined) return PDFString.of(item.named);
  if (item.page !== undefined) return context.obj([pageRefs[item.page], PDFName.of('Fit')]);
  if (item.pageNumber !== undefined) return context.obj([PDFNumber.of(item.pageNumber), PDFName.of('Fit')]);
  if (item.notAPage) return context.obj([context.register(context.obj({ Type: 'Annot' })), PDFName.of('Fit')]);
  return undefined;
}

/** Writes the items under `parent` and returns their refs and the number of all descendants. */
function writeItems(
  context: PDFContext,
  pageRefs: PDFRef[],
  items: readonly OutlineItemSpec[],
  parent: PDFRef,
  cyclicChildren = false,
): { refs: PDFRef[]; count: number } {
  const refs = items.map(() => context.nextRef());
  let count = items.length;
  items.forEach((item, i) => {
    const dict = context.obj({}) as PDFDict;
    dict.set(PDFName.of('Title'), PDFHexString.fromText(item.title));
    dict.set(PDFName.of('Parent'), parent);
    if (i > 0) dict.set(PDFName.of('Prev'), refs[i - 1]);
    if (i + 1 < refs.length) dict.set(PDFName.of('Next'), refs[i + 1]);
    const dest = destination(context, pageRefs, item);
    if (dest) dict.set(PDFName.of('Dest'), dest);
    if (item.children && item.children.length > 0) {
      const children = writeItems(context, pageRefs, item.children, refs[i], cyclicChildren);
      if (cyclicChildren) {
        (context.lookup(children.refs[children.refs.length - 1]) as PDFDict).set(PDFName.of('Next'), refs[i]);
      }
      dict.set(PDFName.of('First'), children.refs[0]);
      dict.set(PDFName.of('Last'), children.refs[children.refs.length - 1]);
      dict.set(PDFName.of('Count'), PDFNumber.of(children.count));
      count += children.count;
    }
    context.assign(refs[i], dict);
  });
  return { refs, count };
}

function pageLabelDict(context: PDFContext, range: PageLabelRange): PDFDict {
  const dict = context.obj({}) as PDFDict;
  if (range.style) dict.set(PDFName.of('S'), PDFName.of(range.style));
  if (range.prefix !== undefined) dict.set(PDFName.of('P'), PDFHexString.fromText(range.prefix));
  if (range.start !== undefined) dict.set(PDFName.of('St'), PDFNumber.of(range.start));
  return dict;
}

/** The PDF with the given outline, named destinations and page labels added. */
export async function addDocumentStructure(bytes: Uint8Array, spec: DocumentStructureSpec): Promise<Uint8Array> {
  const document = await PDFDocument.load(bytes);
  const context = document.context;
  const pageRefs = document.getPages().map((page) => page.ref);
  if (spec.outline && spec.outline.length > 0) {
    const outlinesRef = context.nextRef();
    const { refs, count } = writeItems(context, pageRefs, spec.outline, outlinesRef, spec.cyclicChildren);
    if (spec.cyclicRoots) {
      (context.lookup(refs[refs.length - 1]) as PDFDict).set(PDFName.of('Next'), refs[0]);
    }
    context.assign(
      outlinesRef,
      context.obj({ Type: 'Outlines', First: refs[0], Last: refs[refs.length - 1], Count: count }),
    );
    document.catalog.set(PDFName.of('Outlines'), outlinesRef);
  }
  if (spec.namedDestinations) {
    const dests = context.obj({}) as PDFDict;
    for (const [name, page] of Object.entries(spec.namedDestinations)) {
      dests.set(PDFName.of(name), context.obj([pageRefs[page], PDFName.of('Fit')]));
    }
    document.catalog.set(PDFName.of('Dests'), context.register(dests));
  }
  if (spec.pageLabels) {
    const nums: Array<PDFNumber | PDFDict> = [];
    for (const range of spec.pageLabels) nums.push(PDFNumber.of(range.startPage), pageLabelDict(context, range));
    document.catalog.set(PDFName.of('PageLabels'), context.obj({ Nums: context.obj(nums) }));
  }
  return document.save({ useObjectStreams: false });
}

/** A document of `pageCount` pages, each showing a small page number near its foot. */
export function numberedPages(pageCount: number): Array<{ texts: Array<{ text: string; x: number; y: number }> }> {
  return Array.from({ length: pageCount }, (_, i) => ({ texts: [{ text: `page ${i + 1}`, x: 280, y: 700 }] }));
}
