/** The layout of the per-account database: its name, version and object stores. */

export const readerStoreDatabaseName = 'reader-store';
export const readerStoreVersion = 17;

/** Name of the non-unique index on `documentId`. */
export const byDocumentIndex = 'byDocument';

/** Name of the drafts' non-unique index on [`documentId`, `kind`, `pageIndex`]: the drafts of one page. */
export const byPageIndex = 'byPage';

export interface IndexLayout {
  readonly name: string;
  readonly keyPath: string | readonly string[];
}

export interface ObjectStoreLayout {
  readonly name: string;
  readonly keyPath: string | readonly string[];
  readonly byDocument: boolean;
  /** Indexes besides `byDocument`; an upgrade adds any an existing store lacks. */
  readonly indexes: readonly IndexLayout[];
}

const layout = <const N extends string>(
  name: N,
  keyPath: string | readonly string[],
  byDocument = false,
  indexes: readonly IndexLayout[] = [],
): ObjectStoreLayout & { readonly name: N } => ({ name, keyPath, byDocument, indexes });

/** Every object store in the order the upgrade creates them. */
export const readerStoreLayout = [
  layout('documents', 'contentHash'),
  // Each book record without its cover, written with it, so the shelf lists every book without
  // reading every cover.
  layout('shelfEntries', 'contentHash'),
  layout('sourcePdfs', 'contentHash'),
  layout('studyNotes', 'noteId', true),
  // Version 17 added `byPage`, so opening the capture sheet reads the drafts of its page only.
  layout('studyDrafts', 'draftId', true, [{ name: byPageIndex, keyPath: ['documentId', 'kind', 'pageIndex'] }]),
  layout('userOverrides', 'overrideId', true),
  layout('quizProgress', 'key'),
  layout('results', 'key', true),
  layout('bookMaps', 'documentId'),
  layout('units', 'documentId'),
  layout('chapterCheckpoints', 'key', true),
  layout('chapters', ['documentId', 'chapterId'], true),
  layout('glossary', 'documentId'),
  layout('bookProfiles', 'documentId'),
  layout('flashcards', 'documentId'),
  layout('pageLayouts', ['documentId', 'pageIndex']),
  layout('tables', ['documentId', 'regionId']),
  layout('ocr', ['documentId', 'pageIndex']),
  layout('chapterStudies', ['documentId', 'chapterId', 'promptVersion', 'targetLanguage']),
  layout('outlineTitles', ['documentId', 'structureVersion', 'targetLanguage']),
  layout('meta', 'key'),
] as const;

export type ObjectStoreName = (typeof readerStoreLayout)[number]['name'];

/** A book record as the shelf lists it: everything but the cover. */
export function shelfEntryOf<T extends object>(record: T): Omit<T, 'coverDataUrl'> {
  const { coverDataUrl: _cover, ...entry } = record as T & { coverDataUrl?: unknown };
  return entry;
}

const keyPathOf = (keyPath: string | readonly string[]): string | string[] =>
  typeof keyPath === 'string' ? keyPath : [...keyPath];

/**
 * Creates every store and index that the database does not hold yet. Existing
 * records are left exactly as they are (an added index is built over them); a
 * database that held books before the shelf entries existed gets an entry for each.
 */
export function upgradeReaderStore(db: IDBDatabase, transaction: IDBTransaction): void {
  const existing = new Set(db.objectStoreNames);
  for (const store of readerStoreLayout) {
    const isNew = !existing.has(store.name);
    const objectStore = isNew ? db.createObjectStore(store.name, { keyPath: keyPathOf(store.keyPath) }) : transaction.objectStore(store.name);
    if (isNew && store.byDocument) objectStore.createIndex(byDocumentIndex, 'documentId', { unique: false });
    for (const index of store.indexes) {
      if (!objectStore.indexNames.contains(index.name)) objectStore.createIndex(index.name, keyPathOf(index.keyPath), { unique: false });
    }
  }
  if (existing.has('documents') && !existing.has('shelfEntries')) copyShelfEntries(transaction);
}

function copyShelfEntries(transaction: IDBTransaction): void {
  const entries = transaction.objectStore('shelfEntries');
  const cursor = transaction.objectStore('documents').openCursor();
  cursor.onsuccess = () => {
    const current = cursor.result;
    if (!current) return;
    entries.put(shelfEntryOf(current.value as object));
    current.continue();
  };
}
