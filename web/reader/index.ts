// The reader subsystem's front door: what other subsystems may use from it. The source page and
// the reflowed page are loaded on demand, each as its own module.
import { lazy } from 'react';

export const PdfPage = lazy(() => import('./pageView/PdfPage'));
export const ReflowPage = lazy(() => import('./reflow/ReflowPage'));
export type { PdfPageProps, SelectionAction } from './pageView/PdfPage';
export type { ReflowPageProps } from './reflow/ReflowPage';

export { FormulaText } from './FormulaText';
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
