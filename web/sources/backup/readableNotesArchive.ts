import { isRecord } from '../../store';
import type { ReadableNote } from '../notes/noteRecords';
import { blocksByLocator, isStoredTime, utf8Length } from '../store/documentValidation';
import {
  locatorKey,
  readableDocumentId,
  readableFormats,
  type ReadableDocument,
  type ReadableFormat,
  type ReadableLocator,
} from '../store/readableDocument';
import type { ReadableSourceStore } from '../store/readableSourceStore';
import { archiveBodyLimit, archiveByteLimit, archiveNoteLimit } from './readableNotesArchiveLimits';

/** The notes of one version of one readable source, as a file of their own. */
export interface ReadableNotesArchive {
  version: 1;
  kind: typeof archiveKind;
  document: { id: string; hash: string; format: ReadableFormat };
  notes: ArchivedNote[];
}

export type ArchivedNote = Omit<ReadableNote, 'accountKey'>;

export type ReadableNotesArchiveCode =
  | 'invalid-archive'
  | 'archive-too-large'
  | 'invalid-json'
  | 'unsupported-version'
  | 'document-mismatch'
  | 'hash-mismatch'
  | 'format-mismatch'
  | 'too-many-notes'
  | 'invalid-note'
  | 'duplicate-note'
  | 'source-not-found'
  | 'source-mismatch';

export class ReadableNotesArchiveError extends Error {
  override readonly name = 'ReadableNotesArchiveError';
  readonly code: ReadableNotesArchiveCode;

  constructor(code: ReadableNotesArchiveCode, message: string) {
    super(message);
    this.code = code;
  }
}

export const archiveKind = 'quillmere-readable-notes';

const lowerHex64 = /^[0-9a-f]{64}$/;
const noteIdPattern = /^[0-9a-f]{8}-[0-9a-f]{4}-[1-5][0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/i;

function refuse(code: ReadableNotesArchiveCode, message: string): never {
  throw new ReadableNotesArchiveError(code, message);
}

/** The file name of a source's notes backup. */
export function readableNotesArchiveFileName(document: Pick<ReadableDocument, 'hash'>): string {
  return `quillmere-notes-${document.hash.slice(0, 8)}.json`;
}

/** The file's text: the archive indented by two spaces. */
export function readableNotesArchiveText(archive: ReadableNotesArchive): string {
  return JSON.stringify(archive, null, 2);
}

function checkDocument(document: unknown): ReadableDocument {
  const valid =
    isRecord(document) &&
    readableFormats.includes(document.format as ReadableFormat) &&
    typeof document.hash === 'string' &&
    lowerHex64.test(document.hash) &&
    document.id === readableDocumentId(document.format as ReadableFormat, document.hash);
  if (!valid) refuse('invalid-archive', '目前來源文件的識別資料無效。');
  return document as unknown as ReadableDocument;
}

function compactSize(value: unknown): number {
  let text: string | undefined;
  try {
    text = JSON.stringify(value);
  } catch {
    text = undefined;
  }
  if (typeof text !== 'string') refuse('invalid-archive', '筆記匯出資料無法序列化。');
  return utf8Length(text);
}

function checkRecordSize(value: unknown): void {
  if (compactSize(value) > archiveByteLimit) refuse('archive-too-large', '筆記匯出檔超過 2 MB 上限。');
}

function rebuiltLocator(value: unknown): ReadableLocator | undefined {
  if (!isRecord(value)) return undefined;
  const isText = (field: unknown): field is string => typeof field === 'string';
  const isInteger = (field: unknown): field is number => Number.isSafeInteger(field);
  switch (value.kind) {
    case 'text-range':
      return isText(value.sectionId) && isInteger(value.start) && isInteger(value.end)
        ? { kind: 'text-range', sectionId: value.sectionId, start: value.start, end: value.end }
        : undefined;
    case 'subtitle-cue':
      return isText(value.cueId) && isInteger(value.startMs) && isInteger(value.endMs)
        ? { kind: 'subtitle-cue', cueId: value.cueId, startMs: value.startMs, endMs: value.endMs }
        : undefined;
    case 'epub-spine':
      return isText(value.spineHref) && isInteger(value.blockIndex)
        ? { kind: 'epub-spine', spineHref: value.spineHref, blockIndex: value.blockIndex }
        : undefined;
    default:
      return undefined;
  }
}

function filled(value: unknown): value is string {
  return typeof value === 'string' && value.trim().length > 0;
}

function checkTime(value: unknown, number: number, name: string): string {
  if (!filled(value)) refuse('invalid-note', `第 ${number} 則筆記${name} 不可為空。`);
  if (!isStoredTime(value)) refuse('invalid-note', `第 ${number} 則筆記${name} 日期不正確。`);
  return value;
}

function checkNote(
  value: unknown,
  number: number,
  document: ReadableDocument,
  blocks: ReturnType<typeof blocksByLocator>,
): ArchivedNote {
  if (!isRecord(value)) refuse('invalid-note', `第 ${number} 則筆記格式不正確。`);
  if (!filled(value.noteId)) refuse('invalid-note', `第 ${number} 則筆記識別碼 不可為空。`);
  if (!noteIdPattern.test(value.noteId)) refuse('invalid-note', `第 ${number} 則筆記識別碼不是 UUID。`);
  if (value.documentId !== document.id) refuse('document-mismatch', `第 ${number} 則筆記的文件不一致。`);
  if (value.documentHash !== document.hash) refuse('hash-mismatch', `第 ${number} 則筆記的來源版本不一致。`);
  const locator = rebuiltLocator(value.locator) ?? refuse('invalid-note', '筆記的來源定位格式不受支援。');
  const block = blocks.get(locatorKey(locator)) ?? refuse('invalid-note', `第 ${number} 則筆記的來源定位不屬於目前文件。`);
  const excerpt = value.sourceExcerpt;
  if (!filled(excerpt)) refuse('invalid-note', `第 ${number} 則筆記來源摘錄 不可為空。`);
  if (excerpt.length > block.text.length || !block.text.includes(excerpt)) {
    refuse('invalid-note', `第 ${number} 則筆記來源摘錄與定位段落不一致。`);
  }
  if (!filled(value.body)) refuse('invalid-note', `第 ${number} 則筆記內容 不可為空。`);
  if (value.body.length > archiveBodyLimit) refuse('invalid-note', `第 ${number} 則筆記內容超過 12000 個字元。`);
  const createdAt = checkTime(value.createdAt, number, '建立時間');
  const updatedAt = checkTime(value.updatedAt, number, '更新時間');
  return {
    noteId: value.noteId,
    documentId: document.id,
    documentHash: document.hash,
    locator,
    sourceExcerpt: excerpt,
    body: value.body,
    createdAt,
    updatedAt,
  };
}

function parseValue(archive: unknown): unknown {
  if (typeof archive !== 'string') {
    checkRecordSize(archive);
    return archive;
  }
  if (utf8Length(archive) > archiveByteLimit) refuse('archive-too-large', '筆記匯入檔超過 2 MB 上限。');
  try {
    return JSON.parse(archive) as unknown;
  } catch {
    return refuse('invalid-json', '筆記匯入檔不是有效的 JSON。');
  }
}

/** The archive checked against the current document, rebuilt from its checked fields only. */
export function parseReadableNotesArchive(archive: unknown, currentDocument: unknown): ReadableNotesArchive {
  const document = checkDocument(currentDocument);
  const value = parseValue(archive);
  if (!isRecord(value)) refuse('invalid-archive', '這不是有效的 Quillmere 閱讀筆記匯出。');
  if (value.kind !== archiveKind) refuse('invalid-archive', '不支援的閱讀筆記匯出格式。');
  if (value.version !== 1) refuse('unsupported-version', '不支援的閱讀筆記匯出版本。');
  const header = value.document;
  if (!isRecord(header)) refuse('invalid-archive', '筆記匯出的來源識別資料無效。');
  if (header.id !== document.id) refuse('document-mismatch', '筆記匯出的文件不屬於目前來源。');
  if (header.hash !== document.hash) refuse('hash-mismatch', '筆記匯出的來源版本不一致。');
  if (header.format !== document.format) refuse('format-mismatch', '筆記匯出的來源格式不一致。');
  if (!Array.isArray(value.notes)) refuse('invalid-archive', '閱讀筆記匯出缺少筆記陣列。');
  if (value.notes.length > archiveNoteLimit) refuse('too-many-notes', '閱讀筆記數量超過 1000 則上限。');
  const blocks = blocksByLocator(document);
  const seen = new Set<string>();
  const notes = (value.notes as unknown[]).map((note, index) => {
    const checked = checkNote(note, index + 1, document, blocks);
    if (seen.has(checked.noteId)) refuse('duplicate-note', '閱讀筆記匯出含有重複識別碼。');
    seen.add(checked.noteId);
    return checked;
  });
  const rebuilt: ReadableNotesArchive = {
    version: 1,
    kind: archiveKind,
    document: { id: document.id, hash: document.hash, format: document.format },
    notes,
  };
  checkRecordSize(rebuilt);
  return rebuilt;
}

type NoteFields = Pick<ReadableNote, 'noteId' | 'documentId' | 'documentHash' | 'locator' | 'sourceExcerpt' | 'body'> &
  Partial<Pick<ReadableNote, 'createdAt' | 'updatedAt'>>;

/** The archive of a document's notes, checked as a restore would check it and small enough to write. */
export function createReadableNotesArchive(currentDocument: unknown, notes: readonly NoteFields[]): ReadableNotesArchive {
  const document = checkDocument(currentDocument);
  const now = new Date().toISOString();
  const archive = parseReadableNotesArchive(
    {
      version: 1,
      kind: archiveKind,
      document: { id: document.id, hash: document.hash, format: document.format },
      notes: notes.map((note) => ({
        noteId: note.noteId,
        documentId: note.documentId,
        documentHash: note.documentHash,
        locator: note.locator,
        sourceExcerpt: note.sourceExcerpt,
        body: note.body,
        createdAt: note.createdAt ?? note.updatedAt ?? now,
        updatedAt: note.updatedAt ?? note.createdAt ?? now,
      })),
    },
    document,
  );
  if (utf8Length(readableNotesArchiveText(archive)) > archiveByteLimit) {
    refuse('archive-too-large', '筆記匯出檔超過 2 MB 上限。');
  }
  return archive;
}

export interface NotesRestore {
  added: number;
  skipped: number;
}

/**
 * Adds the archive's notes to the store, skipping every note id the account already holds for
 * any source. Notes are written one at a time; a failure part-way keeps the ones written.
 */
export async function importReadableNotesArchive(
  store: ReadableSourceStore,
  archive: unknown,
  currentDocument: unknown,
): Promise<NotesRestore> {
  const document = checkDocument(currentDocument);
  const stored = await store.getSource(document.id);
  if (!stored) refuse('source-not-found', '必須先在本機保存這份來源，才能匯入筆記。');
  const source = stored.document;
  if (source.id !== document.id || source.hash !== document.hash || source.format !== document.format) {
    refuse('source-mismatch', '本機來源與目前文件版本不一致。');
  }
  const parsed = parseReadableNotesArchive(archive, source);
  const known = new Set(await store.listNoteIds());
  const fresh = parsed.notes.filter((note) => !known.has(note.noteId));
  await store.putNotes(fresh);
  return { added: fresh.length, skipped: parsed.notes.length - fresh.length };
}
