// Glossary writes of one book that add to what is stored: each runs on the book's glossary chain
// (the one the merge of glossary additions uses) and re-reads the stored terms at its turn, so a
// writer never replaces terms another writer added meanwhile.
import type { GlossaryTerm, ReaderStore } from '../store';
import { chainStoreWrite } from './storeWriteChains';

export type GlossaryStore = Pick<ReaderStore, 'getGlossary' | 'putGlossary'>;

/** The chain key of a book's glossary writes. */
export const bookGlossaryChainKey = (documentId: string) => `glossary:${documentId}`;

/**
 * Appends the terms whose `termId` is not stored yet, in order, and writes the glossary when any
 * was appended. Gives the appended terms; a failed read or write reaches the caller.
 */
export function addMissingGlossaryTerms(
  store: GlossaryStore,
  documentId: string,
  terms: readonly GlossaryTerm[],
): Promise<GlossaryTerm[]> {
  return chainStoreWrite(store, bookGlossaryChainKey(documentId), async () => {
    const stored = (await store.getGlossary(documentId))?.terms ?? [];
    const known = new Set(stored.map((term) => term.termId));
    const added: GlossaryTerm[] = [];
    for (const term of terms) {
      if (known.has(term.termId)) continue;
      known.add(term.termId);
      added.push(term);
    }
    if (added.length > 0) {
      await store.putGlossary({ documentId, terms: [...stored, ...added], updatedAt: new Date().toISOString() });
    }
    return added;
  });
}
