// The learning-data archive's format: its limits, its error and its normalised shape.
import type { Flashcard, GlossaryTerm, StudyNote, UserOverride } from '../../store';

export const learningArchiveKind = 'quillmere-learning-archive';
export const learningArchiveVersion = 2;

export const learningArchiveLimits = {
  maxJsonBytes: 8_388_608,
  maxBooks: 50,
  maxRecordsPerBook: 2_000,
  maxGlossaryTermsPerBook: 5_000,
} as const;

export class LearningArchiveError extends Error {
  override readonly name = 'LearningArchiveError';
}

export interface ArchiveDocument {
  documentId: string;
  contentHash: string;
  title: string;
  pageCount: number;
}

export interface ArchiveBook {
  document: ArchiveDocument;
  notes: StudyNote[];
  flashcards: Flashcard[];
  glossary: GlossaryTerm[];
  userOverrides: UserOverride[];
}

export interface LearningArchive {
  kind: typeof learningArchiveKind;
  version: typeof learningArchiveVersion;
  exportedAt: string;
  books: ArchiveBook[];
}

/** "quillmere-learning-" and the UTC date of `time`. */
export function learningArchiveFileName(time: Date = new Date()): string {
  return `quillmere-learning-${time.toISOString().slice(0, 10)}.json`;
}

/** The UTF-8 length of a text, counted without encoding it. */
export function utf8Length(text: string): number {
  let bytes = 0;
  for (let index = 0; index < text.length; index += 1) {
    const unit = text.charCodeAt(index);
    if (unit < 0x80) bytes += 1;
    else if (unit < 0x800) bytes += 2;
    else if (unit >= 0xd800 && unit <= 0xdbff && index + 1 < text.length) {
      const next = text.charCodeAt(index + 1);
      if (next >= 0xdc00 && next <= 0xdfff) {
        bytes += 4;
        index += 1;
      } else bytes += 3;
    } else bytes += 3;
  }
  return bytes;
}
