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
