// The data tab's collaborators in the running program: the current account's store, the
// learning-data archive and the one export road.
import { currentReaderStore } from '../../store';
import { saveExportFile } from '../../study';
import { buildLearningArchive, summarizeLearningBooks } from '../../study/archive/buildLearningArchive';
import { importLearningArchive } from '../../study/archive/importLearningArchive';
import { learningArchiveFileName } from '../../study/archive/learningArchiveFormat';
import { parseLearningArchive } from '../../study/archive/parseLearningArchive';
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
