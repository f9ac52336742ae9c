// The stand-in authentication service: auth/v1 (authorize with PKCE, token with the grant types
// pkce, id_token, password and refresh_token, otp, user, logout) and functions/v1/delete-account.
// Deterministic enough for tests (a clock of the test's own, scripted faults and holds per
// endpoint, a log of every request with passwords left out) and usable in-process as a fetcher
// (`standIn.fetch`) or on loopback through `listenOnLoopback`.
import { createHash, randomBytes, randomUUID } from 'node:crypto';
import { corsHeaders } from '../cors';

export type AuthEndpoint = 'authorize' | 'token' | 'otp' | 'user' | 'logout' | 'delete-account';

const routes: Record<string, { endpoint: AuthEndpoint; method: 'GET' | 'POST' }> = {
  '/auth/v1/authorize': { endpoint: 'authorize', method: 'GET' },
  '/auth/v1/token': { endpoint: 'token', method: 'POST' },
  '/auth/v1/otp': { endpoint: 'otp', method: 'POST' },
  '/auth/v1/user': { endpoint: 'user', method: 'GET' },
  '/auth/v1/logout': { endpoint: 'logout', method: 'POST' },
  '/functions/v1/delete-account': { endpoint: 'delete-account', method: 'POST' },
};

export const standInApiVersion = '2024-01-01';
const apiVersionHeader = 'X-Auth-Api-Version';

export interface StandInAccount {
  email: string;
  password?: string;
  fullName?: string;
  provider?: string;
}

export interface StandInUser {
  id: string;
  email: string;
  password?: string;
  fullName?: string;
  provider: string;
  createdAt: string;
}

/** What the authorize page does with the next Google sign-in. */
export type AuthorizeOutcome = { kind: 'grant' } | { kind: 'error'; error: string; description?: string };

export type AuthFault =
  | { kind: 'status'; status: number; body?: unknown; headers?: Record<string, string> }
  /** In-process only: the fetch fails as if nothing answered. */
  | { kind: 'unreachable' };

export interface LoggedAuthRequest {
  endpoint: AuthEndpoint | null;
  method: string;
  path: string;
  query: Record<string, string>;
  apikey: string | null;
  authorization: string | null;
  apiVersion: string | null;
  contentType: string | null;
  /** The JSON body, with any password replaced by "[password]". */
  body: unknown;
}

export interface AuthHold {
  readonly reached: Promise<void>;
  release(): void;
}

export interface AuthStandInOptions {
  anonKey?: string;
  /** Redirect targets the authorize endpoint accepts (the application's callback address, page origins). */
  redirectTargets?: string[];
  accessTokenLifetimeSeconds?: number;
  /** Seconds since the epoch are this clock's milliseconds / 1000. */
  now?: () => number;
  allowedOrigins?: string[];
  accounts?: StandInAccount[];
  /** The account a Google sign-in through the authorize page signs in as. */
  googleAccount?: StandInAccount;
  /** Leave `expires_at` out of session answers (clients then derive it from `expires_in`). */
  omitExpiresAt?: boolean;
}

type Json = Record<string, unknown>;

interface AccessGrant {
  userId: string;
  expiresAtMs: number;
}

interface PendingCode {
  userId: string;
  challenge: string;
  expiresAtMs: number;
}

function isRecord(value: unknown): value is Json {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function base64Url(bytes: Buffer): string {
  return bytes.toString('base64').replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export function pkceChallengeOf(verifier: string): string {
  return base64Url(createHash('sha256').update(verifier, 'utf8').digest());
}

function sha256Hex(text: string): string {
  return createHash('sha256').update(text, 'utf8').digest('hex');
}

function token(prefix: string): string {
  return `${prefix}${randomBytes(24).toString('hex')}`;
}

function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

class Refusal extends Error {
  readonly status: number;
  readonly errorCode: string;
  constructor(status: number, errorCode: string, message: string) {
    super(message);
    this.status = status;
    this.errorCode = errorCode;
  }
}

export function createAuthStandIn(options: AuthStandInOptions = {}) {
  const anonKey = options.anonKey ?? 'local-anon-key';
  const now = options.now ?? Date.now;
  const lifetime = options.accessTokenLifetimeSeconds ?? 3600;
  const redirectTargets = new Set(options.redirectTargets ?? []);
  const allowedOrigins = options.allowedOrigins ?? [];
  const users = new Map<string, StandInUser>();
  const accessTokens = new Map<string, AccessGrant>();
  const refreshTokens = new Map<string, { userId: string; used: boolean }>();
  const codes = new Map<string, PendingCode>();
  const identityTokens = new Map<string, { provider: string; userId: string; hashedNonce?: string }>();
  const scripted: { endpoint: AuthEndpoint; fault: AuthFault; times: number }[] = [];
  const holds: { endpoint: AuthEndpoint; arrive(): void; gate: Promise<void> }[] = [];
  const log: LoggedAuthRequest[] = [];
  const sentLinks: { email: string; codeChallenge: string | null; codeChallengeMethod: string | null }[] = [];
  let authorizeOutcome: AuthorizeOutcome = { kind: 'grant' };

  function addAccount(account: StandInAccount): StandInUser {
    const email = account.email.toLowerCase();
    const existing = [...users.values()].find((user) => user.email === email);
    if (existing) return existing;
    const user: StandInUser = {
      id: randomUUID(),
      email,
      ...(account.password === undefined ? {} : { password: account.password }),
      ...(account.fullName === undefined ? {} : { fullName: account.fullName }),
      provider: account.provider ?? 'email',
      createdAt: new Date(now()).toISOString(),
    };
    users.set(user.id, user);
    return user;
  }

  for (const account of options.accounts ?? []) addAccount(account);
  const googleAccount = options.googleAccount ?? { email: 'google.reader@quillmere.test', fullName: 'Google Reader', provider: 'google' };

  function userJson(user: StandInUser): Json {
    return {
      id: user.id,
      aud: 'authenticated',
      role: 'authenticated',
      email: user.email,
      created_at: user.createdAt,
      app_metadata: { provider: user.provider, providers: [user.provider] },
      user_metadata: user.fullName === undefined ? {} : { full_name: user.fullName },
    };
  }

  function issueSession(user: StandInUser): Json {
    const access = token('sat_');
    const refresh = token('srt_');
    const expiresAt = Math.floor(now() / 1000) + lifetime;
    accessTokens.set(access, { userId: user.id, expiresAtMs: expiresAt * 1000 });
    refreshTokens.set(refresh, { userId: user.id, used: false });
    return {
      access_token: access,
      token_type: 'bearer',
      expires_in: lifetime,
      ...(options.omitExpiresAt ? {} : { expires_at: expiresAt }),
      refresh_token: refresh,
      user: userJson(user),
    };
  }

  function revokeUser(userId: string): void {
    for (const [key, grant] of accessTokens) if (grant.userId === userId) accessTokens.delete(key);
    for (const [key, grant] of refreshTokens) if (grant.userId === userId) refreshTokens.delete(key);
  }

  function bearerUser(request: Request): StandInUser {
    const authorization = request.headers.get('authorization') ?? '';
    const access = authorization.startsWith('Bearer ') ? authorization.slice(7) : '';
    const grant = accessTokens.get(access);
    if (!grant || !users.has(grant.userId)) {
      throw new Refusal(403, 'session_not_found', 'Session from session_id claim in JWT does not exist');
    }
    if (grant.expiresAtMs <= now()) throw new Refusal(401, 'bad_jwt', 'invalid JWT: unable to parse or verify signature, token has expired');
    return users.get(grant.userId)!;
  }

  function text(body: Json, key: string): string {
    const value = body[key];
    if (typeof value !== 'string' || value === '') throw new Refusal(400, 'validation_failed', `${key} is required`);
    return value;
  }

  function grant(kind: string, body: Json): Json {
    switch (kind) {
      case 'password': {
        const email = text(body, 'email');
        const user = [...users.values()].find((candidate) => candidate.email === email);
        if (!user || user.password === undefined || user.password !== body.password) {
          throw new Refusal(400, 'invalid_credentials', 'Invalid login credentials');
        }
        return issueSession(user);
      }
      case 'pkce': {
        const code = text(body, 'auth_code');
        const verifier = text(body, 'code_verifier');
        const pending = codes.get(code);
        codes.delete(code);
        if (!pending || pending.expiresAtMs <= now()) throw new Refusal(404, 'flow_state_not_found', 'invalid flow state, no valid flow state found');
        if (pkceChallengeOf(verifier) !== pending.challenge) throw new Refusal(400, 'bad_code_verifier', 'code challenge does not match previously saved code verifier');
        const user = users.get(pending.userId);
        if (!user) throw new Refusal(404, 'user_not_found', 'User not found');
        return issueSession(user);
      }
      case 'id_token': {
        const provider = text(body, 'provider');
        const issued = identityTokens.get(text(body, 'id_token'));
        if (!issued || issued.provider !== provider) throw new Refusal(400, 'bad_oauth_callback', 'Bad ID token');
        if (issued.hashedNonce !== undefined && (typeof body.nonce !== 'string' || sha256Hex(body.nonce) !== issued.hashedNonce)) {
          throw new Refusal(400, 'bad_oauth_callback', 'Nonces mismatch');
        }
        const user = users.get(issued.userId);
        if (!user) throw new Refusal(404, 'user_not_found', 'User not found');
        return issueSession(user);
      }
      case 'refresh_token': {
        const refresh = text(body, 'refresh_token');
        const known = refreshTokens.get(refresh);
        if (!known) throw new Refusal(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
        if (known.used) throw new Refusal(400, 'refresh_token_already_used', 'Invalid Refresh Token: Already Used');
        const user = users.get(known.userId);
        if (!user) throw new Refusal(404, 'user_not_found', 'User not found');
        known.used = true;
        return issueSession(user);
      }
      default:
        throw new Refusal(400, 'unsupported_grant_type', 'unsupported grant type');
    }
  }

  function authorizePage(url: URL): Response {
    const query = url.searchParams;
    const one = (name: string) => (query.getAll(name).length === 1 ? query.get(name)! : '');
    const provider = one('provider');
    const redirectTo = one('redirect_to');
    if (provider !== 'google' || !redirectTargets.has(redirectTo)) {
      throw new Refusal(400, 'validation_failed', 'Unsupported provider or redirect target');
    }
    const challenge = one('code_challenge');
    const method = one('code_challenge_method').toLowerCase();
    const target = new URL(redirectTo);
    if (authorizeOutcome.kind === 'error') {
      target.searchParams.set('error', authorizeOutcome.error);
      if (authorizeOutcome.description) target.searchParams.set('error_description', authorizeOutcome.description);
    } else if (challenge && method === 's256') {
      const code = randomUUID();
      codes.set(code, { userId: addAccount({ ...googleAccount, provider: 'google' }).id, challenge, expiresAtMs: now() + 300_000 });
      target.searchParams.set('code', code);
    } else if (!challenge && !query.has('code_challenge_method')) {
      // No PKCE: the implicit flow of a browser page, with the session in the fragment.
      const session = issueSession(addAccount({ ...googleAccount, provider: 'google' }));
      target.hash = new URLSearchParams(Object.entries(session).filter(([, v]) => typeof v !== 'object').map(([k, v]) => [k, String(v)])).toString();
    } else {
      throw new Refusal(400, 'validation_failed', 'code_challenge_method must be s256');
    }
    const next = escapeHtml(target.toString());
    const page = `<!doctype html><html lang="en"><head><meta charset="utf-8"><meta http-equiv="refresh" content="0;url=${next}"><title>Stand-in sign-in</title></head><body><p>Stand-in Google sign-in.</p><p><a id="continue" href="${next}">Continue</a></p></body></html>`;
    return new Response(page, { status: 200, headers: { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' } });
  }

  function answer(endpoint: AuthEndpoint, request: Request, url: URL, body: Json): Response | Json | null {
    switch (endpoint) {
      case 'authorize':
        return authorizePage(url);
      case 'token':
        return grant(url.searchParams.get('grant_type') ?? '', body);
      case 'otp': {
        const email = text(body, 'email');
        if (!/^[^@\s]+@[^@\s]+$/.test(email)) throw new Refusal(400, 'validation_failed', 'Unable to validate email address: invalid format');
        if (body.create_user === true) addAccount({ email });
        sentLinks.push({
          email,
          codeChallenge: typeof body.code_challenge === 'string' ? body.code_challenge : null,
          codeChallengeMethod: typeof body.code_challenge_method === 'string' ? body.code_challenge_method : null,
        });
        return {};
      }
      case 'user':
        return userJson(bearerUser(request));
      case 'logout': {
        const user = bearerUser(request);
        revokeUser(user.id);
        return null;
      }
      case 'delete-account': {
        const user = bearerUser(request);
        revokeUser(user.id);
        users.delete(user.id);
        return { deleted: true };
      }
    }
  }

  function reply(status: number, body: unknown, cors: Record<string, string>, extra: Record<string, string> = {}): Response {
    const headers = { ...cors, [apiVersionHeader]: standInApiVersion, ...extra };
    if (body === null) return new Response(null, { status: 204, headers });
    return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json; charset=utf-8', ...headers } });
  }

  function refusal(status: number, code: string, message: string, cors: Record<string, string>): Response {
    return reply(status, { code, error_code: code, msg: message }, cors);
  }

  async function handle(request: Request): Promise<Response> {
    const url = new URL(request.url);
    const origin = request.headers.get('origin');
    const cors = corsHeaders(origin, allowedOrigins);
    if (cors['Access-Control-Allow-Origin']) cors['Access-Control-Expose-Headers'] = apiVersionHeader;
    if (request.method === 'OPTIONS') {
      const allowed: Record<string, string> = cors['Access-Control-Allow-Origin']
        ? {
            'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
            'Access-Control-Allow-Headers': `Authorization, Content-Type, apikey, ${apiVersionHeader}`,
            'Access-Control-Max-Age': '600',
          }
        : {};
      return new Response(null, { status: 204, headers: { ...cors, ...allowed } });
    }
    const route = routes[url.pathname];
    const raw = request.method === 'POST' ? await request.text() : '';
    let body: unknown = {};
    let malformed = false;
    if (raw !== '') {
      try {
        body = JSON.parse(raw);
      } catch {
        malformed = true;
      }
    }
    log.push({
      endpoint: route?.endpoint ?? null,
      method: request.method,
      path: url.pathname,
      query: Object.fromEntries(url.searchParams),
      apikey: request.headers.get('apikey'),
      authorization: request.headers.get('authorization'),
      apiVersion: request.headers.get(apiVersionHeader),
      contentType: request.headers.get('content-type'),
      body: isRecord(body) && 'password' in body ? { ...body, password: '[password]' } : body,
    });
    if (!route) return refusal(404, 'not_found', `No endpoint ${url.pathname}`, cors);
    if (request.method !== route.method) return refusal(405, 'method_not_allowed', request.method, cors);

    const hold = holds.findIndex((entry) => entry.endpoint === route.endpoint);
    if (hold >= 0) {
      const [entry] = holds.splice(hold, 1);
      entry.arrive();
      await entry.gate;
    }
    const fault = scripted.find((entry) => entry.endpoint === route.endpoint && entry.times > 0);
    if (fault) {
      fault.times -= 1;
      if (fault.fault.kind === 'unreachable') throw new TypeError('fetch failed');
      return reply(fault.fault.status, fault.fault.body ?? { code: 'scripted', error_code: 'scripted', msg: `status ${fault.fault.status}` }, cors, fault.fault.headers);
    }
    if (route.endpoint !== 'authorize' && request.headers.get('apikey') !== anonKey) {
      return reply(401, { message: 'Invalid API key' }, cors);
    }
    if (malformed || !isRecord(body)) return refusal(400, 'bad_json', 'The request body is not a JSON object.', cors);
    try {
      const result = answer(route.endpoint, request, url, body);
      return result instanceof Response ? result : reply(200, result, cors);
    } catch (error) {
      if (error instanceof Refusal) return refusal(error.status, error.errorCode, error.message, cors);
      throw error;
    }
  }

  return {
    handle: (request: Request) => handle(request),
    /** The stand-in as a fetcher, in-process. */
    fetch: (input: string | URL | Request, init?: RequestInit) => handle(new Request(input, init)),
    log,
    sentLinks,
    anonKey,
    addAccount,
    findUser: (email: string) => [...users.values()].find((user) => user.email === email.toLowerCase()),
    /** Issues an identity token of `provider` for an account; with `hashedNonce`, sign-in must present the raw nonce. */
    issueIdentityToken(provider: string, account: StandInAccount, hashedNonce?: string): string {
      const issued = token('sit_');
      identityTokens.set(issued, { provider, userId: addAccount({ ...account, provider }).id, ...(hashedNonce === undefined ? {} : { hashedNonce }) });
      return issued;
    },
    /** Issues an authorisation code as the authorize page would, for a given PKCE challenge. */
    issueAuthorizationCode(challenge: string, account: StandInAccount = googleAccount): string {
      const code = randomUUID();
      codes.set(code, { userId: addAccount({ ...account, provider: 'google' }).id, challenge, expiresAtMs: now() + 300_000 });
      return code;
    },
    setAuthorizeOutcome(outcome: AuthorizeOutcome): void {
      authorizeOutcome = outcome;
    },
    /** The next `times` requests to the endpoint get this fault. */
    fail(endpoint: AuthEndpoint, fault: AuthFault, times = 1): void {
      scripted.push({ endpoint, fault, times });
    },
    /** The next request to the endpoint waits until released. */
    hold(endpoint: AuthEndpoint): AuthHold {
      let arrive!: () => void;
      let release!: () => void;
      const reached = new Promise<void>((resolve) => (arrive = resolve));
      const gate = new Promise<void>((resolve) => (release = resolve));
      holds.push({ endpoint, arrive, gate });
      return { reached, release };
    },
    /** Whether a refresh token is still usable. */
    refreshTokenUsable: (refresh: string) => refreshTokens.get(refresh)?.used === false,
    accessTokenKnown: (access: string) => accessTokens.has(access),
  };
}

export type AuthStandIn = ReturnType<typeof createAuthStandIn>;
