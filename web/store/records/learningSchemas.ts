import { z } from 'zod';
import { onFirstUse } from './onFirstUse';
import {
  academicDomainSchema,
  contentBlockSchema,
  readingScopeSchema,
  sourceLanguageSchema,
  targetLanguageSchema,
} from './schemas';
import { count, label, labelMap, listOrEmpty, uuid } from './valueKinds';

/**
 * Wire schemas of the translation service's learning run and contents-title
 * translation, with the limits every request builder keeps to. Lengths are
 * counted in UTF-16 code units.
 */

export const MAX_LEARNING_SECTIONS = 32;

export const glossaryRequestLimits = { maxEntries: 300, maxChars: 12_000 } as const;
export const chapterWindowLimits = { maxPageCount: 64 } as const;
export const studyRequestLimits = { maxSections: 200, maxChars: 120_000 } as const;
export const outlineTitleLimits = { maxTitles: 400, maxChars: 24_000 } as const;

/** Most blocks one learning request may carry, and their total text length. */
export const learningRequestLimits = { maxBlocks: 400, maxTextChars: 120_000 } as const;

export const learningModeSchema = onFirstUse(() =>
  z.enum([
    'guide',
    'note',
    'discussion',
    'ask',
    'translate',
    'explain',
    'verify',
    'expand',
    'study',
  ]),
);
export type LearningMode = z.infer<typeof learningModeSchema>;

export const evidenceReferenceSchema = onFirstUse(() =>
  z.object({
    blockId: uuid(),
    pageIndex: count(),
    excerpt: label(),
  }),
);
export type EvidenceReference = z.infer<typeof evidenceReferenceSchema>;

export const learningResponseSectionSchema = onFirstUse(() =>
  z.object({
    heading: label(),
    /** The heading is a label for finding one's way, not one the book prints. */
    navigationOnly: z.boolean().optional(),
    body: label(),
    evidence: z.array(evidenceReferenceSchema).min(1),
  }),
);
export type LearningResponseSection = z.infer<typeof learningResponseSectionSchema>;

export const verificationIssueSchema = onFirstUse(() =>
  z.object({
    code: z.enum([
      'missing-evidence',
      'unsupported-number',
      'omitted-number',
      'untranslated-term',
      'simplified-chinese',
      'unsupported-polarity',
      'unsupported-scope',
      'unsupported-causal',
      'semantic-contradiction',
      'semantic-insufficient',
      'claim-coverage',
    ]),
    message: label(),
    location: z.enum(['summary', 'section']),
    sectionIndex: count(),
  }),
);
export type VerificationIssue = z.infer<typeof verificationIssueSchema>;

export const captionTranslationSchema = onFirstUse(() =>
  z.object({
    blockId: uuid(),
    translation: label().max(1_000),
  }),
);
export type CaptionTranslation = z.infer<typeof captionTranslationSchema>;

export const glossaryAdditionSchema = onFirstUse(() =>
  z.object({
    term: label().max(120),
    rendering: label().max(120),
  }),
);
export type GlossaryAddition = z.infer<typeof glossaryAdditionSchema>;

export const learningMethodSchema = onFirstUse(() =>
  z.enum([
    'preview-question',
    'cornell',
    'socratic',
    'source-grounded',
    'register-shift',
    'faithful-translation',
  ]),
);
export type LearningMethod = z.infer<typeof learningMethodSchema>;

export const learningVerificationStatusSchema = onFirstUse(() => z.enum(['verified', 'needs-review', 'source-only']));
export type LearningVerificationStatus = z.infer<typeof learningVerificationStatusSchema>;

export const learningResponseSchema = onFirstUse(() =>
  z.object({
    taskId: uuid(),
    mode: learningModeSchema,
    title: label(),
    summary: label(),
    method: learningMethodSchema,
    sections: z.array(learningResponseSectionSchema).min(1).max(MAX_LEARNING_SECTIONS),
    followUp: label(),
    verificationStatus: learningVerificationStatusSchema,
    verificationIssues: listOrEmpty(verificationIssueSchema),
    warnings: z.array(z.string()),
    captionTranslations: listOrEmpty(captionTranslationSchema),
    glossaryAdditions: z.array(glossaryAdditionSchema).max(60).default(() => []),
  }),
);
export type LearningResponse = z.infer<typeof learningResponseSchema>;

/** Sum of the lengths of every key and every value of a glossary map. */
export function glossaryCharCount(glossary: Record<string, string>): number {
  let total = 0;
  for (const [term, rendering] of Object.entries(glossary)) total += term.length + rendering.length;
  return total;
}

export const agentLearningRequestSchema = onFirstUse(() =>
  z
    .object({
      taskId: uuid(),
      mode: learningModeSchema.exclude(['study']),
      scope: readingScopeSchema,
      blocks: z.array(contentBlockSchema).min(1).max(learningRequestLimits.maxBlocks),
      glossary: labelMap().optional(),
      domain: academicDomainSchema.optional(),
      sourceLanguage: sourceLanguageSchema.optional(),
      targetLanguage: targetLanguageSchema.optional(),
      question: z.string().trim().max(2_000).optional(),
    })
    .superRefine((request, ctx) => {
      if (request.blocks.some((block) => block.documentId !== request.scope.documentId)) {
        ctx.addIssue({
          code: 'custom',
          message: 'Every ContentBlock must belong to the selected document',
          path: ['blocks'],
        });
      }
      if (request.glossary) {
        if (Object.keys(request.glossary).length > glossaryRequestLimits.maxEntries) {
          ctx.addIssue({ code: 'custom', message: 'Glossary exceeds the 300 entry budget', path: ['glossary'] });
        }
        if (glossaryCharCount(request.glossary) > glossaryRequestLimits.maxChars) {
          ctx.addIssue({ code: 'custom', message: 'Glossary exceeds the 12000 character budget', path: ['glossary'] });
        }
      }
      const textChars = request.blocks.reduce((sum, block) => sum + block.text.length, 0);
      if (textChars > learningRequestLimits.maxTextChars) {
        ctx.addIssue({
          code: 'custom',
          message: 'ContentBlock text exceeds the 120,000 character request budget',
          path: ['blocks'],
        });
      }
    }),
);
export type AgentLearningRequest = z.infer<typeof agentLearningRequestSchema>;
export type AgentLearningRequestInput = z.input<typeof agentLearningRequestSchema>;

const promptVersion = () => label().default('unknown');

export const agentLearningResultSchema = onFirstUse(() =>
  z.object({
    response: learningResponseSchema,
    provider: label(),
    model: label(),
    promptVersion: promptVersion(),
    inputTokens: count().optional(),
    outputTokens: count().optional(),
    cacheHitTokens: count().optional(),
    cacheMissTokens: count().optional(),
  }),
);
export type AgentLearningResult = z.infer<typeof agentLearningResultSchema>;

export const outlineTitleSchema = onFirstUse(() =>
  z.object({
    id: label().max(200),
    title: label().max(300),
  }),
);
export type OutlineTitle = z.infer<typeof outlineTitleSchema>;

export const agentOutlineTranslateRequestSchema = onFirstUse(() =>
  z
    .object({
      taskId: uuid(),
      documentId: uuid(),
      titles: z.array(outlineTitleSchema).min(1).max(outlineTitleLimits.maxTitles),
      domain: academicDomainSchema.optional(),
      targetLanguage: targetLanguageSchema.optional(),
    })
    .superRefine((request, ctx) => {
      const ids = new Set(request.titles.map((title) => title.id));
      if (ids.size !== request.titles.length) {
        ctx.addIssue({ code: 'custom', message: 'Outline ids must be unique', path: ['titles'] });
      }
      const chars = request.titles.reduce((sum, title) => sum + title.title.length, 0);
      if (chars > outlineTitleLimits.maxChars) {
        ctx.addIssue({
          code: 'custom',
          message: 'Outline titles exceed the 24000 character request budget',
          path: ['titles'],
        });
      }
    }),
);
export type AgentOutlineTranslateRequest = z.infer<typeof agentOutlineTranslateRequestSchema>;

export const agentOutlineTranslateResultSchema = onFirstUse(() =>
  z.object({
    taskId: uuid(),
    titles: z.array(outlineTitleSchema),
    provider: label(),
    model: label(),
    promptVersion: promptVersion(),
    inputTokens: count().optional(),
    outputTokens: count().optional(),
  }),
);
export type AgentOutlineTranslateResult = z.infer<typeof agentOutlineTranslateResultSchema>;

/**
 * The unit of chapter translation: a key, a title and an inclusive page range. A chapter that
 * begins or ends mid-page shares that page with its neighbour; the cuts say which paragraphs of the
 * shared page are its own (by their reading order on the page).
 */
export interface ChapterTarget {
  key: string;
  title: string;
  pageStart: number;
  pageEnd: number;
  /** The first page's paragraphs before this reading order belong to the chapter before. */
  startOrder?: number;
  /** The last page's paragraphs from this reading order on belong to the chapter after. */
  endOrder?: number;
  /**
   * The title of the chapter in which a shared first page begins: a shared page is asked for
   * under that chapter's name by both chapters, so it is translated, and charged, once.
   */
  firstPageTitle?: string;
}

/** What a chapter checkpoint belongs to. */
export interface CheckpointIdentity {
  documentId: string;
  documentHash: string;
  targetKey: string;
  requestVersion: string;
  pageStart: number;
  pageEnd: number;
}

export const LearningResponseSchema = learningResponseSchema;
export const LearningResponseSectionSchema = learningResponseSectionSchema;
export const AgentLearningRequestSchema = agentLearningRequestSchema;
export const AgentLearningResultSchema = agentLearningResultSchema;
export const AgentOutlineTranslateRequestSchema = agentOutlineTranslateRequestSchema;
export const AgentOutlineTranslateResultSchema = agentOutlineTranslateResultSchema;
