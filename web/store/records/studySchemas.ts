import { z } from 'zod';
import { onFirstUse } from './onFirstUse';
import { academicDomainSchema, readingScopeSchema, targetLanguageSchema } from './schemas';
import { count, label, labelMap, uuid } from './valueKinds';

/** Wire schemas of chapter study material: key points, quiz questions and flashcards. */

export const studyQuizQuestionSchema = onFirstUse(() =>
  z.object({
    question: label().max(600),
    options: z.array(label().max(400)).length(4),
    correctOptionIndex: z.int().min(0).max(3),
    explanation: label().max(1_000),
    sectionIndex: count(),
  }),
);
export type StudyQuizQuestion = z.infer<typeof studyQuizQuestionSchema>;

export const studyFlashcardSchema = onFirstUse(() =>
  z.object({
    front: label().max(300),
    back: label().max(1_000),
    sectionIndex: count(),
  }),
);
export type StudyFlashcard = z.infer<typeof studyFlashcardSchema>;

export const studyResponseSchema = onFirstUse(() =>
  z.object({
    taskId: uuid(),
    keyPoints: z.array(label().max(300)).min(3).max(12),
    quiz: z.array(studyQuizQuestionSchema).min(4).max(16),
    flashcards: z.array(studyFlashcardSchema).min(6).max(28),
  }),
);
export type StudyResponse = z.infer<typeof studyResponseSchema>;

export const studySectionSchema = onFirstUse(() =>
  z.object({
    heading: z.string().trim().max(200).optional(),
    body: label(),
  }),
);
export type StudySection = z.infer<typeof studySectionSchema>;

export const agentStudyRequestSchema = onFirstUse(() =>
  z.object({
    taskId: uuid(),
    mode: z.literal('study'),
    scope: readingScopeSchema,
    sections: z.array(studySectionSchema).min(1).max(200),
    glossary: labelMap()
      .refine((glossary) => Object.keys(glossary).length <= 300, 'Glossary exceeds the 300 entry budget')
      .optional(),
    domain: academicDomainSchema.optional(),
    targetLanguage: targetLanguageSchema.optional(),
  }),
);
export type AgentStudyRequest = z.infer<typeof agentStudyRequestSchema>;

export const agentStudyResultSchema = onFirstUse(() =>
  z.object({
    response: studyResponseSchema,
    provider: label(),
    model: label(),
    promptVersion: label().default('unknown'),
    inputTokens: count().optional(),
    outputTokens: count().optional(),
  }),
);
export type AgentStudyResult = z.infer<typeof agentStudyResultSchema>;
