// The local-storage keys of the authentication client: the session key, derived from the
// service host, and the PKCE verifiers kept beside it. Values go through the store's key-value
// wrapper, so a session an older build stored under the legacy prefix is moved on first read.
import { readStoredValue, removeStoredValue, writeStoredValue } from '../../store/database/localStore';
import type { AuthServiceConfig } from './authConfig';
import { createCodeVerifier, createFlowId } from '../signIn/pkce';

/** Pending PKCE flows remembered at most. */
export const maxPendingFlows = 5;

/** "quillmere_", the first dot-separated label of the service host, and "-auth-token". */
export function sessionKeyFor(config: AuthServiceConfig): string {
  const label = new URL(config.baseUrl).hostname.split('.')[0] || 'auth';
  return `quillmere_${label}-auth-token`;
}

export class VerifierStore {
  private readonly sessionKey: string;
  constructor(sessionKey: string) {
    this.sessionKey = sessionKey;
  }

  private get latestKey(): string {
    return `${this.sessionKey}-code-verifier`;
  }

  private get flowsKey(): string {
    return `${this.sessionKey}-flows-code-verifier`;
  }

  private flowKey(flowId: string): string {
    return `${this.sessionKey}-flow-${flowId}-code-verifier`;
  }

  private pendingFlows(): string[] {
    const text = readStoredValue(this.flowsKey);
    if (text === undefined) return [];
    try {
      const list: unknown = JSON.parse(text);
      return Array.isArray(list) ? list.filter((id): id is string => typeof id === 'string' && /^[0-9a-f]{32}$/.test(id)) : [];
    } catch {
      return [];
    }
  }

  /** A new verifier, stored as the latest and as one pending flow; the oldest flows beyond five are forgotten. */
  prepare(): string {
    const verifier = createCodeVerifier();
    const flowId = createFlowId();
    const flows = [...this.pendingFlows(), flowId];
    writeStoredValue(this.latestKey, verifier);
    writeStoredValue(this.flowKey(flowId), verifier);
    while (flows.length > maxPendingFlows) removeStoredValue(this.flowKey(flows.shift()!));
    writeStoredValue(this.flowsKey, JSON.stringify(flows));
    return verifier;
  }

  latest(): string | undefined {
    return readStoredValue(this.latestKey);
  }

  removeLatest(): void {
    removeStoredValue(this.latestKey);
  }

  /** Forgets every verifier (sign-out). */
  clear(): void {
    for (const flowId of this.pendingFlows()) removeStoredValue(this.flowKey(flowId));
    removeStoredValue(this.flowsKey);
    removeStoredValue(this.latestKey);
  }
}
