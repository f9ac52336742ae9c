// The translation subsystem's front door: what other subsystems may use from it.
export {
  bilingualTitle,
  chapterLabels,
  chapterLevelSections,
  countChapters,
  parseChapterNumber,
  remainingPagesHint,
  type BilingualTitle,
  type BookMapView,
} from './labels/chapterLabels';
export { chapterPageProgress, chapterProgressCount, chapterProgressLabel } from './chapterRun/chapterProgress';
export type { ChapterNotes } from './notes/useChapterNotes';
export type { OutlineStatus } from './bookMap/useBookMapBuilder';
export { loadOutlineTitles, type OutlineTitleMap } from './contentsTitles/loadOutlineTitles';
export { useOutlineTitles } from './contentsTitles/useOutlineTitles';
export { expandPage } from './pageRun/expandPage';
export { addMissingGlossaryTerms, glossaryAfterResponses, mergeIntoBookGlossary } from './glossary/glossaryMerge';
export { clearPageBlockCache } from './pageRun/pageBlocks';
export {
  isPageWithoutText,
  loadTranslatedChapterIds,
  translatedChapterIds,
  translatedSectionsOfPage,
  unknownServiceName,
} from './checkpoints/translatedChapters';
export type { ChapterPageState, TranslationAuthorization } from './chapterRun/chapterTranslationRun';
export { filterPlausibleGlossaryTerms, glossaryForRequest, selectGlossaryTerms } from './glossary/glossary';
export { sourceOnlyLabel, sourceOnlyReason } from './pageRun/sourceOnly';
export {
  passageOverrideRecord,
  translationOverrideState,
  translationOverrideTarget,
  type TranslationOverrideTarget,
} from './corrections/userOverrides';
export { isResumableBookProfile, parsedBookProfile } from './overview/overviewProfile';
export { BookOverviewError, overviewMessages, type BookOverviewErrorCode } from './overview/overviewErrors';
