// Cross-origin headers for the development front end, which runs on another port of loopback.

export function corsHeaders(origin: string | null, allowedOrigins: readonly string[]): Record<string, string> {
  if (!origin || !allowedOrigins.includes(origin)) return {};
  return {
    'Access-Control-Allow-Origin': origin,
    'Access-Control-Expose-Headers': 'Retry-After',
    Vary: 'Origin',
  };
}

export function preflight(cors: Record<string, string>): Response {
  const allowed = cors['Access-Control-Allow-Origin']
    ? {
        ...cors,
        'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
        'Access-Control-Allow-Headers': 'Authorization, Content-Type, Accept, X-Request-Id, apikey, X-Client-Info',
        'Access-Control-Max-Age': '600',
      }
    : {};
  return new Response(null, { status: 204, headers: allowed });
}
