import { hashText } from '../../store';
import { ReadableStorageError } from './readableStorageError';

/** The readable-sources database of one account: its name, version and object stores. */

export const readableSourcesDatabasePrefix = 'quillmere-readable-sources-v1';
export const readableSourcesVersion = 2;
export const notesByDocumentIndex = 'byDocument';

export type ReadableObjectStore = 'sources' | 'notes' | 'drafts';

/** The 64-digit key of an account; a blank account id is refused. */
export function readableAccountKey(accountId: string): string {
  const trimmed = typeof accountId === 'string' ? accountId.trim() : '';
  if (!trimmed) throw new ReadableStorageError('account-mismatch', '需要有效的本機帳號識別。');
  return hashText(`quillmere:readable-account:${trimmed}`);
}

export function readableSourcesDatabaseName(accountKey: string): string {
  return `${readableSourcesDatabasePrefix}:${accountKey.slice(0, 32)}`;
}

/** Creates every missing object store; nothing is migrated or deleted. */
export function upgradeReadableSources(database: IDBDatabase): void {
  const names = database.objectStoreNames;
  if (!names.contains('sources')) database.createObjectStore('sources', { keyPath: 'documentId' });
  if (!names.contains('notes')) {
    database.createObjectStore('notes', { keyPath: 'noteId' }).createIndex(notesByDocumentIndex, 'documentId', { unique: false });
  }
  if (!names.contains('drafts')) database.createObjectStore('drafts', { keyPath: 'draftKey' });
}
