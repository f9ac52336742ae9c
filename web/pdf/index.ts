export {
  CLOSE_GRACE_MS,
  DEFAULT_RANGE_CHUNK_SIZE,
  FileRangeTransport,
  NotAPdfError,
  openLocalPdf,
  type LocalPdf,
  type OpenLocalPdfOptions,
} from './open/openLocalPdf';
export { hasPdfHeader } from './open/pdfHeader';
export { configurePdfWorker, pdfAssetUrls } from './open/pdfAssets';
export { pdfOpenErrorMessage } from './open/openErrors';
export { cleanMetadataTitle, readablePdfFileName, resolvePdfTitle, type MetadataDocument } from './open/pdfTitle';
export { median } from './lines/median';
export {
  orderPositionedTextLines,
  orderSelectionFragments,
  type PositionedFragment,
  type PositionedLine,
} from './lines/textLines';
export {
  pageTextLines,
  readingFrame,
  type PageTextLine,
  type QuarterTurns,
  type ReadingFrame,
  type TextBox,
  type TextPage,
} from './lines/pageTextLines';
export {
  alphabeticWordCount,
  classifyLine,
  isNumberedHeadingText,
  relabelHeadingOnlyPage,
  type LineKind,
} from './lines/lineKinds';
export { extractPageContentBlocks, extractScopeContentBlocks, type TextDocument } from './lines/contentBlocks';
export { clearPageLineBlocks } from './lines/pageLineBlocks';
export { RecentlyUsed } from './lines/recentlyUsed';
export { askPageAhead, askPageTextAhead, pageReadAhead, textReadAhead } from './lines/pageTextContent';
export { assemblePage, assemblePages, type ContinuedParagraph, type PageAssembly, type PageLines } from './lines/pageAssembly';
export {
  groupBlocksIntoParagraphs,
  groupParagraphLines,
  type ParagraphLines,
  isPanelLabel,
  isRunningHeadOrFolio,
  MAX_PARAGRAPH_LENGTH,
} from './lines/paragraphs';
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
} from './lines/blockTests';
export { fusedTokenRate, hasScrambledTextLayer, isFusedToken, maxFusedTokenRate } from './lines/scrambledText';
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
} from './lines/pageTriage';
export {
  cleanOutlineTitle,
  isChapterLikeTitle,
  isDebrisTitle,
  isFrontOrBackMatterTitle,
  isPartLikeTitle,
  isPlaceholderOutlineTitle,
} from './structure/outlineTitles';
export { buildDocumentSections, type OutlineEntry, type SectionBuildOptions } from './structure/sectionBuilder';
export { isUsefulDocumentOutline, normaliseOutlineRoots, pruneArtifactRoots, selectUsefulOutlineLayer } from './structure/outlineLayers';
export {
  displayTitleFromPageBlocks,
  extractDocumentOutline,
  repairPlaceholderSectionTitles,
  type OutlineDocument,
  type OutlineNode,
} from './structure/outlineSections';
export { chapterOfSection, findReadingSections, firstHoldingPage, type ReadingSections } from './structure/readingSections';
export { assembleTocLines, detectColumnDivider, type TocLine } from './structure/contentsLines';
export { comparableText, comparableTitle, isContentsPage, looksLikeContentsHeading, parsePrintedTocPage, type TocEntry } from './structure/contentsEntries';
export { detectPrintedPageOffset, offsetProbeGroups, printedLabelNumber } from './structure/printedPageOffset';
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
} from './structure/contentsPageSections';
export {
  buildDetectedSections,
  buildShortDocumentPageSections,
  buildShortDocumentSections,
  hasTrustworthyChapterPair,
  maxUsefulDetectedChapters,
  minUsefulDetectedSections,
  type HeadingRecord,
} from './structure/headingSections';
export { headingLevel, romanNumeralValue } from './structure/headingPatterns';
export {
  chooseDocumentSections,
  chooseHeadingSections,
  readDocumentStructure,
  type ChosenSections,
  type DocumentStructure,
  type SectionOrigin,
  type SectionSources,
} from './structure/sectionChoice';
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
export { findNeighbourFigureLines, findPageFigureLines, type NeighbourPage, type PageFigureLines } from './figures/pageFigureLines';
export { loadPageFigureImages, type AnalysedDocument, type AnalysedPage } from './figures/pageFigureImages';
export { usePageFigureImages } from './figures/usePageFigureImages';
export {
  isRenderCancellation,
  RenderTimeoutError,
  serializedRender,
  type RenderablePage,
  type SerializedRender,
} from './render/serializedRender';
export { setCanvasFactory, type CanvasFactory, type PageCanvas } from './render/canvasFactory';
export { renderPageFigureImages, renderPageJpegBase64, type ImagePage } from './render/pageImages';
export { cachedOcrBlocks, clearPageOcrCache, ocrLinesToContentBlocks, ocrPageBlocks, type OcrOptions } from './recognition/pageOcr';
export { renderPdfCover } from './recognition/coverThumbnail';
export { loadPageLayout } from './recognition/pageLayout';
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
} from './figures/figurePlacement';
export { useFigurePlacements } from './figures/useFigurePlacements';
export { pageParagraphs } from './figures/pageFigureImages';
export type { PageRenderParameters } from './render/pageImages';
export { loadFigurePlacements } from './figures/figurePlacements';
export { CJK_CHAR } from './lines/scripts';
export { usePageLoad } from './figures/usePageLoad';
