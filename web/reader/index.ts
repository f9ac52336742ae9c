// The reader subsystem's front door: what other subsystems may use from it. The source page, the
// reflowed page and the immersive page are loaded on demand, each as its own module; the shell loads
// the chapter desk (`chapterDesk/ChapterDesk`) on demand by its path.
import { lazy } from 'react';

export const PdfPage = lazy(() => import('./pageView/PdfPage'));
export const ReflowPage = lazy(() => import('./reflow/ReflowPage'));
export const ImmersiveTranslationPage = lazy(() => import('./immersive/ImmersiveTranslationPage'));
export type { ChapterDeskProps, DeskDocument } from './chapterDesk/ChapterDesk';
export type { PdfPageProps, SelectionAction } from './pageView/PdfPage';
export type { ReflowPageProps } from './reflow/ReflowPage';

export { ReadingSelectionToolbar, type ReadingSelectionToolbarProps } from './selection/ReadingSelectionToolbar';
export { ReadingToolHint, type ReadingToolHintProps } from './selection/ReadingToolHint';
export { ReadingToolsGuide, type ReadingToolsGuideProps } from './selection/ReadingToolsGuide';
export { arrowKeyPageDelta, dialogIsOpen, textIsSelected, type PageKeyEvent } from './selection/arrowKeyPageDelta';
export { describeTranslationFailure, type TranslationFailure, type TranslationFailureAction } from './selection/describeTranslationFailure';
export {
  READING_KIND,
  READING_SOURCES,
  READING_TEXT,
  SELECTION_ROOT,
  readingTextAttributes,
  type ReadingKind,
  type ReadingSelection,
  type ReadingSource,
} from './selection/readingMarkup';
export { selectionWithSources } from './selection/selectionWithSources';
export { clampZoom, renderOutputScale, zoomAboutPoint, zoomStep } from './pageView/zoom';
export { columnScrollRatio, detectTextColumn, fitColumnZoom, type TextColumn } from './pageView/textColumn';
export { cachedTextContent } from './pageView/textContentCache';
export { selectionAdapter, type SelectionAdapter } from './pageView/selectionAdapter';
export { pageTranslationState, type PageTranslationState, type TranslationStatus } from './reflow/pageTranslationState';
export { mapTranslationToBlocks, type BlockPassage, type TranslationMaps } from './reflow/mapTranslationToBlocks';
export { isRedundantHeading } from './reflow/isRedundantHeading';
export { bulletList, type BulletList } from './reflow/bulletList';
export { apparatusTitles } from './reflow/apparatusTitles';

export { ReadAloudSheet, type ReadAloudLanguageOption, type ReadAloudSheetProps } from './readAloud/ReadAloudSheet';
export {
  createReadAloudController,
  readAloudRates,
  type ReadAloudController,
  type ReadAloudState,
  type ReadAloudStatus,
} from './readAloud/readAloudController';
export { bindReadAloudLifecycle } from './readAloud/readAloudLifecycle';
export { createSpeechDriver, type SpeechDriver, type SpeechEngine, type SpeechRequest } from './readAloud/speechDriver';
export { maxSpeechChunkChars, prepareReadAloudParagraphs, splitSpeechChunks, type PreparedParagraph, type ReadAloudParagraph } from './readAloud/speechChunks';
export { ReaderSpeechError, toReaderSpeechError, type ReaderSpeechErrorCode } from './readAloud/speechErrors';
export { normalizeLanguageTag, pickLocalVoice, type SpeechVoice } from './readAloud/voices';
export type { ImmersiveTranslationPageProps } from './immersive/ImmersiveTranslationPage';
export {
  compactForComparison,
  figureLabelNumber,
  figureTapAction,
  isCaptionDuplicate,
  isHeadingEcho,
  longestCommonSubsequence,
  parseKeyTermList,
  stripLeadingHeading,
  type KeyTerm,
} from './immersive/passageComparison';
export { reduceChromeHide, initialChromeHideState, type ChromeHideEvent, type ChromeHideState } from './flow/chromeHide';
export { pickVisiblePage, type FlowPageBox } from './flow/visiblePage';
export { useFlowChromeHiding, FLOW_CHROME, FLOW_HIDDEN } from './flow/useFlowChromeHiding';
export { useFlowPageRequests } from './flow/useFlowPageRequests';
export { useVisibleFlowPage, type VisibleFlowPage } from './flow/useVisibleFlowPage';
export { useHoldRequestedPage } from './flow/useHoldRequestedPage';
export { FlowPageMarker, useReportVisiblePosition } from './flow/FlowPageMarker';
