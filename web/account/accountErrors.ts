// The errors of the authentication module. Every failure the reader can meet carries a stable
// kebab-case `code` and a message in the reader's language; the account panel tells only the
// cancellation apart.

/** Wrong e-mail or password. */
export class InvalidCredentialsError extends Error {
  readonly code = 'invalid-credentials';
  constructor() {
    super('帳號或密碼不正確');
    this.name = 'InvalidCredentialsError';
  }
}

/** The reader cancelled a social sign-in; callers stay silent. */
export class SocialSignInCancelledError extends Error {
  readonly code = 'social-sign-in-cancelled';
  constructor() {
    super('social sign-in cancelled');
    this.name = 'SocialSignInCancelledError';
  }
}

export type AccountErrorCode =
  | 'mac-sign-in-unavailable'
  | 'native-sign-in-failed'
  | 'sign-in-in-progress'
  | 'authorization-address-missing'
  | 'authorization-address-invalid'
  | 'authorization-code-missing'
  | 'callback-address-invalid'
  | 'google-sign-in-incomplete'
  | 'no-session'
  | 'identity-token-missing';

/** Messages of the sign-in flows, by code. */
export const accountMessages: Readonly<Record<AccountErrorCode, string>> = {
  'mac-sign-in-unavailable': 'Mac 登入目前無法使用。',
  'native-sign-in-failed': '系統登入沒有完成，請再試一次。',
  'sign-in-in-progress': '登入正在進行中。',
  'authorization-address-missing': '無法開始 Google 登入。',
  'authorization-address-invalid': 'Google 登入設定無效。',
  'authorization-code-missing': '登入未回傳授權碼。',
  'callback-address-invalid': '登入回傳網址無效。',
  'google-sign-in-incomplete': 'Google 登入沒有完成。',
  'no-session': '登入未建立工作階段。',
  'identity-token-missing': 'Apple 登入未回傳身分憑證。',
};

/** A sign-in flow that could not finish, with its fixed message. */
export class AccountError extends Error {
  readonly code: AccountErrorCode | 'identity-sign-in-no-session';
  constructor(code: AccountErrorCode | 'identity-sign-in-no-session', message?: string) {
    super(message ?? accountMessages[code as AccountErrorCode]);
    this.name = 'AccountError';
    this.code = code;
  }
}

/**
 * An error answer of the authentication service, or a request that never got one. `serviceCode`
 * is the service's own code when it sent one; the message is the service's text.
 */
export class AuthServiceError extends Error {
  readonly code: 'auth-service-error' | 'auth-service-unreachable';
  /** The HTTP status; 0 when no answer arrived. */
  readonly status: number;
  readonly serviceCode: string | undefined;
  readonly retryable: boolean;
  constructor(message: string, status: number, serviceCode: string | undefined, retryable: boolean) {
    super(message);
    this.name = 'AuthServiceError';
    this.status = status;
    this.serviceCode = serviceCode;
    this.retryable = retryable;
    this.code = status === 0 ? 'auth-service-unreachable' : 'auth-service-error';
  }
}

/** What may be written to the console about a failure: its name, code and status, never its data. */
export function describeFailure(error: unknown): string {
  if (error instanceof AuthServiceError) {
    return `${error.name} ${error.code}${error.status ? ` status ${error.status}` : ''}${error.serviceCode ? ` (${error.serviceCode})` : ''}`;
  }
  if (error instanceof Error) {
    const code = (error as { code?: unknown }).code;
    return typeof code === 'string' ? `${error.name} ${code}` : error.name;
  }
  return 'unknown failure';
}
