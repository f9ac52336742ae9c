// Every sign-in flow: Google through the native sign-in command in the Mac desktop shell (PKCE),
// Apple by identity token, the e-mail sign-in link and e-mail with password. Each returns the
// front end's `AuthSession` of the stored session.
import { serviceAddress, type AuthServiceConfig } from '../session/authConfig';
import { AccountError, AuthServiceError, InvalidCredentialsError } from '../accountErrors';
import type { AuthClient } from '../session/authClient';
import { toAuthSession, type AuthSession } from '../session/authRecords';
import { invokeMacSocialAuth, isDesktopShell, isMacDesktopShell, type ShellEnvironment } from './desktopShell';
import { codeChallengeMethod, codeChallengeOf, createAppleNonce } from './pkce';
import { authorizePath, checkAuthorizationAddress, parseAuthCallback } from './signInAddressRules';

export interface SignInContext {
  client: AuthClient;
  config: AuthServiceConfig;
  environment?: ShellEnvironment;
  /** Leaves the page for an address (the plain browser's roads). */
  navigate?: (address: string) => void;
  /** The page's origin, the browser roads' redirect target. */
  pageOrigin?: () => string;
}

export interface IdentityToken {
  idToken: string;
  nonce?: string;
}

export function normalizeEmail(email: string): string {
  return email.trim().toLowerCase();
}

function browserNavigate(address: string): void {
  globalThis.location.assign(address);
}

export function createSignInFlows(context: SignInContext) {
  const { client, config } = context;
  const environment = context.environment ?? (globalThis as ShellEnvironment);
  const navigate = context.navigate ?? browserNavigate;
  const pageOrigin = context.pageOrigin ?? (() => globalThis.location.origin);
  let googleSignInRunning = false;

  /** The Google authorisation address with the callback address as redirect target; a new verifier is stored. */
  async function googleAuthorizationAddress(): Promise<string> {
    const challenge = await codeChallengeOf(client.verifiers.prepare());
    const query = new URLSearchParams([
      ['provider', 'google'],
      ['redirect_to', config.callbackUrl],
      ['code_challenge', challenge],
      ['code_challenge_method', codeChallengeMethod],
    ]);
    return `${serviceAddress(config, authorizePath)}?${query.toString()}`;
  }

  /** Exchanges an authorisation code with the latest stored verifier, which is removed whatever the outcome. */
  async function exchangeCode(code: string): Promise<AuthSession> {
    const verifier = client.verifiers.latest();
    try {
      if (verifier === undefined) throw new AccountError('no-session');
      const session = await client.signInWith({ grant_type: 'pkce', auth_code: code, code_verifier: verifier });
      if (!session) throw new AccountError('no-session');
      return toAuthSession(session);
    } finally {
      client.verifiers.removeLatest();
    }
  }

  async function macGoogleSignIn(): Promise<AuthSession> {
    if (googleSignInRunning) throw new AccountError('sign-in-in-progress');
    googleSignInRunning = true;
    try {
      const address = await googleAuthorizationAddress();
      if (!address) throw new AccountError('authorization-address-missing');
      checkAuthorizationAddress(address, config);
      const answer = await invokeMacSocialAuth({ provider: 'google', authorizationUrl: address }, environment);
      const callbackUrl = answer.callbackUrl;
      if (typeof callbackUrl !== 'string' || callbackUrl === '') throw new AccountError('authorization-code-missing');
      return await exchangeCode(parseAuthCallback(callbackUrl, config.callbackUrl));
    } finally {
      googleSignInRunning = false;
    }
  }

  /** Signs in with an identity token of a provider (Apple on the desktop). */
  async function exchangeIdentityToken(provider: string, token: IdentityToken): Promise<AuthSession> {
    const session = await client.signInWith({
      grant_type: 'id_token',
      provider,
      id_token: token.idToken,
      ...(token.nonce === undefined ? {} : { nonce: token.nonce }),
    });
    if (!session) throw new AccountError('identity-sign-in-no-session', `${provider} sign-in returned no session`);
    return toAuthSession(session);
  }

  /**
   * In a plain browser: leave for the service's authorisation with the page origin as redirect
   * target, and give whatever session is stored meanwhile (the page is on its way out).
   */
  async function browserSignIn(provider: 'google' | 'apple'): Promise<AuthSession | null> {
    const query = new URLSearchParams([
      ['provider', provider],
      ['redirect_to', pageOrigin()],
    ]);
    navigate(`${serviceAddress(config, authorizePath)}?${query.toString()}`);
    const session = await client.currentSession();
    return session ? toAuthSession(session) : null;
  }

  async function signInWithGoogle(): Promise<AuthSession | null> {
    if (isMacDesktopShell(environment)) return macGoogleSignIn();
    if (isDesktopShell(environment)) throw new AccountError('mac-sign-in-unavailable');
    return browserSignIn('google');
  }

  async function signInWithApple(): Promise<AuthSession | null> {
    if (isMacDesktopShell(environment)) {
      const nonce = await createAppleNonce();
      const answer = await invokeMacSocialAuth({ provider: 'apple', nonce: nonce.hashed }, environment);
      if (typeof answer.idToken !== 'string' || answer.idToken === '') throw new AccountError('identity-token-missing');
      return exchangeIdentityToken('apple', { idToken: answer.idToken, nonce: nonce.raw });
    }
    if (isDesktopShell(environment)) throw new AccountError('mac-sign-in-unavailable');
    return browserSignIn('apple');
  }

  /** Sends the e-mail sign-in link; null once it is sent (the link's own sign-in happens elsewhere). */
  async function signInWithEmail(email: string): Promise<null> {
    const pkce = isMacDesktopShell(environment);
    const challenge = pkce ? await codeChallengeOf(client.verifiers.prepare()) : null;
    await client.api.otp({
      email: normalizeEmail(email),
      code_challenge: challenge,
      code_challenge_method: pkce ? codeChallengeMethod : null,
    });
    return null;
  }

  async function signInWithPassword(email: string, password: string): Promise<AuthSession> {
    let session;
    try {
      session = await client.signInWith({ grant_type: 'password', email: normalizeEmail(email), password });
    } catch (error) {
      const wrongCredentials =
        error instanceof AuthServiceError &&
        (error.serviceCode === 'invalid_credentials' || error.message.toLowerCase().includes('invalid login credentials'));
      if (wrongCredentials) throw new InvalidCredentialsError();
      throw error;
    }
    if (!session) throw new InvalidCredentialsError();
    return toAuthSession(session);
  }

  /** Which social buttons the account panel shows here (phones are not a platform of this program). */
  function googleSignInOffered(): boolean {
    return isMacDesktopShell(environment) || !isDesktopShell(environment);
  }

  function appleSignInOffered(): boolean {
    return !isDesktopShell(environment);
  }

  return {
    signInWithGoogle,
    signInWithApple,
    signInWithEmail,
    signInWithPassword,
    exchangeIdentityToken,
    googleSignInOffered,
    appleSignInOffered,
  };
}

export type SignInFlows = ReturnType<typeof createSignInFlows>;
