// The translation service as one run sees it: one client for the whole run, and the service's
// contract kept across its pages. The contract is asked again when the service said it is out of
// date, after a result made under another model or prompt version, and whenever it could not be
// had (a failed health check is never remembered for the rest of the run).
import type { AgentApiClient, AgentContract } from './agentApiClient';
import { createAgentClient } from './createAgentClient';

export interface ServiceVersion {
  model: string;
  promptVersion: string;
}

export interface ServiceSession {
  client(): Promise<AgentApiClient>;
  /** The contract in force, or null while the service cannot give one. */
  contract(): Promise<AgentContract | null>;
  /** A result was made under this version; another one than the contract's makes it out of date. */
  noteVersion(version: ServiceVersion): void;
}

export function createServiceSession(
  makeClient: () => Promise<AgentApiClient> = createAgentClient,
  now: () => number = Date.now,
): ServiceSession {
  let client: Promise<AgentApiClient> | undefined;
  let held: { contract: AgentContract; at: number } | undefined;
  let versionChanged = false;
  let asking: Promise<AgentContract | null> | undefined;

  function sessionClient(): Promise<AgentApiClient> {
    client ??= makeClient().catch((error: unknown) => {
      client = undefined;
      throw error;
    });
    return client;
  }

  function expired(contract: AgentContract, at: number): boolean {
    return contract.maxAgeSeconds !== undefined && now() - at >= contract.maxAgeSeconds * 1_000;
  }

  async function ask(): Promise<AgentContract | null> {
    let answer: AgentContract | null = null;
    try {
      answer = await (await sessionClient()).contract({ refresh: true });
    } catch {
      answer = null;
    }
    if (answer) {
      held = { contract: answer, at: now() };
      versionChanged = false;
      return answer;
    }
    // An out-of-date contract still names the version in force when the service cannot be asked;
    // one that a result has contradicted does not.
    return held && !versionChanged ? held.contract : null;
  }

  return {
    client: sessionClient,
    contract() {
      if (held && !versionChanged && !expired(held.contract, held.at)) return Promise.resolve(held.contract);
      asking ??= ask().finally(() => {
        asking = undefined;
      });
      return asking;
    },
    noteVersion({ model, promptVersion }) {
      if (held && (held.contract.model !== model || held.contract.promptVersion !== promptVersion)) versionChanged = true;
    },
  };
}
