import { blocksByLocator, checkLocator, isBlank, isStoredTime } from '../store/documentValidation';
import { locatorKey, type ReadableBlock, type ReadableDocument, type ReadableLocator } from '../store/readableDocument';
import { ReadableStorageError } from '../store/readableStorageError';

/** A note on one block of a readable source, anchored by locator, source version and excerpt. */
export interface ReadableNote {
  noteId: string;
  documentId: string;
  documentHash: string;
  locator: ReadableLocator;
  sourceExcerpt: string;
  body: string;
  createdAt: string;
  updatedAt: string;
  accountKey: string;
}

export type ReadableNoteInput = Omit<ReadableNote, 'accountKey' | 'createdAt' | 'updatedAt'> &
  Partial<Pick<ReadableNote, 'createdAt' | 'updatedAt'>>;

/** The text being written for one block of one version of a document. */
export interface ReadableDraft {
  documentId: string;
  documentHash: string;
  locator: ReadableLocator;
  body: string;
  updatedAt: string;
}

export interface StoredReadableDraft extends ReadableDraft {
  accountKey: string;
  draftKey: string;
}

export type ReadableDraftInput = Omit<ReadableDraft, 'updatedAt'> & { updatedAt?: string };

export const draftBodyLimit = 12_000;

export const draftSourceVersionMessage = '草稿所引用的來源版本不一致。';

export function draftKeyOf(documentId: string, documentHash: string, locator: unknown): string {
  return `${documentId}:${documentHash}:${locatorKey(locator)}`;
}

/** Checks a note against the account and the document of its stored source. */
export function validateNote(
  note: Record<string, unknown>,
  accountKey: string,
  document: ReadableDocument,
  blocks: ReadonlyMap<string, ReadableBlock> = blocksByLocator(document),
): ReadableNote {
  if (note.accountKey !== accountKey) throw new ReadableStorageError('account-mismatch', '筆記不屬於目前帳號。');
  if (note.documentId !== document.id) throw new ReadableStorageError('document-mismatch', '筆記不屬於這份來源。');
  if (note.documentHash !== document.hash) throw new ReadableStorageError('hash-mismatch', '筆記所引用的來源版本不一致。');
  if (isBlank(note.noteId) || isBlank(note.sourceExcerpt) || isBlank(note.body)) {
    throw new ReadableStorageError('invalid-record', '筆記缺少必要內容。');
  }
  checkLocator(document, note.locator, blocks);
  const block = blocks.get(locatorKey(note.locator));
  if (!block || !block.text.includes(note.sourceExcerpt as string)) {
    throw new ReadableStorageError('locator-mismatch', '筆記摘錄不屬於來源定位。');
  }
  if (!isStoredTime(note.createdAt) || !isStoredTime(note.updatedAt)) {
    throw new ReadableStorageError('invalid-record', '筆記保存時間無效。');
  }
  return note as unknown as ReadableNote;
}

export function checkDraftBody(body: unknown): void {
  if (typeof body !== 'string' || body.length > draftBodyLimit) {
    throw new ReadableStorageError('invalid-record', '草稿內容不可超過 12000 個字元。');
  }
}

/** Checks a stored draft as it is read back. */
export function validateStoredDraft(record: Record<string, unknown>, accountKey: string, document: ReadableDocument): ReadableDraft {
  if (record.accountKey !== accountKey) throw new ReadableStorageError('account-mismatch', '草稿不屬於目前帳號。');
  if (record.documentId !== document.id) throw new ReadableStorageError('document-mismatch', '草稿不屬於這份來源。');
  if (record.documentHash !== document.hash) throw new ReadableStorageError('hash-mismatch', draftSourceVersionMessage);
  checkDraftBody(record.body);
  if (!isStoredTime(record.updatedAt)) throw new ReadableStorageError('invalid-record', '草稿保存時間無效。');
  checkLocator(document, record.locator);
  if (record.draftKey !== draftKeyOf(record.documentId as string, record.documentHash as string, record.locator)) {
    throw new ReadableStorageError('invalid-record', '草稿定位鍵不一致。');
  }
  const { documentId, documentHash, locator, body, updatedAt } = record as unknown as StoredReadableDraft;
  return { documentId, documentHash, locator, body, updatedAt };
}
