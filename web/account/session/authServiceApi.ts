// The wire protocol with the hosted authentication service: one function per request, the
// common headers, and error answers turned into `AuthServiceError`.
import { serviceAddress, type AuthServiceConfig } from './authConfig';
import { AuthServiceError } from '../accountErrors';
import { isRecord } from '../../store';

export type Fetcher = (input: string, init: RequestInit) => Promise<Response>;

/** The service API version every request announces, and the header that carries it. */
export const apiVersion = '2024-01-01';
export const apiVersionHeader = 'X-Auth-Api-Version';

/** A request that gets no answer within this time counts as never answered (and may be retried). */
export const authRequestTimeoutMs = 15_000;

export type TokenGrant =
  | { grant_type: 'pkce'; auth_code: string; code_verifier: string }
  | { grant_type: 'id_token'; provider: string; id_token: string; nonce?: string }
  | { grant_type: 'password'; email: string; password: string }
  | { grant_type: 'refresh_token'; refresh_token: string };

export interface OtpRequest {
  email: string;
  code_challenge: string | null;
  code_challenge_method: string | null;
}

function unreachable(): AuthServiceError {
  return new AuthServiceError('無法連線到登入服務。', 0, undefined, true);
}

function isRetryableStatus(status: number): boolean {
  return (status >= 500 && status <= 504) || (status >= 520 && status <= 530);
}

function firstText(body: Record<string, unknown>, keys: string[]): string | undefined {
  for (const key of keys) {
    const value = body[key];
    if (typeof value === 'string' && value.length > 0) return value;
  }
  return undefined;
}

/** The answer's API version names a date on or after 2024-01-01. */
function answersWithCodes(response: Response): boolean {
  const version = /^(\d{4}-\d{2}-\d{2})/.exec(response.headers.get(apiVersionHeader) ?? '')?.[1];
  return version !== undefined && !Number.isNaN(Date.parse(version)) && version >= apiVersion;
}

async function errorOf(response: Response): Promise<AuthServiceError> {
  let body: Record<string, unknown> = {};
  try {
    const parsed: unknown = JSON.parse(await response.text());
    if (isRecord(parsed)) body = parsed;
  } catch {
    // An answer that is not JSON keeps only its status.
  }
  const message = firstText(body, ['msg', 'message', 'error_description', 'error']) ?? `HTTP ${response.status}`;
  const codeValue = answersWithCodes(response) ? body.code : body.error_code;
  const serviceCode = typeof codeValue === 'string' && codeValue.length > 0 ? codeValue : undefined;
  return new AuthServiceError(message, response.status, serviceCode, isRetryableStatus(response.status));
}

interface Call {
  method: 'GET' | 'POST';
  path: string;
  query?: Record<string, string>;
  body?: unknown;
  /** The reader's access token; the anonymous key is the bearer otherwise. */
  accessToken?: string;
}

export class AuthServiceApi {
  private readonly config: AuthServiceConfig;
  private readonly fetcher: Fetcher;
  constructor(config: AuthServiceConfig, fetcher: Fetcher = (input, init) => fetch(input, init)) {
    this.config = config;
    this.fetcher = fetcher;
  }

  private async send(call: Call): Promise<Response> {
    const query = call.query ? `?${new URLSearchParams(call.query).toString()}` : '';
    const headers: Record<string, string> = {
      apikey: this.config.anonKey,
      Authorization: `Bearer ${call.accessToken ?? this.config.anonKey}`,
      [apiVersionHeader]: apiVersion,
    };
    if (call.body !== undefined) headers['Content-Type'] = 'application/json;charset=UTF-8';
    let response: Response;
    try {
      response = await this.fetcher(serviceAddress(this.config, call.path) + query, {
        method: call.method,
        headers,
        body: call.body === undefined ? undefined : JSON.stringify(call.body),
        signal: AbortSignal.timeout(authRequestTimeoutMs),
      });
    } catch {
      throw unreachable();
    }
    if (!response.ok) throw await errorOf(response);
    return response;
  }

  /**
   * The answer's JSON. The service answers in JSON; a successful answer that is not (a network's
   * sign-in page, a proxy) did not come from it, so it counts as the service being out of reach,
   * never as a refusal that would end the session.
   */
  private async json(call: Call): Promise<unknown> {
    const response = await this.send(call);
    try {
      return JSON.parse(await response.text());
    } catch {
      throw unreachable();
    }
  }

  /** POST /auth/v1/token: the code exchange, identity token, password and refresh grants. Gives the answer as it came. */
  token(grant: TokenGrant): Promise<unknown> {
    const { grant_type, ...fields } = grant;
    const body = grant_type === 'id_token' || grant_type === 'password' ? { ...fields, gotrue_meta_security: {} } : fields;
    return this.json({ method: 'POST', path: '/auth/v1/token', query: { grant_type }, body });
  }

  /** POST /auth/v1/otp: sends the e-mail sign-in link. */
  async otp(request: OtpRequest): Promise<void> {
    await this.send({
      method: 'POST',
      path: '/auth/v1/otp',
      body: { email: request.email, data: {}, create_user: true, gotrue_meta_security: {}, code_challenge: request.code_challenge, code_challenge_method: request.code_challenge_method },
    });
  }

  /** GET /auth/v1/user with the reader's access token. */
  user(accessToken: string): Promise<unknown> {
    return this.json({ method: 'GET', path: '/auth/v1/user', accessToken });
  }

  /** POST /auth/v1/logout?scope=global; the answer is not read. */
  async logout(accessToken: string): Promise<void> {
    await this.send({ method: 'POST', path: '/auth/v1/logout', query: { scope: 'global' }, accessToken });
  }

  /** POST /functions/v1/delete-account; any 2xx is success and the body is ignored. */
  async deleteAccount(accessToken: string): Promise<void> {
    await this.send({ method: 'POST', path: '/functions/v1/delete-account', accessToken });
  }
}
