// The cancellation signal of one service call: the endpoint's own time-out joined with the
// caller's signal, remembering which of the two fired.

export interface OperationSignal {
  signal: AbortSignal;
  /** True once the call's own time-out has fired. */
  timedOut(): boolean;
  /** Ends the time-out timer; the call is over. */
  dispose(): void;
}

export class OperationTimeoutError extends Error {
  override readonly name = 'TimeoutError';
  readonly code = 'agent-operation-timed-out';
}

export function operationSignal(timeoutMs: number | undefined, callerSignal?: AbortSignal): OperationSignal {
  if (timeoutMs === undefined) {
    const signal = callerSignal ?? new AbortController().signal;
    return { signal, timedOut: () => false, dispose: () => {} };
  }
  const timeout = new AbortController();
  const timer = setTimeout(() => {
    timeout.abort(new OperationTimeoutError(`The operation timed out after ${timeoutMs} ms`));
  }, timeoutMs);
  const signal = callerSignal ? AbortSignal.any([callerSignal, timeout.signal]) : timeout.signal;
  return {
    signal,
    timedOut: () => timeout.signal.aborted,
    dispose: () => clearTimeout(timer),
  };
}
