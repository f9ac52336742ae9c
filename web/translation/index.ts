// The translation subsystem's front door: what other subsystems may use from it.
export {
  bilingualTitle,
  chapterLabels,
  chapterLevelSections,
  chapterNumberText,
  titleBesideNumber,
  countChapters,
  isSectionLabel,
  nextEntryWords,
  parseChapterNumber,
  parseSectionNumber,
  remainingPagesHint,
  type BilingualTitle,
  type BookMapView,
} from './labels/chapterLabels';
export { chapterPageProgress, chapterProgressCount, chapterProgressLabel } from './chapterRun/chapterProgress';
export type { OutlineStatus } from './bookMap/useBookMapBuilder';
export { loadOutlineTitles, type OutlineTitleMap } from './contentsTitles/loadOutlineTitles';
export { useOutlineTitles } from './contentsTitles/useOutlineTitles';
export { useLearningUnits } from './learning/useLearningUnits';
export { expandPage } from './pageRun/expandPage';
export { addMissingGlossaryTerms, glossaryAfterResponses, mergeIntoBookGlossary } from './glossary/glossaryMerge';
export { clearPageBlockCache } from './pageRun/pageBlocks';
export { STORAGE_FULL } from './pageRun/pageErrors';
export {
  isPageWithoutText,
  loadTranslatedChapterIds,
  translatedChapterIds,
  translatedSectionsOfPage,
  unknownServiceName,
} from './checkpoints/translatedChapters';
export type { ChapterPageState, TranslationAuthorization } from './chapterRun/chapterTranslationRun';
export { filterPlausibleGlossaryTerms, glossaryForRequest, selectGlossaryTerms } from './glossary/glossary';
export { captionFootnoteBlocks, sourceOnlyLabel, sourceOnlyReason } from './pageRun/sourceOnly';
export { chapterTargetForPage, chapterWindow } from './chapterRun/chapterWindows';
export { firstChapterSection } from './labels/chapterLabels';
export { contentTypeLabels } from './labels/contentTypeLabels';
export { bookMapHeadingRecords } from './bookMap/bookMap';
export { BookStructureOverview } from './bookMap/BookStructureOverview';
export { useBookMapBuilder } from './bookMap/useBookMapBuilder';
export { loadShownGlossary } from './glossary/glossaryMerge';
export { serviceOfPages } from './checkpoints/translatedChapters';
export { useChapterNotes, type ChapterNotes } from './notes/useChapterNotes';
export { useOpeningPreparation } from './opening/useOpeningPreparation';
export { useReadingActivity } from './opening/useReadingActivity';
export {
  applyGlossaryOverrides,
  passageOverrideRecord,
  termOverrideRecord,
  translationOverrideState,
  translationOverrideTarget,
  type TranslationOverrideTarget,
} from './corrections/userOverrides';
export { isResumableBookProfile, parsedBookProfile } from './overview/overviewProfile';
export { BookOverviewError, overviewMessages, type BookOverviewErrorCode } from './overview/overviewErrors';
export { GlossaryPanel, type GlossaryPanelProps } from './glossary/GlossaryPanel';
export { GlossaryTermEditSheet, type GlossaryTermEditSheetProps } from './glossary/GlossaryTermEditSheet';
export { TranslationEditSheet, type TranslationEditSheetProps } from './corrections/TranslationEditSheet';
