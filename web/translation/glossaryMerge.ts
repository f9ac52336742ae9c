// The glossary after a chapter run's pages are ready: the service's additions, then the terms
// harvested from the translated passages; stored when the list changed.
import type { GlossaryTerm, LearningResponse, ReaderStore } from '../store';
import { filterPlausibleGlossaryTerms, mergeGlossaryAdditions, type NewTermFields } from './glossary';
import { harvestParentheticalTerms } from './glossaryHarvest';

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

/** Stores the book's glossary; a failed write is ignored (the shown list stays as it is). */
export async function storeGlossaryTerms(
  store: Pick<ReaderStore, 'putGlossary'> | undefined,
  documentId: string,
  terms: readonly GlossaryTerm[],
): Promise<void> {
  try {
    await store?.putGlossary({ documentId, terms: [...terms], updatedAt: new Date().toISOString() });
  } catch (error) {
    console.warn('[glossary] the book glossary was not saved', error);
  }
}

/** The stored terms of a book as they are shown when it is opened. */
export async function loadShownGlossary(
  store: Pick<ReaderStore, 'getGlossary'> | undefined,
  documentId: string,
): Promise<GlossaryTerm[]> {
  const record = await store?.getGlossary(documentId);
  return record ? filterPlausibleGlossaryTerms(record.terms) : [];
}
