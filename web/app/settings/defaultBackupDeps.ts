// The data tab's collaborators in the running program: the current account's store, the
// learning-data archive and the one export road.
import { currentReaderStore } from '../../store';
import {
  saveExportFile,
  buildLearningArchive,
  summarizeLearningBooks,
  importLearningArchive,
  learningArchiveFileName,
  parseLearningArchive,
} from '../../study';
import type { LearningBackupDeps } from './learningBackup';

export const defaultBackupDeps: LearningBackupDeps = {
  getStore: currentReaderStore,
  summarize: summarizeLearningBooks,
  build: buildLearningArchive,
  parse: parseLearningArchive,
  importArchive: importLearningArchive,
  save: (text, filename) => saveExportFile(text, filename),
  fileName: learningArchiveFileName,
};
