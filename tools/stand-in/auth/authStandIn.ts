// The stand-in authentication service: auth/v1 (authorize with PKCE, token with the grant types
// pkce, id_token, password and refresh_token, otp, user, logout) and functions/v1/delete-account.
// Deterministic enough for tests (a clock of the test's own, scripted faults and holds per
// endpoint, a log of every request with passwords left out) and usable in-process as a fetcher
// (`standIn.fetch`) or on loopback through `listenOnLoopback(standIn.handle)`.
import { createHash, randomBytes, randomUUID } from 'node:crypto';
import { withCors } from '../cors';
import { inProcessFetch } from '../inProcessFetch';
import { json, readJsonBody, StandInRequestError, untilAborted } from '../replies';
import { isRecord } from '../../../web/store/records/plainRecords';

export type AuthEndpoint = 'authorize' | 'token' | 'otp' | 'user' | 'logout' | 'delete-account';

const routes: Record<string, { endpoint: AuthEndpoint; method: 'GET' | 'POST' }> = {
  '/auth/v1/authorize': { endpoint: 'authorize', method: 'GET' },
  '/auth/v1/token': { endpoint: 'token', method: 'POST' },
  '/auth/v1/otp': { endpoint: 'otp', method: 'POST' },
  '/auth/v1/user': { endpoint: 'user', method: 'GET' },
  '/auth/v1/logout': { endpoint: 'logout', method: 'POST' },
  '/functions/v1/delete-account': { endpoint: 'delete-account', method: 'POST' },
};

/** The service API version the stand-in speaks, named in the version header of every answer. */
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

/** What the authorize page does with the next social sign-in. */
export type AuthorizeOutcome = { kind: 'grant' } | { kind: 'error'; error: string; description?: string };

export type AuthFault =
  | { kind: 'status'; status: number; body?: unknown; headers?: Record<string, string> }
  /** No answer until the client gives up. */
  | { kind: 'silence' }
  /** In-process only: the fetch fails as if nothing answered. */
  | { kind: 'unreachable' };

/** Which requests a scripted fault applies to. */
export interface AuthRequestMatch {
  endpoint: AuthEndpoint;
  /** For `token`: only requests of this grant type. */
  grantType?: string;
}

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

/** An e-mail sign-in link the stand-in "sent". */
export interface SentLink {
  email: string;
  codeChallenge: string | null;
  codeChallengeMethod: string | null;
  /** With an s256 challenge: the link's code, exchanged with the verifier (grant type pkce). */
  code?: string;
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
  /** The account an Apple sign-in through the authorize page (a browser's) signs in as. */
  appleAccount?: StandInAccount;
  /** Leave `expires_at` out of session answers (clients then derive it from `expires_in`). */
  omitExpiresAt?: boolean;
}

type Json = Record<string, unknown>;

/** Tokens of one sign-in; a refresh keeps the session and replaces its tokens. */
interface Grant {
  userId: string;
  sessionId: string;
}

interface PendingCode {
  userId: string;
  challenge: string;
  expiresAtMs: number;
}

const codeLifetimeMs = 300_000;

export function pkceChallengeOf(verifier: string): string {
  return createHash('sha256').update(verifier, 'utf8').digest('base64url');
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

function refuse(status: number, code: string, message: string): StandInRequestError {
  return new StandInRequestError(status, code, message);
}

export function createAuthStandIn(options: AuthStandInOptions = {}) {
  const anonKey = options.anonKey ?? 'local-anon-key';
  const now = options.now ?? Date.now;
  const lifetime = options.accessTokenLifetimeSeconds ?? 3600;
  const redirectTargets = new Set(options.redirectTargets ?? []);
  const users = new Map<string, StandInUser>();
  const accessTokens = new Map<string, Grant & { expiresAtMs: number }>();
  const refreshTokens = new Map<string, Grant & { used: boolean }>();
  const codes = new Map<string, PendingCode>();
  const identityTokens = new Map<string, { provider: string; userId: string; hashedNonce?: string }>();
  const scripted: { match: AuthRequestMatch; fault: AuthFault; times: number }[] = [];
  const holds: { endpoint: AuthEndpoint; arrive(): void; gate: Promise<void> }[] = [];
  const log: LoggedAuthRequest[] = [];
  const sentLinks: SentLink[] = [];
  let authorizeOutcome: AuthorizeOutcome = { kind: 'grant' };

  function findUser(email: string): StandInUser | undefined {
    const wanted = email.toLowerCase();
    return [...users.values()].find((user) => user.email === wanted);
  }

  function addAccount(account: StandInAccount): StandInUser {
    const existing = findUser(account.email);
    if (existing) return existing;
    const user: StandInUser = {
      id: randomUUID(),
      email: account.email.toLowerCase(),
      ...(account.password === undefined ? {} : { password: account.password }),
      ...(account.fullName === undefined ? {} : { fullName: account.fullName }),
      provider: account.provider ?? 'email',
      createdAt: new Date(now()).toISOString(),
    };
    users.set(user.id, user);
    return user;
  }

  for (const account of options.accounts ?? []) addAccount(account);
  const socialAccounts: Record<string, StandInAccount> = {
    google: options.googleAccount ?? { email: 'google.reader@quillmere.test', fullName: 'Google Reader' },
    apple: options.appleAccount ?? { email: 'apple.reader@quillmere.test', fullName: 'Apple Reader' },
  };

  function socialUser(provider: string, account = socialAccounts[provider]): StandInUser {
    return addAccount({ ...account, provider });
  }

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

  function issueSession(user: StandInUser, sessionId: string = randomUUID()): Json {
    const access = token('sat_');
    const refresh = token('srt_');
    const expiresAt = Math.floor(now() / 1000) + lifetime;
    accessTokens.set(access, { userId: user.id, sessionId, expiresAtMs: expiresAt * 1000 });
    refreshTokens.set(refresh, { userId: user.id, sessionId, used: false });
    return {
      access_token: access,
      token_type: 'bearer',
      expires_in: lifetime,
      ...(options.omitExpiresAt ? {} : { expires_at: expiresAt }),
      refresh_token: refresh,
      user: userJson(user),
    };
  }

  /** Revokes the tokens of the grants `revoked` picks. */
  function revoke(revoked: (grant: Grant) => boolean): void {
    for (const [key, grant] of accessTokens) if (revoked(grant)) accessTokens.delete(key);
    for (const [key, grant] of refreshTokens) if (revoked(grant)) refreshTokens.delete(key);
  }

  function bearer(request: Request): { user: StandInUser; grant: Grant } {
    const authorization = request.headers.get('authorization') ?? '';
    const access = authorization.startsWith('Bearer ') ? authorization.slice(7) : '';
    const grant = accessTokens.get(access);
    const user = grant && users.get(grant.userId);
    if (!grant || !user) throw refuse(403, 'session_not_found', 'Session from session_id claim in JWT does not exist');
    if (grant.expiresAtMs <= now()) throw refuse(401, 'bad_jwt', 'invalid JWT: unable to parse or verify signature, token has expired');
    return { user, grant };
  }

  function text(body: Json, key: string): string {
    const value = body[key];
    if (typeof value !== 'string' || value === '') throw refuse(400, 'validation_failed', `${key} is required`);
    return value;
  }

  function knownUser(userId: string): StandInUser {
    const user = users.get(userId);
    if (!user) throw refuse(404, 'user_not_found', 'User not found');
    return user;
  }

  function issueCode(userId: string, challenge: string): string {
    const code = randomUUID();
    codes.set(code, { userId, challenge, expiresAtMs: now() + codeLifetimeMs });
    return code;
  }

  function grant(kind: string, body: Json): Json {
    switch (kind) {
      case 'password': {
        const user = findUser(text(body, 'email'));
        if (!user || user.password === undefined || user.password !== body.password) {
          throw refuse(400, 'invalid_credentials', 'Invalid login credentials');
        }
        return issueSession(user);
      }
      case 'pkce': {
        const code = text(body, 'auth_code');
        const verifier = text(body, 'code_verifier');
        const pending = codes.get(code);
        codes.delete(code);
        if (!pending || pending.expiresAtMs <= now()) throw refuse(404, 'flow_state_not_found', 'invalid flow state, no valid flow state found');
        if (pkceChallengeOf(verifier) !== pending.challenge) throw refuse(400, 'bad_code_verifier', 'code challenge does not match previously saved code verifier');
        return issueSession(knownUser(pending.userId));
      }
      case 'id_token': {
        const provider = text(body, 'provider');
        const issued = identityTokens.get(text(body, 'id_token'));
        if (!issued || issued.provider !== provider) throw refuse(400, 'bad_oauth_callback', 'Bad ID token');
        if (issued.hashedNonce !== undefined && (typeof body.nonce !== 'string' || sha256Hex(body.nonce) !== issued.hashedNonce)) {
          throw refuse(400, 'bad_oauth_callback', 'Nonces mismatch');
        }
        return issueSession(knownUser(issued.userId));
      }
      case 'refresh_token': {
        const known = refreshTokens.get(text(body, 'refresh_token'));
        if (!known) throw refuse(400, 'refresh_token_not_found', 'Invalid Refresh Token: Refresh Token Not Found');
        if (known.used) throw refuse(400, 'refresh_token_already_used', 'Invalid Refresh Token: Already Used');
        const user = knownUser(known.userId);
        known.used = true;
        return issueSession(user, known.sessionId);
      }
      default:
        throw refuse(400, 'unsupported_grant_type', 'unsupported grant type');
    }
  }

  function authorizePage(url: URL): Response {
    const query = url.searchParams;
    const one = (name: string) => (query.getAll(name).length === 1 ? query.get(name)! : '');
    const provider = one('provider');
    const redirectTo = one('redirect_to');
    if (!Object.hasOwn(socialAccounts, provider) || !redirectTargets.has(redirectTo)) {
      throw refuse(400, 'validation_failed', 'Unsupported provider or redirect target');
    }
    const challenge = one('code_challenge');
    const method = one('code_challenge_method').toLowerCase();
    const target = new URL(redirectTo);
    if (authorizeOutcome.kind === 'error') {
      target.searchParams.set('error', authorizeOutcome.error);
      if (authorizeOutcome.description) target.searchParams.set('error_description', authorizeOutcome.description);
    } else if (challenge && method === 's256') {
      target.searchParams.set('code', issueCode(socialUser(provider).id, challenge));
    } else if (!challenge && !query.has('code_challenge_method')) {
      // No PKCE: the implicit flow of a browser page, with the session in the fragment.
      const session = issueSession(socialUser(provider));
      target.hash = new URLSearchParams(Object.entries(session).filter(([, v]) => typeof v !== 'object').map(([k, v]) => [k, String(v)])).toString();
    } else {
      throw refuse(400, 'validation_failed', 'code_challenge_method must be s256');
    }
    const next = escapeHtml(target.toString());
    const page = `<!doctype html><html lang="en"><head><meta charset="utf-8"><meta http-equiv="refresh" content="0;url=${next}"><title>Stand-in sign-in</title></head><body><p>Stand-in ${escapeHtml(provider)} sign-in.</p><p><a id="continue" href="${next}">Continue</a></p></body></html>`;
    return new Response(page, { status: 200, headers: { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' } });
  }

  function sendLink(body: Json): Json {
    const email = text(body, 'email');
    if (!/^[^@\s]+@[^@\s]+$/.test(email)) throw refuse(400, 'validation_failed', 'Unable to validate email address: invalid format');
    const user = findUser(email) ?? (body.create_user === true ? addAccount({ email }) : undefined);
    if (!user) throw refuse(422, 'otp_disabled', 'Signups not allowed for otp');
    const codeChallenge = typeof body.code_challenge === 'string' && body.code_challenge !== '' ? body.code_challenge : null;
    const codeChallengeMethod = typeof body.code_challenge_method === 'string' ? body.code_challenge_method : null;
    const pkce = codeChallenge !== null && codeChallengeMethod?.toLowerCase() === 's256';
    sentLinks.push({ email, codeChallenge, codeChallengeMethod, ...(pkce ? { code: issueCode(user.id, codeChallenge) } : {}) });
    return {};
  }

  function signOut(request: Request, scope: string | null): null {
    const { user, grant: current } = bearer(request);
    if (scope === 'local') revoke((grant) => grant.sessionId === current.sessionId);
    else if (scope === 'others') revoke((grant) => grant.userId === user.id && grant.sessionId !== current.sessionId);
    else revoke((grant) => grant.userId === user.id);
    return null;
  }

  function answer(endpoint: AuthEndpoint, request: Request, url: URL, body: Json): Response | Json | null {
    switch (endpoint) {
      case 'authorize':
        return authorizePage(url);
      case 'token':
        return grant(url.searchParams.get('grant_type') ?? '', body);
      case 'otp':
        return sendLink(body);
      case 'user':
        return userJson(bearer(request).user);
      case 'logout':
        return signOut(request, url.searchParams.get('scope'));
      case 'delete-account': {
        const { user } = bearer(request);
        revoke((grant) => grant.userId === user.id);
        users.delete(user.id);
        return { deleted: true };
      }
    }
  }

  function takeFault(endpoint: AuthEndpoint, grantType: string | null): AuthFault | undefined {
    const rule = scripted.find(
      ({ match, times }) => times > 0 && match.endpoint === endpoint && (match.grantType === undefined || match.grantType === grantType),
    );
    if (!rule) return undefined;
    rule.times -= 1;
    return rule.fault;
  }

  function versioned(status: number, body: unknown, headers: Record<string, string> = {}): Response {
    const all = { [apiVersionHeader]: standInApiVersion, ...headers };
    return body === null ? new Response(null, { status: 204, headers: all }) : json(status, body, all);
  }

  function refusal(status: number, code: string, message: string): Response {
    return versioned(status, { code, error_code: code, msg: message });
  }

  async function reply(request: Request, signal: AbortSignal): Promise<Response> {
    const url = new URL(request.url);
    const route = routes[url.pathname];
    const { body = {}, malformed } = await readJsonBody(request);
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
    if (!route) return refusal(404, 'not_found', `No endpoint ${url.pathname}`);
    if (request.method !== route.method) return refusal(405, 'method_not_allowed', request.method);

    const hold = holds.findIndex((entry) => entry.endpoint === route.endpoint);
    if (hold >= 0) {
      const [entry] = holds.splice(hold, 1);
      entry.arrive();
      await entry.gate;
    }
    const fault = takeFault(route.endpoint, url.searchParams.get('grant_type'));
    if (fault?.kind === 'unreachable') throw new TypeError('fetch failed');
    if (fault?.kind === 'silence') {
      await untilAborted(signal);
      return refusal(504, 'gateway_timeout', 'The client gave up waiting.');
    }
    if (fault?.kind === 'status') {
      return versioned(fault.status, fault.body ?? { code: 'scripted', error_code: 'scripted', msg: `status ${fault.status}` }, fault.headers);
    }
    if (route.endpoint !== 'authorize' && request.headers.get('apikey') !== anonKey) return versioned(401, { message: 'Invalid API key' });
    if (malformed || !isRecord(body)) return refusal(400, 'bad_json', 'The request body is not a JSON object.');
    try {
      const result = answer(route.endpoint, request, url, body);
      return result instanceof Response ? result : versioned(200, result);
    } catch (error) {
      if (error instanceof StandInRequestError) return refusal(error.status, error.code, error.message);
      throw error;
    }
  }

  const corsReply = withCors(reply, {
    allowedOrigins: options.allowedOrigins ?? [],
    exposeHeaders: [apiVersionHeader],
    allowHeaders: [apiVersionHeader],
  });
  /** Answers one request; `signal` fires when the client goes away. */
  const handle = (request: Request, signal: AbortSignal = request.signal) => corsReply(request, signal);

  return {
    handle,
    /** The stand-in as a fetcher, in-process. */
    fetch: inProcessFetch(handle),
    log: log as readonly LoggedAuthRequest[],
    /** E-mail sign-in links "sent", oldest first. */
    sentLinks: sentLinks as readonly SentLink[],
    anonKey,
    addAccount,
    findUser,
    /** Issues an identity token of `provider` for an account; with `hashedNonce`, sign-in must present the raw nonce. */
    issueIdentityToken(provider: string, account: StandInAccount, hashedNonce?: string): string {
      const issued = token('sit_');
      identityTokens.set(issued, { provider, userId: socialUser(provider, account).id, ...(hashedNonce === undefined ? {} : { hashedNonce }) });
      return issued;
    },
    /** Issues an authorisation code as the authorize page would, for a given PKCE challenge. */
    issueAuthorizationCode(challenge: string, account: StandInAccount = socialAccounts.google): string {
      return issueCode(socialUser('google', account).id, challenge);
    },
    setAuthorizeOutcome(outcome: AuthorizeOutcome): void {
      authorizeOutcome = outcome;
    },
    /** The next `times` requests that match (an endpoint, or an endpoint and grant type) get this fault. */
    fail(match: AuthEndpoint | AuthRequestMatch, fault: AuthFault, times = 1): void {
      scripted.push({ match: typeof match === 'string' ? { endpoint: match } : match, fault, times });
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
