// The factory every caller uses: a fresh client for the running program's connection, with the
// signed-in reader's token (never for the local development endpoint) and the platform's transport.
import { currentAccessToken } from './accessToken';
import type { AgentApiClient } from './agentApiClient';
// Imported by name, not loaded whole, so that a shipped bundle keeps only the hosted connection.
import { currentAgentConnection, currentAgentFetcher } from './agentConnection';

export async function createAgentClient(): Promise<AgentApiClient> {
  const clientModule = await import('./agentApiClient');
  const connection = currentAgentConnection();
  return clientModule.createAgentApiClient({
    baseURL: connection.baseURL,
    requireAccessToken: connection.requireAccessToken,
    getAccessToken: connection.requireAccessToken ? currentAccessToken : undefined,
    fetcher: currentAgentFetcher(),
  });
}
