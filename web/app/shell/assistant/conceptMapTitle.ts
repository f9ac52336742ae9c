// What a concept map is named in the reader's language: the translated title of the chapter or
// section it covers where the book's contents titles are translated, else the map's own title (the
// scope's label the service was asked with, which also keys its cache and stays as it is).
import type { ConceptMapState } from '../shellState';

export function conceptMapTitle(state: ConceptMapState, outlineTitles: Readonly<Record<string, string>> | undefined): string | undefined {
  if (state.status !== 'ready') return undefined;
  const translated = state.sectionId && outlineTitles && Object.hasOwn(outlineTitles, state.sectionId) ? outlineTitles[state.sectionId]?.trim() : undefined;
  return translated || state.map.title;
}
