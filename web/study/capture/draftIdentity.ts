// Which stored draft belongs to a capture: a draft is found again by its identity text (book,
// passage and kind), never by its id, so an anchor made again for the same passage finds it.
import type { SelectedQuote, SourceAnchor, StudyDraft } from '../../store';
import { canonicalQuote, isUuidForm } from '../records/canonicalRecords';

export type DraftKind = 'note' | 'card';

/** The passage the reader chose, as the shell hands it to the capture sheet. */
export interface CaptureSource {
  pageIndex: number;
  excerpt: string;
  blockId?: string;
  sourceAnchor?: SourceAnchor;
  selectedQuote?: SelectedQuote;
}

/** The source's block id when it has the uuid form, else the anchor quote's one block id when that has it. */
export function captureBlockId(source: Pick<CaptureSource, 'blockId' | 'sourceAnchor'>): string | undefined {
  if (isUuidForm(source.blockId)) return source.blockId;
  const ids = source.sourceAnchor?.quote?.sourceBlockIds;
  return ids?.length === 1 && isUuidForm(ids[0]) ? ids[0] : undefined;
}

/** The parts of an anchor that name the passage: not its id, time, page, rectangles or selected text. */
function anchorIdentity(anchor: SourceAnchor | undefined) {
  if (!anchor) return null;
  const quote = anchor.quote;
  return {
    documentHash: anchor.documentHash,
    contextHash: anchor.contextHash,
    anchorVersion: anchor.anchorVersion ?? null,
    quote: quote
      ? {
          exact: quote.exact?.trim() ?? null,
          prefix: quote.prefix ?? null,
          suffix: quote.suffix ?? null,
          sourceBlockIds: quote.sourceBlockIds ? [...quote.sourceBlockIds] : null,
        }
      : null,
  };
}

/**
 * The identity text of a passage of a book. Texts the store keeps trimmed (the excerpt, the quote's
 * exact text) are trimmed here too, so a passage finds the draft the store gave back.
 */
export function sourceIdentity(documentId: string, source: CaptureSource): string {
  return JSON.stringify({
    documentId,
    pageIndex: source.pageIndex,
    sourceExcerpt: source.excerpt.trim(),
    blockId: captureBlockId(source) ?? null,
    sourceAnchor: anchorIdentity(source.sourceAnchor),
    selectedQuote: source.selectedQuote ? canonicalQuote(source.selectedQuote) : null,
  });
}

/** The key of the draft of one kind for one passage of a book. */
export function draftKey(kind: DraftKind, documentId: string, source: CaptureSource): string {
  return JSON.stringify({ kind, source: sourceIdentity(documentId, source) });
}

/** The key of a stored draft, computed the same way from its own fields. */
export function storedDraftKey(draft: StudyDraft): string {
  return draftKey(draft.kind, draft.documentId, {
    pageIndex: draft.pageIndex,
    excerpt: draft.sourceExcerpt,
    blockId: draft.blockId,
    sourceAnchor: draft.sourceAnchor,
    selectedQuote: draft.selectedQuote,
  });
}

export interface DraftFields {
  body: string;
  front: string;
  back: string;
}

export const emptyFields: DraftFields = { body: '', front: '', back: '' };

/** Whether the body, front or back holds more than white space. */
export function hasContent(fields: DraftFields): boolean {
  return [fields.body, fields.front, fields.back].some((value) => value.trim().length > 0);
}
