// The front end's checks of the two addresses a Google sign-in passes across the native
// boundary: the authorisation address it hands to the native command, and the callback address
// that comes back. Queries are form-decoded; a repeated parameter counts as absent.
import { serviceOrigin, type AuthServiceConfig } from '../session/authConfig';
import { AccountError, SocialSignInCancelledError } from '../accountErrors';

export const authorizePath = '/auth/v1/authorize';

/** Parameter names that must never reach the page in a callback, in any case. */
const tokenKey = /^(?:id_token|access_token|refresh_token|provider_token|provider_refresh_token)$/iu;

function parse(text: string): URL | null {
  return URL.canParse(text) ? new URL(text) : null;
}

function exactlyOne(params: URLSearchParams, name: string): string | undefined {
  const values = params.getAll(name);
  return values.length === 1 ? values[0] : undefined;
}

/** Throws "Google 登入設定無效。" unless the address is a proper Google authorisation address of the service. */
export function checkAuthorizationAddress(address: string, config: AuthServiceConfig): void {
  const url = parse(address);
  const ok =
    url !== null &&
    url.origin === serviceOrigin(config) &&
    url.pathname === authorizePath &&
    url.username === '' &&
    url.password === '' &&
    url.hash === '' &&
    exactlyOne(url.searchParams, 'provider') === 'google' &&
    exactlyOne(url.searchParams, 'redirect_to') === config.callbackUrl &&
    exactlyOne(url.searchParams, 'code_challenge_method')?.toLowerCase() === 's256' &&
    (exactlyOne(url.searchParams, 'code_challenge') ?? '') !== '';
  if (!ok) throw new AccountError('authorization-address-invalid');
}

/**
 * The single authorisation code of a callback address, untrimmed. Fails with "登入回傳網址無效。"
 * for an address that is not the callback address or carries a token; any `error` parameter ends
 * the sign-in ("access_denied" first: cancelled); without exactly one non-blank code, "登入未回傳授權碼。".
 */
export function parseAuthCallback(text: string, callbackUrl: string): string {
  const url = parse(text);
  if (
    url === null ||
    `${url.protocol}//${url.host}${url.pathname}` !== callbackUrl ||
    url.username !== '' ||
    url.password !== '' ||
    url.hash !== '' ||
    [...url.searchParams.keys()].some((name) => tokenKey.test(name))
  ) {
    throw new AccountError('callback-address-invalid');
  }
  if (url.searchParams.has('error')) {
    if (url.searchParams.get('error') === 'access_denied') throw new SocialSignInCancelledError();
    throw new AccountError('google-sign-in-incomplete');
  }
  const codes = url.searchParams.getAll('code');
  if (codes.length !== 1 || codes[0].trim() === '') throw new AccountError('authorization-code-missing');
  return codes[0];
}
