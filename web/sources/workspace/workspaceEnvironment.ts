import { createAgentClient } from '../../api';
import { currentReaderStore } from '../../store';
import { saveExportFile } from '../../study';
import { readEpubFile } from '../epub/epubDocument';
import { ConceptRelationStore } from '../research/conceptRelationStore';
import { ReadableSourceStore } from '../store/readableSourceStore';
import { recordWorkspaceMilestone, type WorkspaceEnvironment } from './workspaceController';

/** The workspace's real surroundings: the web view's storage, the service client and the save road. */
export const defaultWorkspaceEnvironment: WorkspaceEnvironment = {
  openReadableStore: (accountId) => ReadableSourceStore.open(accountId),
  openRelationStore: (accountId) => ConceptRelationStore.open(accountId),
  createAgentClient,
  currentReaderStore,
  loadPdfModule: () => import('../pdfSources/pdfResearchSources'),
  loadArchiveModule: () => import('../backup/readableNotesArchive'),
  readEpubFile,
  saveExportFile: (text, fileName) => saveExportFile(text, fileName),
  recordMilestone: recordWorkspaceMilestone,
  nextFrame: (run) => {
    requestAnimationFrame(() => run());
  },
};
