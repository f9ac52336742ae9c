// The api subsystem's front door: what other subsystems may use from it.
export { setAccessTokenProvider } from './accessToken';
export { agentEndpoints, agentTimeouts } from './agentTimeouts';
export { operationSignal } from './operationSignal';
export { createAgentClient } from './createAgentClient';
export type { AgentApiClient, AgentContract, ArticleCapture } from './agentApiClient';
export { AgentApiError, PAGE_ALLOWANCE_EXHAUSTED, agentMessages, isSignInRequired } from './agentApiError';
export type { PageUsage } from './agentApiError';
export { createServiceSession } from './serviceSession';
export type { ServiceSession } from './serviceSession';
export type { SectionListener } from './learningStream';
