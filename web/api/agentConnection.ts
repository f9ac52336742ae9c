// Where the service client sends its requests: the hosted service with the reader's token, or,
// in a development build only, the stand-in service on the loopback interface without a token.
import { buildConfig, isLocalDevelopment } from '../buildConfig';
import type { AgentFetcher } from './agentApiClient';
import { loopbackDevelopmentEndpoint, type AgentPlatform } from './loopbackEndpoint';

export type { AgentFetcher } from './agentApiClient';
export type { AgentPlatform } from './loopbackEndpoint';

export interface AgentConnection {
  baseURL: string;
  requireAccessToken: boolean;
}

export interface AgentConnectionInputs {
  platform: AgentPlatform;
  configuredBaseURL?: string | null;
  localDevelopment: boolean;
}

export const LOOPBACK_ONLY_MESSAGE =
  'Native local AI may only use the platform loopback development endpoint.';

export class AgentConnectionError extends Error {
  override readonly name = 'AgentConnectionError';
  readonly code = 'agent-connection-not-loopback';
}

export function resolveAgentConnection(inputs: AgentConnectionInputs): AgentConnection {
  const endpoint = loopbackDevelopmentEndpoint[inputs.platform];
  const configured = inputs.configuredBaseURL?.trim() ?? '';
  const baseURL = configured !== '' ? configured : endpoint.baseURL;
  if (inputs.localDevelopment) {
    const address = new URL(baseURL);
    if (address.protocol !== 'http:' || !endpoint.allowedHosts.includes(address.hostname)) {
      throw new AgentConnectionError(LOOPBACK_ONLY_MESSAGE);
    }
  }
  return { baseURL, requireAccessToken: !inputs.localDevelopment };
}

/**
 * The connection of the running program. The desktop shell counts as "web". A development build
 * resolves to the loopback endpoint of the configuration (and fails if that points elsewhere);
 * the shipped build to the hosted service with the token required.
 */
export function currentAgentConnection(): AgentConnection {
  // The shipped build never reads the loopback table, so its bundle holds no stand-in address.
  if (!isLocalDevelopment) return { baseURL: buildConfig.translationServiceUrl, requireAccessToken: true };
  return resolveAgentConnection({
    platform: 'web',
    configuredBaseURL: buildConfig.translationServiceUrl,
    localDevelopment: isLocalDevelopment,
  });
}

/** The transport of the running program: the desktop uses the page's own fetch, so nothing. */
export function currentAgentFetcher(): AgentFetcher | undefined {
  return undefined;
}
