// Building an archive of chosen books from the local store, and the per-book summary the data tab
// shows before the reader chooses.
import type { DocumentRecord, ReaderStore } from '../../store';
import {
  LearningArchiveError,
  learningArchiveKind,
  learningArchiveLimits,
  learningArchiveVersion,
  utf8Length,
  type ArchiveDocument,
  type LearningArchive,
} from './learningArchiveFormat';
import { validateLearningArchive } from './validateLearningArchive';

export type ArchiveSourceStore = Pick<
  ReaderStore,
  'listStudyNotes' | 'getFlashcards' | 'getGlossary' | 'listUserOverrides' | 'getSourcePdf'
>;

const identityOf = (record: DocumentRecord): ArchiveDocument => ({
  documentId: record.documentId,
  contentHash: record.contentHash,
  title: record.title,
  pageCount: record.pageCount,
});

export async function buildLearningArchive(
  store: ArchiveSourceStore,
  documents: readonly DocumentRecord[],
  chosenIds: Iterable<string>,
  time: Date = new Date(),
): Promise<LearningArchive> {
  const chosen = new Set(chosenIds);
  const kept = documents.filter((record) => chosen.has(record.documentId));
  if (kept.length === 0) throw new LearningArchiveError('請至少選擇一本書。');
  if (kept.length > learningArchiveLimits.maxBooks) throw new LearningArchiveError('選擇的書籍數量超過上限。');
  const books = await Promise.all(
    kept.map(async (record) => {
      const [notes, deck, glossary, userOverrides] = await Promise.all([
        store.listStudyNotes(record.documentId),
        store.getFlashcards(record.documentId),
        store.getGlossary(record.documentId),
        store.listUserOverrides(record.documentId),
      ]);
      return {
        document: identityOf(record),
        notes,
        flashcards: deck?.cards ?? [],
        glossary: glossary?.terms ?? [],
        userOverrides,
      };
    }),
  );
  const archive = validateLearningArchive({
    kind: learningArchiveKind,
    version: learningArchiveVersion,
    exportedAt: time.toISOString(),
    books,
  });
  if (utf8Length(JSON.stringify(archive)) > learningArchiveLimits.maxJsonBytes) {
    throw new LearningArchiveError('學習資料超過 8 MB，請分批選擇書籍匯出。');
  }
  return archive;
}

export interface LearningBookSummary {
  document: ArchiveDocument;
  noteCount: number;
  flashcardCount: number;
  glossaryCount: number;
  overrideCount: number;
  /** The source excerpts of the two most recently updated notes. */
  excerpts: string[];
  sourceAvailable: boolean;
}

export function summarizeLearningBooks(
  store: ArchiveSourceStore,
  documents: readonly DocumentRecord[],
): Promise<LearningBookSummary[]> {
  return Promise.all(
    documents.map(async (record) => {
      const [notes, deck, glossary, overrides, pdf] = await Promise.all([
        store.listStudyNotes(record.documentId),
        store.getFlashcards(record.documentId),
        store.getGlossary(record.documentId),
        store.listUserOverrides(record.documentId),
        store.getSourcePdf(record.contentHash),
      ]);
      return {
        document: identityOf(record),
        noteCount: notes.length,
        flashcardCount: deck?.cards.length ?? 0,
        glossaryCount: glossary?.terms.length ?? 0,
        overrideCount: overrides.length,
        excerpts: notes
          .slice(0, 2)
          .map((note) => note.sourceExcerpt)
          .filter((excerpt) => excerpt.trim().length > 0),
        sourceAvailable: pdf !== undefined,
      };
    }),
  );
}
