// Stored records as key material: every nested record is rebuilt with its fields in the order its
// schema lists them and absent fields left out, so a key or tag never depends on the order in which
// an object's fields happened to arrive (from the store, the shell or an archive).
import { uuid, type AnchorQuote, type NormalizedRect, type SelectedQuote, type SourceAnchor } from '../../store';

export function canonicalQuote(quote: SelectedQuote): SelectedQuote {
  return { text: quote.text, kind: quote.kind };
}

export function canonicalAnchorQuote(quote: AnchorQuote): AnchorQuote {
  return {
    exact: quote.exact,
    prefix: quote.prefix,
    suffix: quote.suffix,
    sourceBlockIds: quote.sourceBlockIds ? [...quote.sourceBlockIds] : undefined,
  };
}

function canonicalRect(rect: NormalizedRect): NormalizedRect {
  return { x: rect.x, y: rect.y, width: rect.width, height: rect.height };
}

export function canonicalAnchor(anchor: SourceAnchor): SourceAnchor {
  return {
    anchorId: anchor.anchorId,
    documentId: anchor.documentId,
    documentHash: anchor.documentHash,
    pageIndex: anchor.pageIndex,
    rects: anchor.rects.map(canonicalRect),
    selectedText: anchor.selectedText,
    contextHash: anchor.contextHash,
    anchorVersion: anchor.anchorVersion,
    quote: anchor.quote ? canonicalAnchorQuote(anchor.quote) : undefined,
    createdAt: anchor.createdAt,
  };
}

/** Whether `value` has the uuid form of the record schemas (letters in either case). */
export function isUuidForm(value: unknown): value is string {
  return typeof value === 'string' && uuid().safeParse(value).success;
}
