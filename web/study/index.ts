// The study subsystem's front door: exports, chapter study and quizzes, flashcards.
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
export { noTranslatedContentMessage, studyUnavailableMessage } from './chapterStudy/chapterStudySession';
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
export {
  saveFlashcardsSerialized,
  mergeStudyFlashcardsSerialized,
  ForeignCardError,
  type SaveCheck,
} from './flashcards/saveFlashcardsSerialized';
export { FlashcardReviewDialog, type FlashcardReviewDialogProps } from './flashcards/FlashcardReviewDialog';
