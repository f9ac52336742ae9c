// Translated contents titles: what is sent, how the stored titles grow, and the hook the views use.
export { outlineTitlesToTranslate } from './outlineTitlesToTranslate';
export { loadOutlineTitles, outlineStructureVersion, type OutlineTitleMap } from './loadOutlineTitles';
export { useOutlineTitles } from './useOutlineTitles';
