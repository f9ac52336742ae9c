// Wire schemas of the concept-map request and answer (POST /v1/learning/visualize).
import { z } from 'zod';
import { onFirstUse } from './onFirstUse';
import {
  academicDomainSchema,
  contentBlockSchema,
  readingScopeSchema,
  sourceLanguageSchema,
  targetLanguageSchema,
} from './schemas';
import { count, label, labelMap, uuid } from './valueKinds';

export const conceptMapLimits = { maxNodes: 60, maxEdges: 120, maxChars: 120_000 } as const;

const sourceBlockIds = () => z.array(uuid()).min(1).max(8);

export const conceptMapNodeSchema = onFirstUse(() =>
  z.object({
    id: label().max(80),
    label: label().max(200),
    sourceBlockIds: sourceBlockIds(),
  }),
);
export type ConceptMapNode = z.infer<typeof conceptMapNodeSchema>;

export const conceptMapEdgeSchema = onFirstUse(() =>
  z.object({
    id: label().max(80),
    from: label().max(80),
    to: label().max(80),
    label: z.string().trim().max(120).optional(),
    sourceBlockIds: sourceBlockIds(),
  }),
);
export type ConceptMapEdge = z.infer<typeof conceptMapEdgeSchema>;

export const conceptMapSchema = onFirstUse(() =>
  z.object({
    title: label().max(200),
    nodes: z.array(conceptMapNodeSchema).min(2).max(conceptMapLimits.maxNodes),
    edges: z.array(conceptMapEdgeSchema).min(1).max(conceptMapLimits.maxEdges),
  }),
);
export type ConceptMap = z.infer<typeof conceptMapSchema>;

export const agentConceptMapRequestSchema = onFirstUse(() =>
  z
    .object({
      taskId: uuid(),
      mode: z.literal('visualize'),
      scope: readingScopeSchema,
      blocks: z.array(contentBlockSchema).min(1).max(400),
      glossary: labelMap().optional(),
      domain: academicDomainSchema.optional(),
      sourceLanguage: sourceLanguageSchema.optional(),
      targetLanguage: targetLanguageSchema.optional(),
    })
    .superRefine((request, ctx) => {
      if (request.blocks.some((block) => block.documentId !== request.scope.documentId)) {
        ctx.addIssue({ code: 'custom', message: 'Every ContentBlock must belong to the selected document', path: ['blocks'] });
      }
      if (request.glossary && Object.keys(request.glossary).length > 300) {
        ctx.addIssue({ code: 'custom', message: 'Glossary exceeds the 300 entry budget', path: ['glossary'] });
      }
      if (request.blocks.reduce((sum, block) => sum + block.text.length, 0) > conceptMapLimits.maxChars) {
        ctx.addIssue({ code: 'custom', message: 'ContentBlock text exceeds the 120000 character request budget', path: ['blocks'] });
      }
    }),
);
export type AgentConceptMapRequest = z.infer<typeof agentConceptMapRequestSchema>;
export type AgentConceptMapRequestInput = z.input<typeof agentConceptMapRequestSchema>;

export const agentConceptMapResultSchema = onFirstUse(() =>
  z.object({
    response: conceptMapSchema,
    provider: label(),
    model: label(),
    promptVersion: label().default('unknown'),
    inputTokens: count().optional(),
    outputTokens: count().optional(),
  }),
);
export type AgentConceptMapResult = z.infer<typeof agentConceptMapResultSchema>;
