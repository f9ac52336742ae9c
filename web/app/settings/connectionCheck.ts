// The settings sheet's connection check: one GET of "/health" without credentials, bounded by the
// service client's health time-out and abandoned when the caller's signal fires (the sheet closed).
import { currentAgentConnection } from '../../api/agentConnection';
import { agentEndpoints, agentTimeouts, operationSignal } from '../../api';

export type ConnectionCheckState =
  | { kind: 'idle' }
  | { kind: 'testing'; message: string }
  | { kind: 'success'; message: string }
  | { kind: 'error'; message: string };

export const connectionMessages = {
  testing: '正在連線測試節點…',
  success: '連線正常 · 服務已就緒',
  unreachable: '無法連線至指定的 API 節點，請確認伺服器已啟動',
  status: (status: number) => `連線回應異常 (HTTP ${status})`,
} as const;

/**
 * The address asked: the stored custom address as written, else the endpoint this program really
 * uses; trailing slashes dropped and "/health" appended.
 */
export function healthCheckAddress(customApiUrl: string, programBaseURL: () => string = () => currentAgentConnection().baseURL): string {
  const base = customApiUrl.trim() || programBaseURL();
  return `${base.replace(/\/+$/, '')}${agentEndpoints.health.path}`;
}

/** The check's outcome; undefined when the caller's signal ended it (nothing is shown then). */
export async function checkConnection(
  address: string,
  signal: AbortSignal,
  fetcher: typeof fetch = (input, init) => globalThis.fetch(input, init),
): Promise<ConnectionCheckState | undefined> {
  const call = operationSignal(agentTimeouts.health, signal);
  try {
    const response = await fetcher(address, { method: 'GET', credentials: 'omit', cache: 'no-store', signal: call.signal });
    await response.body?.cancel().catch(() => undefined);
    if (signal.aborted) return undefined;
    return response.ok
      ? { kind: 'success', message: connectionMessages.success }
      : { kind: 'error', message: connectionMessages.status(response.status) };
  } catch {
    return signal.aborted ? undefined : { kind: 'error', message: connectionMessages.unreachable };
  } finally {
    call.dispose();
  }
}
