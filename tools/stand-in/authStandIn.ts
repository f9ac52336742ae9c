// The stand-in authentication service: `auth/v1` (authorize, token with the grant types pkce,
// id_token, password and refresh_token, otp, user, logout) and the server function
// `functions/v1/delete-account`. Deterministic users, sessions and sign-in links, failures a test
// can script per endpoint and call, and a log of every request. Usable in-process (`fetch`) and on
// loopback through `listenOnLoopback`.
import { createHash, randomUUID } from 'node:crypto';
import { corsHeaders, preflight } from './cors';
import { inProcessFetch } from './inProcessFetch';
import { json, untilAborted } from './replies';

export type AuthEndpoint = 'authorize' | 'token' | 'otp' | 'user' | 'logout' | 'delete-account';

const routes: Record<string, { endpoint: AuthEndpoint; method: 'GET' | 'POST' }> = {
  '/auth/v1/authorize': { endpoint: 'authorize', method: 'GET' },
  '/auth/v1/token': { endpoint: 'token', method: 'POST' },
  '/auth/v1/otp': { endpoint: 'otp', method: 'POST' },
  '/auth/v1/user': { endpoint: 'user', method: 'GET' },
  '/auth/v1/logout': { endpoint: 'logout', method: 'POST' },
  '/functions/v1/delete-account': { endpoint: 'delete-account', method: 'POST' },
};

/** The service API version the stand-in speaks; echoed in the version header a request names. */
export const authApiVersion = '2024-01-01';

export interface AuthStandInOptions {
  /** The public anonymous key every request must carry as `apikey`. */
  anonKey?: string;
  /** Callback addresses the authorisation may redirect to. */
  allowedRedirects?: string[];
  accessTokenSeconds?: number;
  now?: () => Date;
  allowedOrigins?: string[];
}

export interface StandInUser {
  id: string;
  email: string;
  password?: string;
  fullName?: string;
  provider: string;
  createdAt: string;
}

export interface AuthRequestMatch {
  endpoint: AuthEndpoint;
  /** For `token`: the grant type. */
  grantType?: string;
  /** The n-th request to the endpoint, counted from 1. */
  call?: number;
}

export type AuthFault =
  | { kind: 'status'; status: number; body?: unknown; headers?: Record<string, string> }
  | { kind: 'silence' };

export interface LoggedAuthRequest {
  endpoint: AuthEndpoint | null;
  method: string;
  path: string;
  query: Record<string, string>;
  call: number;
  apikey: string | null;
  authorization: string | null;
  body: unknown;
}

export interface SentLink {
  email: string;
  /** The code of the link: exchanged with the PKCE verifier when the request carried a challenge. */
  code: string;
  codeChallenge: string | null;
}

interface Session {
  userId: string;
  accessToken: string;
  refreshToken: string;
  expiresAt: number;
  revoked: boolean;
}

interface PendingCode {
  userId: string;
  challenge: string | null;
  used: boolean;
}

type Json = Record<string, unknown>;

function isRecord(value: unknown): value is Json {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function base64url(bytes: Buffer): string {
  return bytes.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/** The PKCE challenge of a verifier: SHA-256 of its characters in base64url without padding. */
export function pkceChallenge(verifier: string): string {
  return base64url(createHash('sha256').update(verifier, 'utf8').digest());
}

function sha256Hex(text: string): string {
  return createHash('sha256').update(text, 'utf8').digest('hex');
}

const emailPattern = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

class AuthFailure extends Error {
  readonly status: number;
  readonly code: string;

  constructor(status: number, code: string, message: string) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

export function createAuthStandIn(options: AuthStandInOptions = {}) {
  const anonKey = options.anonKey ?? 'local-anon-key';
  const allowedRedirects = options.allowedRedirects ?? ['app.quillmere.reader://auth/callback'];
  const accessTokenSeconds = options.accessTokenSeconds ?? 3_600;
  const now = options.now ?? (() => new Date());
  const allowedOrigins = options.allowedOrigins ?? [];

  const users = new Map<string, StandInUser>();
  const sessions = new Map<string, Session>();
  const refreshTokens = new Map<string, Session>();
  const codes = new Map<string, PendingCode>();
  const mailbox: SentLink[] = [];
  const scripted: { match: AuthRequestMatch; fault: AuthFault; times: number }[] = [];
  const calls = new Map<AuthEndpoint, number>();
  const log: LoggedAuthRequest[] = [];
  let googleIdentity: { email: string; fullName?: string } = { email: 'reader@example.test', fullName: 'Reader Example' };
  let denyNext = false;

  function userByEmail(email: string): StandInUser | undefined {
    return [...users.values()].find((user) => user.email === email);
  }

  function addUser(fields: { email: string; password?: string; fullName?: string; provider?: string }): StandInUser {
    const existing = userByEmail(fields.email);
    if (existing) return existing;
    const user: StandInUser = {
      id: randomUUID(),
      email: fields.email,
      provider: fields.provider ?? 'email',
      createdAt: now().toISOString(),
      ...(fields.password === undefined ? {} : { password: fields.password }),
      ...(fields.fullName === undefined ? {} : { fullName: fields.fullName }),
    };
    users.set(user.id, user);
    return user;
  }

  function userJson(user: StandInUser) {
    return {
      id: user.id,
      aud: 'authenticated',
      role: 'authenticated',
      email: user.email,
      app_metadata: { provider: user.provider, providers: [user.provider] },
      user_metadata: user.fullName === undefined ? {} : { full_name: user.fullName },
      created_at: user.createdAt,
    };
  }

  function startSession(user: StandInUser) {
    const session: Session = {
      userId: user.id,
      accessToken: `sat_${randomUUID()}`,
      refreshToken: `srt_${randomUUID()}`,
      expiresAt: Math.round(now().getTime() / 1000) + accessTokenSeconds,
      revoked: false,
    };
    sessions.set(session.accessToken, session);
    refreshTokens.set(session.refreshToken, session);
    return {
      access_token: session.accessToken,
      token_type: 'bearer',
      expires_in: accessTokenSeconds,
      expires_at: session.expiresAt,
      refresh_token: session.refreshToken,
      user: userJson(user),
    };
  }

  function sessionOf(request: Request): { session: Session; user: StandInUser } {
    const authorization = request.headers.get('authorization') ?? '';
    const token = authorization.startsWith('Bearer ') ? authorization.slice(7).trim() : '';
    const session = sessions.get(token);
    const user = session && users.get(session.userId);
    if (!session || session.revoked || !user) {
      throw new AuthFailure(403, 'session_not_found', 'Session from session_id claim in JWT does not exist');
    }
    if (session.expiresAt * 1000 <= now().getTime()) throw new AuthFailure(401, 'bad_jwt', 'invalid JWT: token is expired');
    return { session, user };
  }

  function revokeAll(userId: string): void {
    for (const session of sessions.values()) if (session.userId === userId) session.revoked = true;
  }

  function issueCode(userId: string, challenge: string | null): string {
    const code = randomUUID();
    codes.set(code, { userId, challenge, used: false });
    return code;
  }

  function authorize(url: URL): Response {
    const redirect = url.searchParams.get('redirect_to') ?? '';
    const provider = url.searchParams.get('provider');
    const challenge = url.searchParams.get('code_challenge');
    const method = url.searchParams.get('code_challenge_method');
    if (provider !== 'google' && provider !== 'apple') throw new AuthFailure(400, 'validation_failed', 'Unsupported provider');
    if (!allowedRedirects.includes(redirect)) throw new AuthFailure(400, 'validation_failed', 'redirect_to is not allowed');
    if (!challenge || method?.toLowerCase() !== 's256') throw new AuthFailure(400, 'validation_failed', 'PKCE challenge required');
    const target = new URL(redirect);
    if (denyNext) {
      denyNext = false;
      target.searchParams.set('error', 'access_denied');
      target.searchParams.set('error_description', 'The reader declined.');
    } else {
      const user = addUser({ ...googleIdentity, provider });
      target.searchParams.set('code', issueCode(user.id, challenge));
    }
    return new Response(null, { status: 302, headers: { Location: target.href } });
  }

  function token(grantType: string | null, body: Json) {
    switch (grantType) {
      case 'pkce': {
        const pending = typeof body.auth_code === 'string' ? codes.get(body.auth_code) : undefined;
        if (!pending || pending.used) throw new AuthFailure(404, 'flow_state_not_found', 'invalid flow state, no valid flow state found');
        const verifier = typeof body.code_verifier === 'string' ? body.code_verifier : '';
        if (pending.challenge !== null && pkceChallenge(verifier) !== pending.challenge) {
          throw new AuthFailure(400, 'bad_code_verifier', 'code challenge does not match previously saved code verifier');
        }
        pending.used = true;
        const user = users.get(pending.userId);
        if (!user) throw new AuthFailure(404, 'user_not_found', 'User not found');
        return startSession(user);
      }
      case 'password': {
        const user = typeof body.email === 'string' ? userByEmail(body.email) : undefined;
        if (!user || user.password === undefined || user.password !== body.password) {
          throw new AuthFailure(400, 'invalid_credentials', 'Invalid login credentials');
        }
        return startSession(user);
      }
      case 'id_token': {
        const claims = readIdToken(body.id_token);
        if (!claims || claims.provider !== body.provider) throw new AuthFailure(400, 'bad_jwt', 'Unable to verify the identity token');
        if (claims.nonce !== undefined && (typeof body.nonce !== 'string' || sha256Hex(body.nonce) !== claims.nonce)) {
          throw new AuthFailure(400, 'bad_jwt', 'Nonces mismatch');
        }
        return startSession(addUser({ email: claims.email, fullName: claims.fullName, provider: claims.provider }));
      }
      case 'refresh_token': {
        const session = typeof body.refresh_token === 'string' ? refreshTokens.get(body.refresh_token) : undefined;
        const user = session && users.get(session.userId);
        if (!session || session.revoked || !user) {
          throw new AuthFailure(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
        }
        // A refresh token works once; the access token it came with stays valid until it expires.
        refreshTokens.delete(session.refreshToken);
        return startSession(user);
      }
      default:
        throw new AuthFailure(400, 'validation_failed', 'Unsupported grant type');
    }
  }

  interface IdTokenClaims {
    provider: string;
    email: string;
    fullName?: string;
    nonce?: string;
  }

  function readIdToken(value: unknown): IdTokenClaims | undefined {
    if (typeof value !== 'string' || !value.startsWith('standin-id.')) return undefined;
    try {
      const claims: unknown = JSON.parse(Buffer.from(value.slice('standin-id.'.length), 'base64url').toString('utf8'));
      if (!isRecord(claims) || typeof claims.provider !== 'string' || typeof claims.email !== 'string') return undefined;
      return claims as unknown as IdTokenClaims;
    } catch {
      return undefined;
    }
  }

  function otp(body: Json): Response {
    const email = typeof body.email === 'string' ? body.email : '';
    if (!emailPattern.test(email)) throw new AuthFailure(400, 'validation_failed', 'Unable to validate email address: invalid format');
    let user = userByEmail(email);
    if (!user) {
      if (body.create_user !== true) throw new AuthFailure(422, 'otp_disabled', 'Signups not allowed for otp');
      user = addUser({ email });
    }
    const challenge = typeof body.code_challenge === 'string' ? body.code_challenge : null;
    mailbox.push({ email, code: issueCode(user.id, challenge), codeChallenge: challenge });
    return json(200, {});
  }

  function takeFault(endpoint: AuthEndpoint, call: number, grantType: string | null): AuthFault | undefined {
    const rule = scripted.find(
      (entry) =>
        entry.times > 0 &&
        entry.match.endpoint === endpoint &&
        (entry.match.call === undefined || entry.match.call === call) &&
        (entry.match.grantType === undefined || entry.match.grantType === grantType),
    );
    if (!rule) return undefined;
    rule.times -= 1;
    return rule.fault;
  }

  async function reply(request: Request, signal: AbortSignal, versionHeaders: Record<string, string>): Promise<Response> {
    const url = new URL(request.url);
    const route = routes[url.pathname];
    const text = request.method === 'POST' ? await request.text() : '';
    let body: unknown;
    try {
      body = text === '' ? {} : JSON.parse(text);
    } catch {
      body = undefined;
    }
    const endpoint = route?.endpoint ?? null;
    const call = endpoint ? (calls.get(endpoint) ?? 0) + 1 : 0;
    if (endpoint) calls.set(endpoint, call);
    log.push({
      endpoint,
      method: request.method,
      path: url.pathname,
      query: Object.fromEntries(url.searchParams),
      call,
      apikey: request.headers.get('apikey'),
      authorization: request.headers.get('authorization'),
      body,
    });
    if (!route || !endpoint) return json(404, { code: 'not_found', error_code: 'not_found', msg: `No endpoint ${url.pathname}` });
    if (request.method !== route.method) return json(405, { code: 'method_not_allowed', error_code: 'method_not_allowed', msg: request.method });

    const fault = takeFault(endpoint, call, url.searchParams.get('grant_type'));
    if (fault?.kind === 'silence') {
      await untilAborted(signal);
      return json(504, { msg: 'The client gave up waiting.' });
    }
    if (fault?.kind === 'status') return json(fault.status, fault.body ?? { msg: `status ${fault.status}` }, { ...versionHeaders, ...fault.headers });

    if (endpoint === 'authorize') return authorize(url);
    if (request.headers.get('apikey') !== anonKey) throw new AuthFailure(401, 'invalid_api_key', 'Invalid API key');
    if (!isRecord(body)) throw new AuthFailure(400, 'bad_json', 'Could not parse request body as JSON');
    switch (endpoint) {
      case 'token':
        return json(200, token(url.searchParams.get('grant_type'), body), versionHeaders);
      case 'otp':
        return otp(body);
      case 'user':
        return json(200, userJson(sessionOf(request).user), versionHeaders);
      case 'logout': {
        const { session } = sessionOf(request);
        if (url.searchParams.get('scope') === 'local') session.revoked = true;
        else revokeAll(session.userId);
        return new Response(null, { status: 204, headers: versionHeaders });
      }
      case 'delete-account': {
        const { user } = sessionOf(request);
        revokeAll(user.id);
        users.delete(user.id);
        return json(200, { deleted: true });
      }
    }
  }

  async function handle(request: Request, signal: AbortSignal = request.signal): Promise<Response> {
    const cors = corsHeaders(request.headers.get('origin'), allowedOrigins);
    if (request.method === 'OPTIONS') return preflight(cors, request.headers.get('access-control-request-headers'));
    const versionHeaders: Record<string, string> = {};
    request.headers.forEach((_, name) => {
      if (name.endsWith('api-version')) versionHeaders[name] = authApiVersion;
    });
    let response: Response;
    try {
      response = await reply(request, signal, versionHeaders);
    } catch (error) {
      if (!(error instanceof AuthFailure)) throw error;
      response = json(error.status, { code: error.code, error_code: error.code, msg: error.message }, versionHeaders);
    }
    for (const [name, value] of Object.entries(cors)) response.headers.set(name, value);
    if (cors['Access-Control-Allow-Origin']) {
      response.headers.set('Access-Control-Expose-Headers', Object.keys(versionHeaders).join(', ') || 'Retry-After');
    }
    return response;
  }

  return {
    handle,
    fetch: inProcessFetch(handle),
    requests: log as readonly LoggedAuthRequest[],
    /** Links "sent" by the e-mail sign-in, newest last. */
    mailbox: mailbox as readonly SentLink[],
    addUser,
    userByEmail,
    /** The Google account the next authorisations sign in as. */
    authorizeAs(email: string, fullName?: string): void {
      googleIdentity = { email, ...(fullName === undefined ? {} : { fullName }) };
    },
    /** The next authorisation ends with `error=access_denied`, as when the reader declines. */
    denyNextAuthorization(): void {
      denyNext = true;
    },
    /** An identity token as Apple or Google would issue it; `hashedNonce` is what the app sent them. */
    issueIdToken(claims: { provider: string; email: string; fullName?: string; hashedNonce?: string }): string {
      const { hashedNonce, ...rest } = claims;
      const payload = { ...rest, ...(hashedNonce === undefined ? {} : { nonce: hashedNonce }) };
      return `standin-id.${Buffer.from(JSON.stringify(payload), 'utf8').toString('base64url')}`;
    },
    /** Scripts `fault` for the requests that `match`, `times` times (every time when not given). */
    script(match: AuthRequestMatch, fault: AuthFault, times = Number.POSITIVE_INFINITY): void {
      scripted.push({ match, fault, times });
    },
    /** Whether an access token still opens a live session. */
    isSessionLive(accessToken: string): boolean {
      const session = sessions.get(accessToken);
      return !!session && !session.revoked && users.has(session.userId) && session.expiresAt * 1000 > now().getTime();
    },
  };
}

export type AuthStandIn = ReturnType<typeof createAuthStandIn>;
