// Small valid records of two books for the capture, note and archive tests.
import { createHash } from 'node:crypto';
import type { CaptureSource } from '../capture/draftIdentity';
import type {
  DocumentRecord,
  Flashcard,
  GlossaryTerm,
  SelectedQuote,
  SourceAnchor,
  StudyNote,
  UserOverride,
} from '../../store';

const sha = (text: string) => createHash('sha256').update(text).digest('hex');
const time = '2026-03-01T08:00:00.000Z';
const id = (prefix: string, book: number, n: number) =>
  `${prefix}-4e5f-4a6b-8c7d-${(book * 0x10000 + n).toString(16).padStart(12, '0')}`;

export interface BookFixture {
  documentId: string;
  contentHash: string;
  title: string;
  pageCount: number;
}

export const books: BookFixture[] = [1, 2].map((book) => ({
  documentId: id('1a1b2c3d', book, 0),
  contentHash: sha(`book ${book}`),
  title: `第 ${book} 本書`,
  pageCount: 120,
}));

export const blockIdOf = (book: number, n: number) => id('2b1b2c3d', book, n);

export function documentRecord(book: BookFixture, overrides: Partial<DocumentRecord> = {}): DocumentRecord {
  return { ...book, lastPageIndex: 0, updatedAt: time, ...overrides };
}

export function anchor(book: BookFixture, pageIndex: number, overrides: Partial<SourceAnchor> = {}): SourceAnchor {
  return {
    anchorId: id('3c1b2c3d', 0, pageIndex),
    documentId: book.documentId,
    documentHash: book.contentHash,
    pageIndex,
    rects: [{ x: 0.1, y: 0.2, width: 0.5, height: 0.05 }],
    selectedText: '腎元過濾血液',
    contextHash: sha('context'),
    anchorVersion: 1,
    quote: { exact: '腎元過濾血液', prefix: '前文', suffix: '後文', sourceBlockIds: [blockIdOf(0, pageIndex)] },
    createdAt: time,
    ...overrides,
  };
}

export const quote: SelectedQuote = { text: 'The nephron filters blood.', kind: 'original' };

export function note(book: BookFixture, n: number, overrides: Partial<StudyNote> = {}): StudyNote {
  const bookNumber = books.indexOf(book) + 1;
  return {
    noteId: id('4d1b2c3d', bookNumber, n),
    documentId: book.documentId,
    pageIndex: n,
    blockId: blockIdOf(bookNumber, n),
    sourceAnchor: anchor(book, n),
    selectedQuote: quote,
    sourceExcerpt: `第 ${n} 段原文`,
    body: `我的理解 ${n}`,
    createdAt: time,
    updatedAt: time,
    ...overrides,
  };
}

export function flashcard(book: BookFixture, n: number, overrides: Partial<Flashcard> = {}): Flashcard {
  return {
    cardId: id('5e1b2c3d', books.indexOf(book) + 1, n),
    documentId: book.documentId,
    pageIndex: n,
    front: `問題 ${n}`,
    back: `答案 ${n}`,
    evidenceBlockIds: [],
    tags: [],
    repetitions: 0,
    intervalDays: 0,
    easeFactor: 2.5,
    createdAt: time,
    updatedAt: time,
    ...overrides,
  };
}

export function term(book: BookFixture, n: number): GlossaryTerm {
  return {
    termId: id('6f1b2c3d', books.indexOf(book) + 1, n),
    documentId: book.documentId,
    sourceTerm: `term ${n}`,
    targetTerm: `術語 ${n}`,
    sourceBlockIds: [],
    createdAt: time,
  };
}

export function override(book: BookFixture, n: number, overrides: Partial<UserOverride> = {}): UserOverride {
  return {
    overrideId: id('7a1b2c3d', books.indexOf(book) + 1, n),
    documentId: book.documentId,
    kind: 'translation',
    targetKey: `block-${n}`,
    baseDocumentHash: book.contentHash,
    baseHash: sha(`base ${n}`),
    value: `修訂 ${n}`,
    pageIndex: n,
    language: 'zh-TW',
    createdAt: time,
    updatedAt: time,
    ...overrides,
  };
}

/** A passage of the first book on page 4, with its block, anchor and quote. */
export function passage(overrides: Partial<CaptureSource> = {}): CaptureSource {
  return {
    pageIndex: 3,
    excerpt: '腎元過濾血液。',
    blockId: blockIdOf(1, 3),
    sourceAnchor: anchor(books[0], 3),
    selectedQuote: quote,
    ...overrides,
  };
}
