// The study subsystem's front door: exports, chapter study and quizzes, flashcards, answers and concept
// maps, study capture and notes, and the learning-data archive.
export {
  exportChapterMarkdown,
  chapterMarkdownFileName,
  chapterMarkdownType,
  type MarkdownGlossaryTerm,
} from './exports/chapterMarkdown';
export { exportAnkiDeck, ankiDeckFileName, ankiDeckType, type AnkiCard } from './exports/ankiDeck';
export {
  downloadTextFile,
  saveExportFile,
  ExportSaveError,
  InvalidExportFilenameError,
  type DownloadOutcome,
} from './exports/downloadTextFile';
export { exportChapterNotes, exportMessages, type ChapterExportRequest } from './exports/exportChapterNotes';
export {
  selectStudySections,
  chapterContentVersion,
  chapterStudyVersion,
  studyRequestLimits,
  type ChosenStudySection,
} from './chapterStudy/studySections';
export {
  readCachedChapterStudy,
  generateChapterStudy,
  StudySectionError,
  type ChapterStudyOptions,
  type ChapterStudyStore,
} from './chapterStudy/chapterStudyRun';
export { useChapterStudy, type ChapterStudyView, type ChapterStudyIdentity } from './chapterStudy/useChapterStudy';
export { noTranslatedContentMessage, studyUnavailableMessage, type ChapterStudyErrorCode } from './chapterStudy/chapterStudySession';
export {
  quizQuestionsJson,
  quizQuestionSetKey,
  newQuizProgress,
  parseQuizProgress,
} from './quiz/quizProgress';
export { quizReviewCard } from './quiz/quizReviewCard';
export { ChapterQuizModal, type ChapterQuizModalProps } from './quiz/ChapterQuizModal';
export {
  scheduleReview,
  isCardDue,
  isCardMastered,
  maxIntervalDays,
  reviewGrades,
  type ReviewGrade,
} from './flashcards/scheduleReview';
export { mergeStudyFlashcards, type StudyChapter } from './flashcards/mergeStudyFlashcards';
export { cardSourceExcerpt } from './flashcards/cardExcerpt';
export {
  saveFlashcardsSerialized,
  mergeStudyFlashcardsSerialized,
  ForeignCardError,
  type SaveCheck,
} from './flashcards/saveFlashcardsSerialized';
export { FlashcardReviewDialog, type FlashcardReviewDialogProps } from './flashcards/FlashcardReviewDialog';
export { addMissingFlashcardsSerialized } from './flashcards/saveFlashcardsSerialized';
export {
  learningActionLabels,
  learningActionModes,
  scopeKindLabel,
  scopeKindIcon,
  isTranslationAuthorized,
  toggleTranslationAuthorization,
  type LearningAction,
} from './answers/learningActions';
export { buildLearningScope, anchorAsContentBlock, type ScopeRange } from './answers/learningScope';
export type { ActiveBlock, SetActiveBlock } from './answers/activeBlock';
export { ScopeActionButton, type ScopeActionButtonProps } from './answers/ScopeActionButton';
export { LearningResponseView, type LearningResponseViewProps } from './answers/LearningResponseView';
export { ChapterNotesPanel, type ChapterNotesPanelProps, type ChapterNotesView } from './answers/ChapterNotesPanel';
export { layoutConceptMap, type ConceptMapLayout, type PlacedNode } from './conceptMap/layoutConceptMap';
export { ConceptMapView, type ConceptMapViewProps } from './conceptMap/ConceptMapView';
export { draftKey, sourceIdentity, captureBlockId, type CaptureSource, type DraftKind } from './capture/draftIdentity';
export { StudyCapture, type DraftStore, type CaptureState, type DraftStatus } from './capture/studyCapture';
export { StudyCaptureSheet, type StudyCaptureSheetProps } from './capture/StudyCaptureSheet';
export {
  noteReviewTag,
  noteToReviewCard,
  notesToReviewCards,
  NoteReviewValidationError,
  type NoteReviewErrorCode,
} from './notes/noteReview';
export { NoteReviewSheet, type NoteReviewSheetProps } from './notes/NoteReviewSheet';
export {
  LearningArchiveError,
  learningArchiveLimits,
  learningArchiveFileName,
  type LearningArchive,
  type ArchiveBook,
} from './archive/learningArchiveFormat';
export { validateLearningArchive } from './archive/validateLearningArchive';
export { parseLearningArchive } from './archive/parseLearningArchive';
export { buildLearningArchive, summarizeLearningBooks, type LearningBookSummary } from './archive/buildLearningArchive';
export { ArchiveImportStoppedError,
  importLearningArchive,
  type ArchiveImportReport,
  type ArchiveBookReport,
  type ArchiveSkipReason,
} from './archive/importLearningArchive';
