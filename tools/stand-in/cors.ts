// Cross-origin headers for the development front end, which runs on another port of loopback.
import type { StandInHandler } from './loopbackServer';

export interface CorsPolicy {
  allowedOrigins: readonly string[];
  /** Answer headers the page may read. */
  exposeHeaders?: readonly string[];
  /** Request headers the page may send beyond the common ones. */
  allowHeaders?: readonly string[];
}

const commonAllowedHeaders = ['Authorization', 'Content-Type', 'Accept', 'X-Request-Id', 'apikey', 'X-Client-Info'];

function allowedOriginHeaders(origin: string | null, policy: CorsPolicy): Record<string, string> {
  if (!origin || !policy.allowedOrigins.includes(origin)) return {};
  return {
    'Access-Control-Allow-Origin': origin,
    'Access-Control-Expose-Headers': (policy.exposeHeaders ?? ['Retry-After']).join(', '),
    Vary: 'Origin',
  };
}

/** The answer to a preflight: an allowed origin may send the common headers and those it asks for. */
function preflight(cors: Record<string, string>, policy: CorsPolicy, requestedHeaders: string | null): Response {
  if (!cors['Access-Control-Allow-Origin']) return new Response(null, { status: 204 });
  const allowed = [...commonAllowedHeaders, ...(policy.allowHeaders ?? []), ...(requestedHeaders ? [requestedHeaders] : [])];
  return new Response(null, {
    status: 204,
    headers: {
      ...cors,
      'Access-Control-Allow-Methods': 'GET, POST, DELETE, OPTIONS',
      'Access-Control-Allow-Headers': allowed.join(', '),
      'Access-Control-Max-Age': '600',
    },
  });
}

/** The handler behind the policy: preflights answered, other answers marked for the allowed origins. */
export function withCors(handle: StandInHandler, policy: CorsPolicy): StandInHandler {
  return async (request, signal) => {
    const cors = allowedOriginHeaders(request.headers.get('origin'), policy);
    if (request.method === 'OPTIONS') return preflight(cors, policy, request.headers.get('access-control-request-headers'));
    const response = await handle(request, signal);
    for (const [name, value] of Object.entries(cors)) response.headers.set(name, value);
    return response;
  };
}
