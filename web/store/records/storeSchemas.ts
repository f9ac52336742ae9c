import { z } from 'zod';
import { bookMapSchema } from './bookMapSchemas';
import { learningResponseSchema } from './learningSchemas';
import { onFirstUse } from './onFirstUse';
import {
  glossaryTermSchema,
  learningUnitSchema,
  ocrPageSchema,
  pageLayoutSchema,
  sourceAnchorSchema,
  tableDataSchema,
  targetLanguageSchema,
} from './schemas';
import { studyResponseSchema } from './studySchemas';
import { count, fraction, hash, label, labelMap, positive, text, time, uuid } from './valueKinds';

/** Records that only the local database keeps, validated before every write. */

export const shelfTitleMaxLength = 200;
export const coverMessage = 'A cover must be an inline image data URL';

export const readingModeSchema = onFirstUse(() => z.enum(['chapter', 'page']));
export type ReadingMode = z.infer<typeof readingModeSchema>;

export const readingViewSchema = onFirstUse(() => z.enum(['page', 'reflow']));
export type ReadingView = z.infer<typeof readingViewSchema>;

export const documentRecordSchema = onFirstUse(() =>
  z.object({
    documentId: uuid(),
    contentHash: hash(),
    title: label(),
    shelfTitle: label().max(shelfTitleMaxLength).optional(),
    shelfHidden: z.boolean().optional(),
    pageCount: positive(),
    lastPageIndex: count(),
    lastReadingMode: readingModeSchema.optional(),
    lastPageOffset: fraction().optional(),
    lastReadingView: readingViewSchema.optional(),
    coverDataUrl: z
      .string()
      .refine((value) => value.startsWith('data:image/'), coverMessage)
      .optional(),
    updatedAt: time(),
  }),
);
export type DocumentRecord = z.infer<typeof documentRecordSchema>;

/** The original PDF of a book, stored whole and without a schema. */
export interface SourcePdfRecord {
  contentHash: string;
  fileName: string;
  data: Blob;
}

/** Who owns the shared database; stored without a schema. */
export interface OwnerRecord {
  key: 'owner';
  userId: string;
}

export const selectedQuoteSchema = onFirstUse(() =>
  z.object({
    text: text().min(1),
    kind: z.enum(['translation', 'original', 'mixed']),
  }),
);
export type SelectedQuote = z.infer<typeof selectedQuoteSchema>;

export const studyNoteSchema = onFirstUse(() =>
  z.object({
    noteId: uuid(),
    documentId: uuid(),
    pageIndex: count(),
    blockId: uuid().optional(),
    sourceAnchor: sourceAnchorSchema.optional(),
    selectedQuote: selectedQuoteSchema.optional(),
    sourceExcerpt: label(),
    body: label(),
    createdAt: time(),
    updatedAt: time(),
  }),
);
export type StudyNote = z.infer<typeof studyNoteSchema>;

export const studyDraftSchema = onFirstUse(() =>
  z.object({
    draftId: uuid(),
    documentId: uuid(),
    kind: z.enum(['note', 'card']),
    pageIndex: count(),
    sourceExcerpt: label(),
    blockId: uuid().optional(),
    sourceAnchor: sourceAnchorSchema.optional(),
    selectedQuote: selectedQuoteSchema.optional(),
    body: text(),
    front: text(),
    back: text(),
    baseHash: label().optional(),
    createdAt: time(),
    updatedAt: time(),
  }),
);
export type StudyDraft = z.infer<typeof studyDraftSchema>;

export const userOverrideSchema = onFirstUse(() =>
  z.object({
    overrideId: uuid(),
    documentId: uuid(),
    kind: z.enum(['translation', 'glossary']),
    targetKey: label(),
    baseDocumentHash: hash(),
    baseHash: hash(),
    value: label(),
    pageIndex: count().optional(),
    language: label().optional(),
    createdAt: time(),
    updatedAt: time(),
  }),
);
export type UserOverride = z.infer<typeof userOverrideSchema>;

export const quizAnswerSchema = onFirstUse(() =>
  z.object({
    selected: count(),
    isCorrect: z.boolean(),
  }),
);
export type QuizAnswer = z.infer<typeof quizAnswerSchema>;

export const chapterQuizProgressSchema = onFirstUse(() =>
  z.object({
    version: z.literal(1),
    questionSetKey: text().min(1),
    currentIndex: count(),
    answers: z.record(z.string(), quizAnswerSchema),
    isCompleted: z.boolean(),
    addedCards: z.record(z.string(), z.boolean()),
  }),
);
export type ChapterQuizProgress = z.infer<typeof chapterQuizProgressSchema>;

export const quizProgressRecordSchema = onFirstUse(() =>
  z.object({
    key: text().min(1),
    progress: chapterQuizProgressSchema,
    updatedAt: time(),
  }),
);
export type QuizProgressRecord = z.infer<typeof quizProgressRecordSchema>;

export const cachedLearningResultSchema = onFirstUse(() =>
  z.object({
    key: hash(),
    documentId: uuid(),
    response: learningResponseSchema,
    provider: label(),
    model: label(),
    promptVersion: label(),
    createdAt: time(),
    lastUsedAt: time(),
  }),
);
export type CachedLearningResult = z.infer<typeof cachedLearningResultSchema>;

export const storedBookMapSchema = onFirstUse(() => bookMapSchema.extend({ updatedAt: time() }));
export type StoredBookMap = z.infer<typeof storedBookMapSchema>;

export const learningUnitsRecordSchema = onFirstUse(() =>
  z.object({
    documentId: uuid(),
    units: z.array(learningUnitSchema),
    updatedAt: time(),
  }),
);
export type LearningUnitsRecord = z.infer<typeof learningUnitsRecordSchema>;

export const checkpointPageStatusSchema = onFirstUse(() =>
  z.enum(['idle', 'queued', 'running', 'ready', 'unavailable', 'paused']),
);
export type CheckpointPageStatus = z.infer<typeof checkpointPageStatusSchema>;

export const checkpointPageSchema = onFirstUse(() =>
  z.object({
    pageIndex: count(),
    status: checkpointPageStatusSchema,
    attempts: count().default(0),
    errorCode: label().optional(),
    retryAt: time().optional(),
    resultKey: hash().optional(),
  }),
);
export type CheckpointPage = z.infer<typeof checkpointPageSchema>;

export const chapterCheckpointSchema = onFirstUse(() =>
  z
    .object({
      key: label(),
      documentId: uuid(),
      documentHash: hash(),
      targetKey: label(),
      requestVersion: hash(),
      pageStart: count(),
      pageEnd: count(),
      pages: z.array(checkpointPageSchema),
      updatedAt: time(),
    })
    .superRefine((checkpoint, ctx) => {
      if (checkpoint.pageEnd < checkpoint.pageStart) {
        ctx.addIssue({ code: 'custom', message: 'pageEnd must be greater than or equal to pageStart', path: ['pageEnd'] });
      }
      const seen = new Set<number>();
      checkpoint.pages.forEach((page, index) => {
        const path = ['pages', index, 'pageIndex'];
        if (seen.has(page.pageIndex)) {
          ctx.addIssue({ code: 'custom', message: 'pageIndex must be unique within a checkpoint', path });
        }
        seen.add(page.pageIndex);
        if (page.pageIndex < checkpoint.pageStart || page.pageIndex > checkpoint.pageEnd) {
          ctx.addIssue({ code: 'custom', message: 'pageIndex must be inside the checkpoint page window', path });
        }
      });
    }),
);
export type ChapterCheckpoint = z.infer<typeof chapterCheckpointSchema>;

export const glossaryRecordSchema = onFirstUse(() =>
  z.object({
    documentId: uuid(),
    terms: z.array(glossaryTermSchema),
    updatedAt: time(),
  }),
);
export type GlossaryRecord = z.infer<typeof glossaryRecordSchema>;

export const pageLayoutRecordSchema = onFirstUse(() =>
  pageLayoutSchema.extend({
    documentId: uuid(),
    layoutVersion: z.literal(1),
    updatedAt: time(),
  }),
);
export type PageLayoutRecord = z.infer<typeof pageLayoutRecordSchema>;

export const pageOcrRecordSchema = onFirstUse(() =>
  ocrPageSchema.extend({
    documentId: uuid(),
    ocrVersion: z.literal(1),
    updatedAt: time(),
  }),
);
export type PageOcrRecord = z.infer<typeof pageOcrRecordSchema>;

export const chapterStudySchema = onFirstUse(() =>
  z.object({
    documentId: uuid(),
    chapterId: label(),
    promptVersion: label(),
    targetLanguage: targetLanguageSchema,
    response: studyResponseSchema,
    provider: label(),
    model: label(),
    updatedAt: time(),
  }),
);
export type ChapterStudy = z.infer<typeof chapterStudySchema>;

export const outlineTitlesRecordSchema = onFirstUse(() =>
  z.object({
    documentId: uuid(),
    structureVersion: count(),
    targetLanguage: targetLanguageSchema,
    titles: labelMap(),
    provider: label(),
    model: label(),
    updatedAt: time(),
  }),
);
export type OutlineTitlesRecord = z.infer<typeof outlineTitlesRecordSchema>;

export const tableTranslationRecordSchema = onFirstUse(() =>
  z.object({
    documentId: uuid(),
    pageIndex: count(),
    regionId: label(),
    tableVersion: z.literal(1),
    table: tableDataSchema,
    updatedAt: time(),
  }),
);
export type TableTranslationRecord = z.infer<typeof tableTranslationRecordSchema>;
