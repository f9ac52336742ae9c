// A stand-in's request handler as a fetch function, in-process: a cancelled signal rejects the
// call or errors the body with the signal's reason, as a real fetch does.

import type { StandInHandler } from './loopbackServer';

export function inProcessFetch(handle: StandInHandler) {
  return async function fetch(input: string | URL | Request, init?: RequestInit): Promise<Response> {
    const request = new Request(input, init);
    const signal = init?.signal ?? (input instanceof Request ? input.signal : undefined);
    if (signal?.aborted) throw signal.reason;
    const local = new AbortController();
    const onAbort = () => local.abort(signal?.reason);
    signal?.addEventListener('abort', onAbort, { once: true });
    const aborted = new Promise<never>((_, reject) => {
      local.signal.addEventListener('abort', () => reject(local.signal.reason), { once: true });
    });
    aborted.catch(() => {});
    const response = await Promise.race([handle(request, local.signal), aborted]);
    if (!response.body) return response;
    const reader = response.body.getReader();
    const body = new ReadableStream<Uint8Array>({
      async pull(controller) {
        try {
          const next = await Promise.race([reader.read(), aborted]);
          if (next.done) {
            signal?.removeEventListener('abort', onAbort);
            controller.close();
          } else controller.enqueue(next.value);
        } catch (error) {
          reader.cancel(error).catch(() => {});
          controller.error(error);
        }
      },
      cancel(reason) {
        local.abort(reason);
        return reader.cancel(reason);
      },
    });
    return new Response(body, { status: response.status, statusText: response.statusText, headers: response.headers });
  };
}
