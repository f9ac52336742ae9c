/** The layout of the per-account database: its name, version and object stores. */

export const readerStoreDatabaseName = 'reader-store';
export const readerStoreVersion = 16;

/** Name of the non-unique index on `documentId`. */
export const byDocumentIndex = 'byDocument';

export interface ObjectStoreLayout {
  readonly name: string;
  readonly keyPath: string | readonly string[];
  readonly byDocument: boolean;
}

const layout = <const N extends string>(
  name: N,
  keyPath: string | readonly string[],
  byDocument = false,
): ObjectStoreLayout & { readonly name: N } => ({ name, keyPath, byDocument });

/** Every object store in the order the upgrade creates them. */
export const readerStoreLayout = [
  layout('documents', 'contentHash'),
  // Each book record without its cover, written with it, so the shelf lists every book without
  // reading every cover.
  layout('shelfEntries', 'contentHash'),
  layout('sourcePdfs', 'contentHash'),
  layout('studyNotes', 'noteId', true),
  layout('studyDrafts', 'draftId', true),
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

/**
 * Creates every store (with its index) that the database does not hold yet.
 * Existing stores and their records are left exactly as they are; a database
 * that held books before the shelf entries existed gets an entry for each.
 */
export function upgradeReaderStore(db: IDBDatabase, transaction: IDBTransaction): void {
  const existing = new Set(db.objectStoreNames);
  for (const store of readerStoreLayout) {
    if (existing.has(store.name)) continue;
    const keyPath = typeof store.keyPath === 'string' ? store.keyPath : [...store.keyPath];
    const created = db.createObjectStore(store.name, { keyPath });
    if (store.byDocument) created.createIndex(byDocumentIndex, 'documentId', { unique: false });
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
