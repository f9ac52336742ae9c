export {
  CLOSE_GRACE_MS,
  DEFAULT_RANGE_CHUNK_SIZE,
  FileRangeTransport,
  hasPdfHeader,
  NotAPdfError,
  openLocalPdf,
  type LocalPdf,
  type OpenLocalPdfOptions,
} from './openLocalPdf';
export { configurePdfWorker, pdfAssetUrls } from './pdfAssets';
export { pdfOpenErrorMessage } from './openErrors';
export { cleanMetadataTitle, readablePdfFileName, resolvePdfTitle, type MetadataDocument } from './pdfTitle';
export { median } from './median';
export {
  orderPositionedTextLines,
  orderSelectionFragments,
  type PositionedFragment,
  type PositionedLine,
} from './textLines';
export {
  pageTextLines,
  readingFrame,
  type PageTextLine,
  type QuarterTurns,
  type ReadingFrame,
  type TextBox,
  type TextPage,
} from './pageTextLines';
export {
  alphabeticWordCount,
  classifyLine,
  isNumberedHeadingText,
  relabelHeadingOnlyPage,
  type LineKind,
} from './lineKinds';
export { extractPageContentBlocks, extractScopeContentBlocks, type TextDocument } from './contentBlocks';
export {
  groupBlocksIntoParagraphs,
  isPanelLabel,
  isRunningHeadOrFolio,
  MAX_PARAGRAPH_LENGTH,
} from './paragraphs';
export {
  hasTableCaption,
  isBareCellBlock,
  isBylineBlock,
  isCitationBlock,
  isFigureCaptionText,
  isReviewApparatusHeading,
  isShellCommandBlock,
  isTableCaptionText,
  isTableNoteBlock,
  type TextBlock,
} from './blockTests';
export { fusedTokenRate, hasScrambledTextLayer, isFusedToken, maxFusedTokenRate } from './scrambledText';
export {
  maxBareCellRatio,
  maxCitationShare,
  minBibliographyEntries,
  minMeanAlphabeticWordsPerBlock,
  partitionCitationBlocks,
  partitionFrontMatterBlocks,
  partitionTableBlocks,
  partitionTablePageBlocks,
  sourceOnlyNotices,
  triagePageBlocks,
  type PageTriage,
  type Partition,
  type SourceOnlyReason,
  type TriageBlock,
} from './pageTriage';
export {
  cleanOutlineTitle,
  isChapterLikeTitle,
  isDebrisTitle,
  isFrontOrBackMatterTitle,
  isPartLikeTitle,
  isPlaceholderOutlineTitle,
} from './outlineTitles';
export { buildDocumentSections, type OutlineEntry, type SectionBuildOptions } from './sectionBuilder';
export { isUsefulDocumentOutline, normaliseOutlineRoots, pruneArtifactRoots, selectUsefulOutlineLayer } from './outlineLayers';
export {
  displayTitleFromPageBlocks,
  extractDocumentOutline,
  repairPlaceholderSectionTitles,
  type OutlineDocument,
  type OutlineNode,
} from './outlineSections';
export { findReadingSections, type ReadingSections } from './readingSections';
export { assembleTocLines, detectColumnDivider, type TocLine } from './contentsLines';
export { comparableText, comparableTitle, isContentsPage, looksLikeContentsHeading, parsePrintedTocPage, type TocEntry } from './contentsEntries';
export { detectPrintedPageOffset, offsetProbeGroups, printedLabelNumber } from './printedPageOffset';
export {
  buildPrintedTocSections,
  demoteRepeatedTocEntries,
  extractPrintedTocSections,
  hasMeaningfulPageLabels,
  isUsefulPrintedToc,
  longestConsecutiveRun,
  monotonicEntries,
  resolveLabelledPageIndex,
  type TocDocument,
} from './contentsPageSections';
export {
  buildDetectedSections,
  buildShortDocumentPageSections,
  buildShortDocumentSections,
  hasTrustworthyChapterPair,
  maxUsefulDetectedChapters,
  minUsefulDetectedSections,
  type HeadingRecord,
} from './headingSections';
export { headingLevel, romanNumeralValue } from './headingPatterns';
export {
  chooseDocumentSections,
  chooseHeadingSections,
  readDocumentStructure,
  type ChosenSections,
  type DocumentStructure,
  type SectionOrigin,
  type SectionSources,
} from './sectionChoice';
export { identityMatrix, multiplyMatrix, transformPoint, boxBounds, unitSquareBounds, type Matrix } from './figures/matrix';
export {
  clampRect,
  clusterRects,
  coversWholePage,
  isPlausibleFigure,
  maxFigureArea,
  scaleRect,
  textCoverage,
  type Rect,
} from './figures/regions';
export { pageHasPaintedImage, paintedBoxes, type PaintedPage } from './figures/paintedBoxes';
export {
  captionGap,
  maxFallbackCaptionGap,
  maxSwallowedBlockShare,
  maxSwallowedProseShare,
  resolveFigures,
  type ResolvedFigure,
  type ResolveFiguresOptions,
} from './figures/resolveFigures';
export { extractPageFigures, type PageFigure } from './figures/extractPageFigures';
export { loadPageFigureImages, type AnalysedDocument, type AnalysedPage } from './figures/pageFigureImages';
export { usePageFigureImages } from './figures/usePageFigureImages';
export {
  isRenderCancellation,
  RenderTimeoutError,
  serializedRender,
  type RenderablePage,
  type SerializedRender,
} from './serializedRender';
export { setCanvasFactory, type CanvasFactory, type PageCanvas } from './canvasFactory';
export { renderPageFigureImages, renderPageJpegBase64, type ImagePage } from './pageImages';
export { cachedOcrBlocks, clearPageOcrCache, ocrLinesToContentBlocks, ocrPageBlocks, type OcrOptions } from './pageOcr';
export { renderPdfCover } from './coverThumbnail';
export { loadPageLayout } from './pageLayout';
export {
  assignFiguresToSections,
  figureCaptionText,
  figureCaptionTranslation,
  matchFigurePlacements,
  mentionsFigureLabel,
  orderedPageFigures,
  parseFigureLabel,
  type FigureCaption,
  type FigureLabel,
  type FigurePlacement,
  type PlacementSection,
} from './figurePlacement';
export { useFigurePlacements } from './useFigurePlacements';
