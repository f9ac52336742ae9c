// The glossary after a chapter run's pages are ready: the service's additions, then the terms
// harvested from the translated passages; stored when the list changed. Every write of a book's
// glossary runs on the book's glossary chain and re-reads the stored terms at its turn.
import type { GlossaryTerm, LearningResponse, ReaderStore } from '../../store';
import { filterPlausibleGlossaryTerms, mergeGlossaryAdditions, type NewTermFields } from './glossary';
import { harvestParentheticalTerms } from './glossaryHarvest';
import { chainStoreWrite } from '../checkpoints/storeWriteChains';

/** The book's terms grown by the ready responses, or nothing when nothing was added. */
export function glossaryAfterResponses(
  documentId: string,
  responses: ReadonlyArray<Pick<LearningResponse, 'glossaryAdditions' | 'sections'>>,
  terms: readonly GlossaryTerm[],
  fields?: NewTermFields,
): GlossaryTerm[] | undefined {
  const merged = mergeGlossaryAdditions(
    documentId,
    responses.flatMap((response) => response.glossaryAdditions),
    terms,
    fields,
  );
  const harvested = harvestParentheticalTerms(
    documentId,
    responses.flatMap((response) => response.sections),
    merged ?? terms,
    fields,
  );
  return harvested ?? merged;
}

type GlossaryStore = Pick<ReaderStore, 'getGlossary' | 'putGlossary'>;

const bookGlossaryChainKey = (documentId: string) => `glossary:${documentId}`;

/**
 * Merges the glossary additions and harvested terms of ready responses into the book's stored
 * glossary. Every merge of a book runs after the previous one on the same store and re-reads the
 * stored terms first, so that pages becoming ready together never overwrite each other's terms.
 * Gives the new list, or nothing when nothing was added or the glossary could not be read or written.
 */
export function mergeIntoBookGlossary(
  store: GlossaryStore,
  documentId: string,
  responses: ReadonlyArray<Pick<LearningResponse, 'glossaryAdditions' | 'sections'>>,
): Promise<GlossaryTerm[] | undefined> {
  return chainStoreWrite(store, bookGlossaryChainKey(documentId), async () => {
    try {
      const stored = await store.getGlossary(documentId);
      const terms = glossaryAfterResponses(documentId, responses, stored?.terms ?? []);
      if (!terms) return undefined;
      await store.putGlossary({ documentId, terms, updatedAt: new Date().toISOString() });
      return terms;
    } catch (error) {
      console.warn('[glossary] the book glossary was not saved', error);
      return undefined;
    }
  });
}

/**
 * Appends the terms whose `termId` is not stored yet, in order, and writes the glossary when any
 * was appended (an imported glossary never replaces a stored term). Gives the appended terms; a
 * failed read or write reaches the caller.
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

/** The stored terms of a book as they are shown when it is opened. */
export async function loadShownGlossary(
  store: Pick<ReaderStore, 'getGlossary'> | undefined,
  documentId: string,
): Promise<GlossaryTerm[]> {
  const record = await store?.getGlossary(documentId);
  return record ? filterPlausibleGlossaryTerms(record.terms) : [];
}
