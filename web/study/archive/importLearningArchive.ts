// Merging an archive into the local store. A book's records are written only next to the same PDF
// (same id, content hash and page count, source file stored); nothing local is ever overwritten.
import type { DocumentRecord, ReaderStore, UserOverride } from '../../store';
import { addMissingGlossaryTerms } from '../../translation';
import { addMissingFlashcardsSerialized } from '../flashcards/saveFlashcardsSerialized';
import type { ArchiveBook } from './learningArchiveFormat';
import { validateLearningArchive } from './validateLearningArchive';

export type ArchiveImportStore = Pick<
  ReaderStore,
  | 'listDocuments'
  | 'getSourcePdf'
  | 'listStudyNotes'
  | 'putStudyNote'
  | 'getFlashcards'
  | 'putFlashcards'
  | 'getGlossary'
  | 'putGlossary'
  | 'listUserOverrides'
  | 'putUserOverride'
>;

export type ArchiveSkipReason = 'document-mismatch' | 'missing-pdf';

export interface ArchiveCounts {
  notes: number;
  flashcards: number;
  glossary: number;
  overrides: number;
}

export interface ArchiveBookReport {
  documentId: string;
  title: string;
  imported: ArchiveCounts;
  skipped: ArchiveCounts;
  skippedReason?: ArchiveSkipReason;
}

export interface ArchiveImportReport {
  books: ArchiveBookReport[];
  imported: ArchiveCounts;
  skipped: ArchiveCounts & { books: number };
}

const noCounts = (): ArchiveCounts => ({ notes: 0, flashcards: 0, glossary: 0, overrides: 0 });

/**
 * The store failed part-way through an import: `report` counts what was written before it (those
 * records stay written), `cause` is the store's own failure.
 */
export class ArchiveImportStoppedError extends Error {
  override readonly name = 'ArchiveImportStoppedError';
  readonly code = 'archive-import-stopped';

  constructor(
    readonly report: ArchiveImportReport,
    override readonly cause: unknown,
  ) {
    super('The learning archive import stopped on a store failure');
  }
}

const correctionTarget = (override: Pick<UserOverride, 'kind' | 'targetKey' | 'language'>) =>
  JSON.stringify([override.kind, override.targetKey, override.language ?? null]);

interface KnownIds {
  notes: Set<string>;
  overrides: Set<string>;
}

function skippedBook(book: ArchiveBook, reason: ArchiveSkipReason): ArchiveBookReport {
  return {
    documentId: book.document.documentId,
    title: book.document.title,
    imported: noCounts(),
    skipped: {
      notes: book.notes.length,
      flashcards: book.flashcards.length,
      glossary: book.glossary.length,
      overrides: book.userOverrides.length,
    },
    skippedReason: reason,
  };
}

/** Writes one book's records, counting each write in `report` as soon as it has landed. */
async function importBook(store: ArchiveImportStore, book: ArchiveBook, known: KnownIds, report: ArchiveBookReport): Promise<void> {
  const { documentId } = book.document;

  for (const note of book.notes) {
    if (known.notes.has(note.noteId)) {
      report.skipped.notes += 1;
      continue;
    }
    await store.putStudyNote(note);
    known.notes.add(note.noteId);
    report.imported.notes += 1;
  }

  const addedCards = await addMissingFlashcardsSerialized(store, documentId, book.flashcards, () => undefined);
  report.imported.flashcards = addedCards.length;
  report.skipped.flashcards = book.flashcards.length - addedCards.length;

  const addedTerms = await addMissingGlossaryTerms(store, documentId, book.glossary);
  report.imported.glossary = addedTerms.length;
  report.skipped.glossary = book.glossary.length - addedTerms.length;

  const targets = new Set((await store.listUserOverrides(documentId)).map(correctionTarget));
  for (const override of book.userOverrides) {
    if (known.overrides.has(override.overrideId) || targets.has(correctionTarget(override))) {
      report.skipped.overrides += 1;
      continue;
    }
    await store.putUserOverride(override);
    known.overrides.add(override.overrideId);
    targets.add(correctionTarget(override));
    report.imported.overrides += 1;
  }
}

function localBookFor(book: ArchiveBook, documents: readonly DocumentRecord[]): DocumentRecord | ArchiveSkipReason {
  const { documentId, contentHash, pageCount } = book.document;
  const same = documents.find(
    (record) => record.documentId === documentId && record.contentHash === contentHash && record.pageCount === pageCount,
  );
  if (same) return same;
  const related = documents.some((record) => record.documentId === documentId || record.contentHash === contentHash);
  return related ? 'document-mismatch' : 'missing-pdf';
}

/** The report with its totals summed from its books. */
function totalled(books: ArchiveBookReport[]): ArchiveImportReport {
  const report: ArchiveImportReport = { books, imported: noCounts(), skipped: { ...noCounts(), books: 0 } };
  for (const book of books) {
    for (const key of ['notes', 'flashcards', 'glossary', 'overrides'] as const) {
      report.imported[key] += book.imported[key];
      report.skipped[key] += book.skipped[key];
    }
    if (book.skippedReason) report.skipped.books += 1;
  }
  return report;
}

/**
 * Imports the archive's books in order. A store failure stops the import there: what was written
 * stays written, and the failure reaches the caller as an `ArchiveImportStoppedError` that counts it.
 */
export async function importLearningArchive(store: ArchiveImportStore, value: unknown): Promise<ArchiveImportReport> {
  const archive = validateLearningArchive(value);
  const books: ArchiveBookReport[] = [];
  try {
    const documents = await store.listDocuments();
    const known: KnownIds = { notes: new Set(), overrides: new Set() };
    for (const record of documents) {
      const [notes, overrides] = await Promise.all([
        store.listStudyNotes(record.documentId),
        store.listUserOverrides(record.documentId),
      ]);
      for (const note of notes) known.notes.add(note.noteId);
      for (const override of overrides) known.overrides.add(override.overrideId);
    }
    for (const book of archive.books) {
      const local = localBookFor(book, documents);
      const pdf = typeof local === 'string' ? undefined : await store.getSourcePdf(local.contentHash);
      if (typeof local === 'string') books.push(skippedBook(book, local));
      else if (!pdf) books.push(skippedBook(book, 'missing-pdf'));
      else {
        const report: ArchiveBookReport = { documentId: book.document.documentId, title: book.document.title, imported: noCounts(), skipped: noCounts() };
        books.push(report);
        await importBook(store, book, known, report);
      }
    }
  } catch (error) {
    throw new ArchiveImportStoppedError(totalled(books), error);
  }
  return totalled(books);
}
