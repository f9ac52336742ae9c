// Outside the desktop shell the service returns a browser sign-in to the page itself, with the
// session in the address fragment (implicit flow). This picks it up once, stores it and removes
// it from the address, so the tokens stay neither in the address bar nor in the history.
import { describeFailure } from '../accountErrors';
import type { AuthClient } from './authClient';

export interface PageAddress {
  hash: string;
  /** Replaces the current address without the fragment. */
  clearHash(): void;
}

export async function adoptSessionFromPageAddress(client: AuthClient, page: PageAddress): Promise<void> {
  const fragment = new URLSearchParams(page.hash.replace(/^#/, ''));
  const accessToken = fragment.get('access_token');
  const refreshToken = fragment.get('refresh_token');
  const returnedError = fragment.has('error');
  if (!returnedError && (accessToken === null || refreshToken === null)) return;
  page.clearHash();
  if (returnedError || !accessToken || !refreshToken) {
    console.warn('[Auth] the browser sign-in returned without a session');
    return;
  }
  try {
    const user = await client.api.user(accessToken);
    const expiresIn = Number(fragment.get('expires_in'));
    const expiresAt = Number(fragment.get('expires_at'));
    const stored = client.adoptSignInAnswer({
      access_token: accessToken,
      refresh_token: refreshToken,
      token_type: fragment.get('token_type') ?? 'bearer',
      ...(Number.isFinite(expiresIn) && fragment.has('expires_in') ? { expires_in: expiresIn } : {}),
      ...(Number.isFinite(expiresAt) && fragment.has('expires_at') ? { expires_at: expiresAt } : {}),
      user,
    });
    if (!stored) console.warn('[Auth] the browser sign-in returned an unusable session');
  } catch (error) {
    console.warn(`[Auth] the browser sign-in could not be completed: ${describeFailure(error)}`);
  }
}
