// Small helpers shared by the stand-in services: reading a request's JSON body, JSON answers,
// refusals, and waiting for a client that goes away.

export function json(status: number, body: unknown, headers: Record<string, string> = {}): Response {
  return new Response(JSON.stringify(body), {
    status,
    headers: { 'Content-Type': 'application/json; charset=utf-8', ...headers },
  });
}

/** A request the stand-in refuses: becomes an error answer with this status and code. */
export class StandInRequestError extends Error {
  readonly status: number;
  readonly code: string;

  constructor(status: number, code: string, message: string) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

/** The JSON body of a POST (undefined when there is none); `malformed` when it is not JSON. */
export async function readJsonBody(request: Request): Promise<{ body: unknown; malformed: boolean }> {
  const text = request.method === 'POST' ? await request.text() : '';
  if (text === '') return { body: undefined, malformed: false };
  try {
    return { body: JSON.parse(text), malformed: false };
  } catch {
    return { body: undefined, malformed: true };
  }
}

export function untilAborted(signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    if (signal.aborted) resolve();
    else signal.addEventListener('abort', () => resolve(), { once: true });
  });
}
