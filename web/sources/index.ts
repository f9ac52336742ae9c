export * from './store/readableDocument';
export * from './store/readableStorageError';
export {
  blocksByLocator,
  checkLocator,
  epubSourceTextByteLimit,
  textSourceByteLimit,
  validateReadableDocument,
} from './store/documentValidation';
export * from './store/readableSourcesLayout';
export { localSourcesDatabaseNames } from './store/localSourcesDatabases';
export * from './store/readableSourceStore';
export * from './importers/readableSourceError';
export { splitParagraphs, type TextSpan } from './importers/paragraphs';
export * from './importers/articleDocument';
export * from './importers/subtitleDocument';
export * from './importers/capturedArticle';
export { parseEpubDocument, readEpubFile } from './epub/epubDocument';
export * from './notes/noteRecords';
export * from './notes/noteEditor';
export * from './notes/NoteSheets';
export * from './research/researchErrors';
export * from './research/sourceComparison';
export * from './research/conceptRelations';
export * from './research/conceptRelationStore';
export * from './pdfSources/pdfResearchTypes';
export { readNotesBackupFile, backupFileTooLargeMessage } from './backup/notesBackupFile';
export { EpubTableFrame, tableFrameDocument } from './workspace/EpubTableFrame';
