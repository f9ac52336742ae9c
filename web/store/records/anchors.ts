import type { z } from 'zod';
import { hashText } from './hashes';
import { randomId } from './identifiers';
import { leadingUnits, trailingUnits } from '../text/codePoints';
import {
  sourceAnchorSchema,
  type AnchorQuote,
  type ContentBlock,
  type NormalizedRect,
  type SourceAnchor,
} from './schemas';

/** Source anchors: where a selection, note or card sits in the book, and the quote around it. */

export const quoteContextLength = 80;

/** Replaces every run of white space by one space and trims the result. */
export function collapseWhitespace(text: string): string {
  return text.replace(/\s+/gu, ' ').trim();
}

export type AnchorFields = Omit<z.input<typeof sourceAnchorSchema>, 'anchorId' | 'createdAt'> & {
  anchorId?: string;
  createdAt?: string;
};

/** A validated anchor with a fresh random id and the current time; throws the validation error. */
export function createAnchor(fields: AnchorFields): SourceAnchor {
  return sourceAnchorSchema.parse({ ...fields, anchorId: randomId(), createdAt: new Date().toISOString() });
}

/**
 * The context hash of a quote: SHA-256 of its compact JSON with the keys in
 * the order exact, prefix, suffix, sourceBlockIds (absent ones left out).
 */
export function quoteContextHash(quote: AnchorQuote): string {
  const { exact, prefix, suffix, sourceBlockIds } = quote;
  return hashText(JSON.stringify({ exact, prefix, suffix, sourceBlockIds }));
}

/** Text-quote selector of a DOM range inside `root`, with up to 80 characters of context each side. */
export function quoteSelectorForRange(root: Node, range: Range, selectedText: string): AnchorQuote {
  const document = root.ownerDocument ?? (root as Document);
  const before = document.createRange();
  before.selectNodeContents(root);
  before.setEnd(range.startContainer, range.startOffset);
  const after = document.createRange();
  after.selectNodeContents(root);
  after.setStart(range.endContainer, range.endOffset);
  return {
    exact: collapseWhitespace(selectedText),
    prefix: trailingUnits(collapseWhitespace(before.toString()), quoteContextLength),
    suffix: leadingUnits(collapseWhitespace(after.toString()), quoteContextLength),
  };
}

export interface SelectionAnchorFields {
  documentId: string;
  documentHash: string;
  pageIndex: number;
  selectedText: string;
  rects: NormalizedRect[];
  quote: AnchorQuote;
}

/** The anchor of a reader's selection on a source page, with its quote. */
export function createSelectionAnchor(fields: SelectionAnchorFields): SourceAnchor {
  const anchor = createAnchor({ ...fields, contextHash: quoteContextHash(fields.quote) });
  return { ...anchor, anchorVersion: 1, quote: fields.quote };
}

/** The anchor of a whole content block, quoting its neighbours on the page as context. */
export function sourceAnchorForBlock(
  contentHash: string,
  block: ContentBlock,
  pageBlocks: readonly ContentBlock[],
): SourceAnchor {
  const position = pageBlocks.findIndex((candidate) => candidate.blockId === block.blockId);
  const previous = position > 0 ? pageBlocks[position - 1] : undefined;
  const next = position >= 0 ? pageBlocks[position + 1] : undefined;
  const quote: AnchorQuote = {
    exact: collapseWhitespace(block.text),
    prefix: previous ? trailingUnits(collapseWhitespace(previous.text), quoteContextLength) : '',
    suffix: next ? leadingUnits(collapseWhitespace(next.text), quoteContextLength) : '',
    sourceBlockIds: [block.blockId],
  };
  const anchor = createAnchor({
    documentId: block.documentId,
    documentHash: contentHash,
    pageIndex: block.pageIndex,
    rects: [block.rect],
    selectedText: block.text,
    contextHash: quoteContextHash(quote),
  });
  return { ...anchor, anchorVersion: 1, quote };
}

/** True when the anchor sits on this page of this book. */
export function anchorMatchesPage(
  anchor: Pick<SourceAnchor, 'documentId' | 'documentHash' | 'pageIndex'>,
  documentId: string,
  documentHash: string,
  pageIndex: number,
): boolean {
  return anchor.documentId === documentId && anchor.documentHash === documentHash && anchor.pageIndex === pageIndex;
}

export interface PageBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface ClientRectLike {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(Math.max(value, low), high);

/**
 * Client rectangles of a selection as fractions of the page box: each is cut
 * at the page edges, and rectangles left empty are dropped.
 */
export function normalizeSelectionRects(page: PageBox, rects: Iterable<ClientRectLike>): NormalizedRect[] {
  if (!(page.width > 0) || !(page.height > 0)) throw new RangeError('Page dimensions must be positive');
  const pageRight = page.left + page.width;
  const pageBottom = page.top + page.height;
  const normalized: NormalizedRect[] = [];
  for (const rect of rects) {
    const left = clamp(rect.left, page.left, pageRight);
    const top = clamp(rect.top, page.top, pageBottom);
    const right = clamp(rect.right, left, pageRight);
    const bottom = clamp(rect.bottom, top, pageBottom);
    const width = (right - left) / page.width;
    const height = (bottom - top) / page.height;
    if (width > 0 && height > 0) {
      normalized.push({ x: (left - page.left) / page.width, y: (top - page.top) / page.height, width, height });
    }
  }
  return normalized;
}
