// Requests for the service client's tests, with valid ids and text in several scripts.
import type { AgentLearningRequestInput } from '../../store';

export const fixtureDocumentId = '0b6d2c1e-5b1f-4a3c-9d2e-1f0a2b3c4d5e';

const texts = [
  'Contracts bind the parties who made them.',
  'Die Vertragsfreiheit ist ein Grundsatz des Privatrechts.',
  '契約は当事者を拘束する。',
  'Consideration must move from the promisee.',
  'Figure 3. Formation of a contract over time.',
];

export function blockId(n: number): string {
  return `1c7e3d2f-6c20-4b4d-ae3f-${n.toString(16).padStart(12, '0')}`;
}

export function learningRequest(blockCount = 3, page = 4): AgentLearningRequestInput {
  return {
    taskId: crypto.randomUUID(),
    mode: 'translate',
    scope: {
      kind: 'section',
      documentId: fixtureDocumentId,
      label: `Contracts（第 ${page + 1} 頁）`,
      pageStart: page,
      pageEnd: page,
      anchorIds: [],
    },
    blocks: Array.from({ length: blockCount }, (_, n) => ({
      blockId: blockId(n),
      documentId: fixtureDocumentId,
      pageIndex: page,
      kind: n === blockCount - 1 && blockCount > 3 ? 'caption' : 'paragraph',
      source: 'pdf-text-layer',
      text: texts[n % texts.length],
      rect: { x: 0.1, y: 0.1 + n * 0.02, width: 0.8, height: 0.02 },
      readingOrder: n,
      confidence: 1,
    })),
    targetLanguage: 'zh-TW',
  };
}
export { createAgentApiClient } from '../agentApiClient';
export type { AgentApiClient } from '../agentApiClient';
