// Cross-origin headers for the development front end, which runs on another port of loopback.

export function corsHeaders(origin: string | null, allowedOrigins: readonly string[]): Record<string, string> {
  if (!origin || !allowedOrigins.includes(origin)) return {};
  return {
    'Access-Control-Allow-Origin': origin,
    'Access-Control-Expose-Headers': 'Retry-After',
    Vary: 'Origin',
  };
}

const baseAllowedHeaders = 'Authorization, Content-Type, Accept, X-Request-Id, apikey, X-Client-Info';

/** The answer to a preflight: the allowed origin may send the headers it asks for. */
export function preflight(cors: Record<string, string>, requestedHeaders: string | null): Response {
  const allowed = cors['Access-Control-Allow-Origin']
    ? {
        ...cors,
        'Access-Control-Allow-Methods': 'GET, POST, DELETE, OPTIONS',
        'Access-Control-Allow-Headers': requestedHeaders ? `${baseAllowedHeaders}, ${requestedHeaders}` : baseAllowedHeaders,
        'Access-Control-Max-Age': '600',
      }
    : {};
  return new Response(null, { status: 204, headers: allowed });
}
