// The view binding of a page's sources: empty until loaded, and when the page cannot be read
// (the evidence excerpts stand in for the texts then).
import { usePageLoad, type AnalysedDocument } from '../../pdf';
import { loadPageSources, noPageSources, type PageSources } from './pageSources';

export function usePageSources(document: AnalysedDocument | null | undefined, documentId: string, pageIndex: number): PageSources {
  return usePageLoad(document, documentId, pageIndex, loadPageSources, noPageSources);
}
