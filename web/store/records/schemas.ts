import { z } from 'zod';
import { onFirstUse } from './onFirstUse';
import { count, fraction, hash, label, listOrEmpty, positive, text, time, trimmed, uuid } from './valueKinds';

/**
 * Records shared across the front end. Every schema checks and normalises:
 * undeclared fields are dropped, declared trimmed texts come back trimmed,
 * optional lists come back empty. `parse` is the validate-or-fail form,
 * `safeParse` the validate-safely form.
 */

/** The values of these three also stand as plain lists, so checking a stored setting builds no schema. */
export const academicDomains = ['general', 'law', 'engineering', 'medical'] as const;
export const academicDomainSchema = onFirstUse(() => z.enum(academicDomains));
export type AcademicDomain = z.infer<typeof academicDomainSchema>;

export const sourceLanguages = ['auto', 'en', 'de', 'ja', 'fr'] as const;
export const sourceLanguageSchema = onFirstUse(() => z.enum(sourceLanguages));
export type SourceLanguage = z.infer<typeof sourceLanguageSchema>;

export const targetLanguages = ['zh-TW', 'zh-CN', 'en', 'ja'] as const;
export const targetLanguageSchema = onFirstUse(() => z.enum(targetLanguages));
export type TargetLanguage = z.infer<typeof targetLanguageSchema>;

/** The value itself, or "zh-TW" when there is none. */
export function defaultTargetLanguage(value?: TargetLanguage | null): TargetLanguage {
  return value ?? 'zh-TW';
}

/** Adds `message` on `pageEnd` when the range ends before it starts. */
function pageRangeRule(message: string) {
  return (value: { pageStart: number; pageEnd: number }, ctx: z.RefinementCtx) => {
    if (value.pageEnd < value.pageStart) {
      ctx.addIssue({ code: 'custom', message, path: ['pageEnd'] });
    }
  };
}

export const normalizedRectSchema = onFirstUse(() =>
  z.object({
    x: z.number().min(0).max(1),
    y: z.number().min(0).max(1),
    width: z.number().gt(0).max(1),
    height: z.number().gt(0).max(1),
  }),
);
export type NormalizedRect = z.infer<typeof normalizedRectSchema>;

export const documentIdentitySchema = onFirstUse(() =>
  z.object({
    documentId: uuid(),
    contentHash: hash(),
    title: label(),
    pageCount: positive(),
    version: count(),
  }),
);
export type DocumentIdentity = z.infer<typeof documentIdentitySchema>;

export const anchorQuoteSchema = onFirstUse(() =>
  z.object({
    exact: label(),
    prefix: text().optional(),
    suffix: text().optional(),
    sourceBlockIds: z.array(z.string()).optional(),
  }),
);
export type AnchorQuote = z.infer<typeof anchorQuoteSchema>;

export const sourceAnchorSchema = onFirstUse(() =>
  z.object({
    anchorId: uuid(),
    documentId: uuid(),
    documentHash: hash(),
    pageIndex: count(),
    rects: z.array(normalizedRectSchema).min(1),
    selectedText: label(),
    contextHash: hash(),
    anchorVersion: z.literal(1).optional(),
    quote: anchorQuoteSchema.optional(),
    createdAt: time(),
  }),
);
export type SourceAnchor = z.infer<typeof sourceAnchorSchema>;

export const contentBlockKindSchema = onFirstUse(() =>
  z.enum(['heading', 'paragraph', 'caption', 'table', 'figure', 'footnote']),
);
export type ContentBlockKind = z.infer<typeof contentBlockKindSchema>;

export const contentBlockSchema = onFirstUse(() =>
  z.object({
    blockId: uuid(),
    documentId: uuid(),
    pageIndex: count(),
    kind: contentBlockKindSchema,
    source: z.enum(['pdf-text-layer', 'cloud-ocr']),
    text: text(),
    rect: normalizedRectSchema,
    readingOrder: count(),
    confidence: fraction(),
  }),
);
export type ContentBlock = z.infer<typeof contentBlockSchema>;

export const documentSectionSchema = onFirstUse(() =>
  z
    .object({
      sectionId: label(),
      documentId: uuid(),
      title: label(),
      depth: count(),
      pageStart: count(),
      pageEnd: count(),
      source: z.enum(['pdf-outline', 'detected-heading', 'manual']),
      /**
       * Where on its first page the section begins: the reading order of its heading's paragraph
       * there, present only when blocks stand before the heading on that page.
       */
      readingOrder: count().optional(),
    })
    .superRefine(pageRangeRule('Section end must not precede its start')),
);
export type DocumentSection = z.infer<typeof documentSectionSchema>;

export const readingScopeSchema = onFirstUse(() =>
  z
    .object({
      kind: z.enum(['selection', 'section', 'chapter']),
      documentId: uuid(),
      label: label(),
      pageStart: count(),
      pageEnd: count(),
      sectionId: label().optional(),
      anchorIds: listOrEmpty(uuid()),
    })
    .superRefine(pageRangeRule('Scope end must not precede its start')),
);
export type ReadingScope = z.infer<typeof readingScopeSchema>;

export const learningUnitSchema = onFirstUse(() =>
  z.object({
    learningUnitId: uuid(),
    documentId: uuid(),
    ordinal: count(),
    blockIds: z.array(uuid()).min(1),
    status: z.enum(['not-started', 'in-progress', 'needs-review', 'completed']),
  }),
);
export type LearningUnit = z.infer<typeof learningUnitSchema>;

export const translatedSectionSchema = onFirstUse(() =>
  z.object({
    sectionId: label(),
    heading: trimmed().optional(),
    /** The heading is a label for finding one's way, never typeset or exported as the book's. */
    navigationOnly: z.boolean().optional(),
    originalText: label(),
    translatedText: label(),
    evidenceBlockIds: listOrEmpty(uuid()),
    pageIndex: count().optional(),
  }),
);
export type TranslatedSection = z.infer<typeof translatedSectionSchema>;

export const translatedChapterSchema = onFirstUse(() =>
  z
    .object({
      chapterId: label(),
      documentId: uuid(),
      title: label(),
      pageStart: count(),
      pageEnd: count(),
      modelId: label(),
      provider: label(),
      glossaryVersion: trimmed().optional(),
      sections: z.array(translatedSectionSchema),
      verificationStatus: z.enum(['pending', 'verified', 'needs-review']),
      createdAt: time(),
      updatedAt: time(),
    })
    .superRefine(pageRangeRule('Chapter end must not precede its start')),
);
export type TranslatedChapter = z.infer<typeof translatedChapterSchema>;

/**
 * An enumeration whose unknown values are dropped: the service may send kinds
 * this front end does not know, and those must not fail the whole record.
 */
function droppedIfUnknown<const T extends readonly [string, ...string[]]>(values: T) {
  return z.enum(values).optional().catch(undefined);
}

/** Removes the given key when its value is undefined, so a dropped field is truly absent. */
function withoutUndefined<K extends string>(key: K) {
  return <T extends Partial<Record<K, unknown>>>(value: T): T => {
    if (value[key] !== undefined) return value;
    const copy = { ...value };
    delete copy[key];
    return copy;
  };
}

export const pageLayoutFigureSchema = onFirstUse(() =>
  z
    .object({
      figureLabel: label(),
      kind: droppedIfUnknown(['figure', 'table']),
      anchorBlockId: uuid(),
      captionBlockId: uuid().nullable(),
      confidence: fraction(),
    })
    .transform(withoutUndefined('kind')),
);
export type PageLayoutFigure = z.infer<typeof pageLayoutFigureSchema>;

export const pageLayoutSchema = onFirstUse(() =>
  z.object({
    pageIndex: count(),
    figures: listOrEmpty(pageLayoutFigureSchema),
  }),
);
export type PageLayout = z.infer<typeof pageLayoutSchema>;

export const tableDataSchema = onFirstUse(() =>
  z.object({
    columnCount: positive().max(40),
    headerRows: listOrEmpty(z.array(text())),
    rows: z.array(z.array(text())).min(1),
    footnotes: listOrEmpty(text()),
  }),
);
export type TableData = z.infer<typeof tableDataSchema>;

export const ocrLineSchema = onFirstUse(() =>
  z
    .object({
      text: text(),
      rect: normalizedRectSchema,
      kind: droppedIfUnknown(['heading', 'paragraph', 'caption', 'footnote']),
    })
    .transform(withoutUndefined('kind')),
);
export type OcrLine = z.infer<typeof ocrLineSchema>;

export const ocrPageSchema = onFirstUse(() =>
  z.object({
    pageIndex: count(),
    lines: listOrEmpty(ocrLineSchema),
  }),
);
export type OcrPage = z.infer<typeof ocrPageSchema>;

export const glossaryTermSchema = onFirstUse(() =>
  z.object({
    termId: uuid(),
    documentId: uuid(),
    sourceTerm: label(),
    targetTerm: label(),
    domain: trimmed().optional(),
    definition: trimmed().optional(),
    sourceBlockIds: listOrEmpty(uuid()),
    createdAt: time(),
  }),
);
export type GlossaryTerm = z.infer<typeof glossaryTermSchema>;

export const overviewSourceReferenceSchema = onFirstUse(() =>
  z.object({
    blockId: uuid(),
    pageIndex: count(),
    excerpt: label(),
  }),
);
export type OverviewSourceReference = z.infer<typeof overviewSourceReferenceSchema>;

export const overviewChapterSchema = onFirstUse(() =>
  z.object({
    sectionId: label(),
    title: label(),
    summary: label(),
    keyPoints: listOrEmpty(trimmed()),
    pageStart: count(),
    pageEnd: count(),
    sourceReferences: z.array(overviewSourceReferenceSchema).optional(),
    verificationStatus: z.enum(['verified', 'needs-review', 'source-only']).optional(),
  }),
);
export type OverviewChapter = z.infer<typeof overviewChapterSchema>;

export const overviewCoverageMessage = 'Overview coverage must contain distinct pages within the document';

export const overviewCoverageSchema = onFirstUse(() =>
  z
    .object({
      version: z.literal(1),
      documentHash: hash(),
      targetLanguage: targetLanguageSchema,
      totalPages: positive(),
      processedPages: z.array(count()),
      unreadablePages: z.array(count()),
    })
    .superRefine((value, ctx) => {
      const processed = new Set(value.processedPages);
      const unreadable = new Set(value.unreadablePages);
      const valid =
        processed.size === value.processedPages.length &&
        unreadable.size === value.unreadablePages.length &&
        value.processedPages.every((page) => page < value.totalPages) &&
        value.unreadablePages.every((page) => processed.has(page));
      if (!valid) ctx.addIssue({ code: 'custom', message: overviewCoverageMessage });
    }),
);
export type OverviewCoverage = z.infer<typeof overviewCoverageSchema>;

export const bookProfileSchema = onFirstUse(() =>
  z.object({
    documentId: uuid(),
    title: label(),
    subtitle: trimmed().optional(),
    authors: listOrEmpty(trimmed()),
    synopsis: label(),
    targetAudience: trimmed().optional(),
    keyTopics: listOrEmpty(trimmed()),
    chapters: listOrEmpty(overviewChapterSchema),
    coverage: overviewCoverageSchema.optional(),
    createdAt: time(),
    updatedAt: time(),
  }),
);
export type BookProfile = z.infer<typeof bookProfileSchema>;

export const minimumEaseFactor = 1.3;
export const defaultEaseFactor = 2.5;

export const flashcardSchema = onFirstUse(() =>
  z.object({
    cardId: uuid(),
    documentId: uuid(),
    chapterId: trimmed().optional(),
    pageIndex: count(),
    front: label(),
    back: label(),
    originalTerm: trimmed().optional(),
    sourceExcerpt: trimmed().optional(),
    evidenceBlockIds: listOrEmpty(uuid()),
    sourceAnchor: sourceAnchorSchema.optional(),
    tags: listOrEmpty(trimmed()),
    repetitions: count().default(0),
    intervalDays: z.number().min(0).default(0),
    easeFactor: z.number().min(minimumEaseFactor).default(defaultEaseFactor),
    nextReviewAt: time().optional(),
    lastReviewedAt: time().optional(),
    createdAt: time(),
    updatedAt: time(),
  }),
);
export type Flashcard = z.infer<typeof flashcardSchema>;

export const flashcardDeckSchema = onFirstUse(() =>
  z.object({
    documentId: uuid(),
    cards: listOrEmpty(flashcardSchema),
    updatedAt: time(),
  }),
);
export type FlashcardDeck = z.infer<typeof flashcardDeckSchema>;
