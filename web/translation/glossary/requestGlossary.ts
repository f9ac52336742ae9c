// The glossary that travels with a page request: the book's stored terms with the reader's own
// renderings, the plausible ones, those that matter for the page, packed within the limits.
import type { ReaderStore } from '../../store';
import { filterPlausibleGlossaryTerms, glossaryForRequest, selectGlossaryTerms } from './glossary';
import { throwIfCancelled } from '../pageRun/pageRunErrors';
import { applyGlossaryOverrides } from '../corrections/userOverrides';

export type GlossaryStore = Pick<ReaderStore, 'getGlossary' | 'listUserOverrides' | 'getDocument' | 'listDocuments'>;

export interface GlossaryRequestBook {
  documentId: string;
  documentHash?: string;
}

async function bookContentHash(store: GlossaryStore, { documentId, documentHash }: GlossaryRequestBook) {
  if (documentHash !== undefined) {
    return (await store.getDocument(documentHash))?.contentHash ?? documentHash;
  }
  return (await store.listDocuments()).find((document) => document.documentId === documentId)?.contentHash;
}

/**
 * The glossary map of a request over these blocks, or nothing without a store or glossary. Store
 * failures are the caller's: a glossary that cannot be read fails the run.
 */
export async function requestGlossaryForBlocks(
  store: GlossaryStore | undefined,
  book: GlossaryRequestBook,
  blocks: ReadonlyArray<{ text: string }>,
  signal?: AbortSignal,
): Promise<Record<string, string> | undefined> {
  if (!store) return undefined;
  const record = await store.getGlossary(book.documentId);
  throwIfCancelled(signal);
  if (!record || record.terms.length === 0) return undefined;
  const overrides = await store.listUserOverrides(book.documentId);
  throwIfCancelled(signal);
  const contentHash = overrides.some((override) => override.kind === 'glossary')
    ? await bookContentHash(store, book)
    : undefined;
  throwIfCancelled(signal);
  const terms = applyGlossaryOverrides(record.terms, overrides, contentHash);
  return glossaryForRequest(selectGlossaryTerms(filterPlausibleGlossaryTerms(terms), blocks));
}
