// The translation subsystem's front door: what other subsystems may use from it.
export { chapterLevelSections } from './labels/chapterLabels';
export { expandPage } from './pageRun/expandPage';
export { addMissingGlossaryTerms, glossaryAfterResponses, mergeIntoBookGlossary } from './glossary/glossaryMerge';
export { clearPageBlockCache } from './pageRun/pageBlocks';
export { translatedSectionsOfPage } from './checkpoints/translatedChapters';
export type { ChapterPageState, TranslationAuthorization } from './chapterRun/chapterTranslationRun';
export { filterPlausibleGlossaryTerms, glossaryForRequest, selectGlossaryTerms } from './glossary/glossary';
export { sourceOnlyLabel, sourceOnlyReason } from './pageRun/sourceOnly';
export {
  passageOverrideRecord,
  translationOverrideState,
  translationOverrideTarget,
  type TranslationOverrideTarget,
} from './corrections/userOverrides';
