// The factory every caller uses: a fresh client for the running program's connection, with the
// signed-in reader's token (never for the local development endpoint) and the platform's transport.
import type { AgentApiClient } from './agentApiClient';

export async function createAgentClient(): Promise<AgentApiClient> {
  const [clientModule, connectionModule, tokenModule] = await Promise.all([
    import('./agentApiClient'),
    import('./agentConnection'),
    import('./accessToken'),
  ]);
  const connection = connectionModule.currentAgentConnection();
  return clientModule.createAgentApiClient({
    baseURL: connection.baseURL,
    requireAccessToken: connection.requireAccessToken,
    getAccessToken: connection.requireAccessToken ? tokenModule.currentAccessToken : undefined,
    fetcher: connectionModule.currentAgentFetcher(),
  });
}
