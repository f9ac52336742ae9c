// Validation of a learning-data archive: the first problem found stops it with its message, in the
// order the format fixes, and nothing here walks a value deeper than the records' own schemas.
import type { z } from 'zod';
import {
  documentIdentitySchema,
  flashcardSchema,
  glossaryTermSchema,
  studyNoteSchema,
  time,
  userOverrideSchema,
  type SourceAnchor,
  isRecord,
  onFirstUse,
} from '../../store';
import {
  LearningArchiveError,
  learningArchiveKind,
  learningArchiveLimits,
  learningArchiveVersion,
  type ArchiveBook,
  type ArchiveDocument,
  type LearningArchive,
} from './learningArchiveFormat';

const archiveDocumentSchema = onFirstUse(() =>
  documentIdentitySchema.pick({ documentId: true, contentHash: true, title: true, pageCount: true }),
);
const exportTime = onFirstUse(time);

function fail(message: string): never {
  throw new LearningArchiveError(message);
}

interface RecordMessages {
  schema: string;
  otherBook: string;
  page?: string;
  anchorBook?: string;
  anchorPage?: string;
  anchorPageDiffers?: string;
}

interface ListRule<T> {
  field: 'notes' | 'flashcards' | 'glossary' | 'userOverrides';
  name: string;
  limit: number;
  schema: z.ZodType<T, unknown>;
  messages: (m: number) => RecordMessages;
}

const listRules = [
  {
    field: 'notes',
    name: '筆記',
    limit: learningArchiveLimits.maxRecordsPerBook,
    schema: studyNoteSchema,
    messages: (m: number) => ({
      schema: `第 ${m} 則筆記格式不正確。`,
      otherBook: `第 ${m} 則筆記的書籍不一致。`,
      page: `第 ${m} 則筆記 超出書籍頁面範圍。`,
      anchorBook: `第 ${m} 則筆記 的來源錨點不屬於這本書。`,
      anchorPage: `第 ${m} 則筆記 的來源錨點 超出書籍頁面範圍。`,
      anchorPageDiffers: '筆記與來源錨點頁碼不一致。',
    }),
  },
  {
    field: 'flashcards',
    name: '記憶卡',
    limit: learningArchiveLimits.maxRecordsPerBook,
    schema: flashcardSchema,
    messages: (m: number) => ({
      schema: `第 ${m} 張記憶卡格式不正確。`,
      otherBook: `第 ${m} 張記憶卡的書籍不一致。`,
      page: `第 ${m} 張記憶卡 超出書籍頁面範圍。`,
      anchorBook: `第 ${m} 張記憶卡 的來源錨點不屬於這本書。`,
      anchorPage: `第 ${m} 張記憶卡 的來源錨點 超出書籍頁面範圍。`,
      anchorPageDiffers: '記憶卡與來源錨點頁碼不一致。',
    }),
  },
  {
    field: 'glossary',
    name: '術語',
    limit: learningArchiveLimits.maxGlossaryTermsPerBook,
    schema: glossaryTermSchema,
    messages: (m: number) => ({ schema: `第 ${m} 個術語格式不正確。`, otherBook: `第 ${m} 個術語的書籍不一致。` }),
  },
  {
    field: 'userOverrides',
    name: '修訂',
    limit: learningArchiveLimits.maxRecordsPerBook,
    schema: userOverrideSchema,
    messages: (m: number) => ({
      schema: `第 ${m} 筆修訂格式不正確。`,
      otherBook: `第 ${m} 筆修訂的書籍版本不一致。`,
      page: `第 ${m} 筆修訂 超出書籍頁面範圍。`,
    }),
  },
] as const satisfies readonly ListRule<unknown>[];

interface CheckedRecord {
  documentId: string;
  pageIndex?: number;
  sourceAnchor?: SourceAnchor;
  baseDocumentHash?: string;
}

const withinBook = (page: number, document: ArchiveDocument) => page >= 0 && page < document.pageCount;

function checkRecord(record: CheckedRecord, document: ArchiveDocument, messages: RecordMessages): void {
  const otherBase = record.baseDocumentHash !== undefined && record.baseDocumentHash !== document.contentHash;
  if (record.documentId !== document.documentId || otherBase) fail(messages.otherBook);
  if (messages.page !== undefined && record.pageIndex !== undefined && !withinBook(record.pageIndex, document)) {
    fail(messages.page);
  }
  const anchor = record.sourceAnchor;
  if (!anchor || !messages.anchorBook) return;
  if (anchor.documentId !== document.documentId || anchor.documentHash !== document.contentHash) fail(messages.anchorBook);
  if (!withinBook(anchor.pageIndex, document)) fail(messages.anchorPage!);
  if (anchor.pageIndex !== record.pageIndex) fail(messages.anchorPageDiffers!);
}

function validateBook(value: unknown, n: number): ArchiveBook {
  if (!isRecord(value)) fail(`第 ${n} 本書格式不正確。`);
  const book = value as Record<string, unknown>;
  if (!isRecord(book.document)) fail('書籍資料格式不正確。');
  const identity = archiveDocumentSchema.safeParse(book.document);
  if (!identity.success) fail('書籍識別資料不正確。');
  const document: ArchiveDocument = identity.data!;
  const lists: Partial<Record<ListRule<unknown>['field'], unknown[]>> = {};
  for (const rule of listRules) {
    const list = book[rule.field];
    if (!Array.isArray(list)) fail(`第 ${n} 本書的${rule.name} 必須是陣列。`);
    const records = list as unknown[];
    if (records.length > rule.limit) fail(`第 ${n} 本書的${rule.name} 數量超過上限。`);
    lists[rule.field] = records.map((record, index) => {
      const messages = rule.messages(index + 1);
      const parsed = (rule.schema as z.ZodType<CheckedRecord, unknown>).safeParse(record);
      if (!parsed.success) fail(messages.schema);
      checkRecord(parsed.data!, document, messages);
      return parsed.data;
    });
  }
  return {
    document,
    notes: lists.notes as ArchiveBook['notes'],
    flashcards: lists.flashcards as ArchiveBook['flashcards'],
    glossary: lists.glossary as ArchiveBook['glossary'],
    userOverrides: lists.userOverrides as ArchiveBook['userOverrides'],
  };
}

function hasRepeat(values: Iterable<string>): boolean {
  const seen = new Set<string>();
  for (const value of values) {
    if (seen.has(value)) return true;
    seen.add(value);
  }
  return false;
}

/** The normalised archive, or a LearningArchiveError with the first problem's message. */
export function validateLearningArchive(value: unknown): LearningArchive {
  if (!isRecord(value)) fail('這不是有效的 Quillmere 學習資料。');
  const archive = value as Record<string, unknown>;
  if (archive.version === 1 && Object.hasOwn(archive, 'settings')) {
    fail('這是舊版設定備份，只包含設定；為保護 API 金鑰，不會匯入。');
  }
  if (archive.kind !== learningArchiveKind || archive.version !== learningArchiveVersion) fail('不支援的學習資料版本。');
  const exportedAt = archive.exportedAt;
  if (typeof exportedAt !== 'string' || exportedAt.trim().length === 0) fail('匯出時間 格式不正確。');
  if (!exportTime.safeParse(exportedAt).success) fail('匯出時間 日期不正確。');
  if (!Array.isArray(archive.books)) fail('書籍 必須是陣列。');
  const entries = archive.books as unknown[];
  if (entries.length > learningArchiveLimits.maxBooks) fail('書籍 數量超過上限。');
  const books = entries.map((entry, index) => validateBook(entry, index + 1));
  if (hasRepeat(books.map((book) => book.document.documentId))) fail('學習資料含有重複書籍。');
  if (hasRepeat(books.flatMap((book) => book.notes.map((note) => note.noteId)))) fail('學習資料含有重複筆記識別碼。');
  if (hasRepeat(books.flatMap((book) => book.userOverrides.map((item) => item.overrideId)))) {
    fail('學習資料含有重複修訂識別碼。');
  }
  return { kind: learningArchiveKind, version: learningArchiveVersion, exportedAt: exportedAt as string, books };
}
