// The service's endpoints with their time-outs: each operation of the client uses its own.

export type AgentEndpointKey =
  | 'article'
  | 'health'
  | 'quota'
  | 'layout'
  | 'ocr'
  | 'outline'
  | 'study'
  | 'visualize'
  | 'run';

/** Time-out of each endpoint, in milliseconds. */
export const agentTimeouts: Readonly<Record<AgentEndpointKey, number>> = {
  article: 20_000,
  health: 5_000,
  quota: 8_000,
  layout: 90_000,
  ocr: 120_000,
  outline: 120_000,
  study: 180_000,
  visualize: 180_000,
  run: 420_000,
};

export const agentEndpoints: Readonly<Record<AgentEndpointKey, { method: 'GET' | 'POST'; path: string }>> = {
  article: { method: 'POST', path: '/v1/article/import' },
  health: { method: 'GET', path: '/health' },
  quota: { method: 'GET', path: '/v1/user/quota' },
  layout: { method: 'POST', path: '/v1/layout/analyze' },
  ocr: { method: 'POST', path: '/v1/page/ocr' },
  outline: { method: 'POST', path: '/v1/outline/translate' },
  study: { method: 'POST', path: '/v1/learning/study' },
  visualize: { method: 'POST', path: '/v1/learning/visualize' },
  run: { method: 'POST', path: '/v1/learning/run' },
};

/** Longest wait for a single read of a streamed learning reply. */
export const learningStreamStallMs = 75_000;
