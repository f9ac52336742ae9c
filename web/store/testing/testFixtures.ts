import { createHash } from 'node:crypto';
import type { z } from 'zod';
import type { learningResponseSchema } from '../records/learningSchemas';
import type { cachedLearningResultSchema, chapterCheckpointSchema, documentRecordSchema } from '../records/storeSchemas';

/**
 * Small valid records for the store's tests. Hashes and ids come from
 * node:crypto so that they do not depend on the code under test.
 */

export const sha256Hex = (input: string | Uint8Array) => createHash('sha256').update(input).digest('hex');

export const contentHash = sha256Hex('book one');
export const otherContentHash = sha256Hex('book two');
export const documentId = '0b6d2c1e-5b1f-8a3c-9d2e-1f0a2b3c4d5e';
export const blockId = '1c7e3d2f-6c20-8b4d-ae3f-2a1b3c4d5e6f';
export const noteId = (n: number) => `2d8f4e30-7d31-4c5e-8f40-${n.toString(16).padStart(12, '0')}`;

export const documentRecord = (
  overrides: Partial<z.input<typeof documentRecordSchema>> = {},
): z.input<typeof documentRecordSchema> => ({
  documentId,
  contentHash,
  title: 'Renal Physiology',
  pageCount: 120,
  lastPageIndex: 3,
  updatedAt: '2024-05-01T10:00:00.000Z',
  ...overrides,
});

export const learningResponse = (): z.input<typeof learningResponseSchema> => ({
  taskId: '3e905f41-8e42-4d6f-9a51-4b3c2d1e0f00',
  mode: 'translate',
  title: 'Nephron',
  summary: 'The nephron filters blood.',
  method: 'faithful-translation',
  sections: [{ heading: 'Filtration', body: '腎元過濾血液。', evidence: [{ blockId, pageIndex: 0, excerpt: 'The nephron' }] }],
  followUp: 'What drives filtration?',
  verificationStatus: 'verified',
  warnings: [],
});

export const cachedResult = (n: number, lastUsedAt: string): z.input<typeof cachedLearningResultSchema> => ({
  key: sha256Hex(`result ${n}`),
  documentId,
  response: learningResponse(),
  provider: 'stand-in',
  model: 'm1',
  promptVersion: 'p1',
  createdAt: '2024-01-01T00:00:00Z',
  lastUsedAt,
});

export const checkpoint = (
  overrides: Partial<z.input<typeof chapterCheckpointSchema>> = {},
): z.input<typeof chapterCheckpointSchema> => ({
  key: 'checkpoint-1',
  documentId,
  documentHash: contentHash,
  targetKey: 's1',
  requestVersion: sha256Hex('request version'),
  pageStart: 10,
  pageEnd: 20,
  pages: [{ pageIndex: 10, status: 'ready' }],
  updatedAt: '2024-05-01T10:00:00Z',
  ...overrides,
});
