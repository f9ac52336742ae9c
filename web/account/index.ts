// The authentication module: the one place that knows who is signed in. It creates the one client
// of the authentication service when it loads, tells the store and the service client who is
// signed in, and exports the sign-in flows, the session lookups, sign-out and account deletion.
import { setAccessTokenProvider } from '../api';
import { setCurrentUserProvider } from '../store';
import { builtInAuthConfig } from './session/builtInAuthConfig';
import { AuthClient } from './session/authClient';
import { createAccountServices } from './session/accountServices';
import type { AccountDatabaseNames } from './deletion/accountDeletion';
import { isDesktopShell, isMacDesktopShell } from './signIn/desktopShell';
import { adoptSessionFromPageAddress } from './session/pageAddressSession';
import { createSignInFlows } from './signIn/signInFlows';

export { InvalidCredentialsError, SocialSignInCancelledError, AccountError, AuthServiceError } from './accountErrors';
export type { AuthSession, AuthUser } from './session/authRecords';
export { createAccountServices, type AccountServices } from './session/accountServices';
export { purgeLocalDatabases, type AccountDatabaseNames } from './deletion/accountDeletion';

// The stored session may change without the shell knowing (a refresh the service refuses, another
// window signing in): the reader's store stays the one of the account the shell shows until the
// shell itself changes accounts, so a write for the open book never lands in another account's store.
const client = new AuthClient({ config: builtInAuthConfig });

let otherDatabases: AccountDatabaseNames = () => [];

/**
 * Names the databases other subsystems keep for an account, so that deleting the account deletes
 * them too: the composition root hands in the local sources' names when the program starts.
 */
export function deleteWithAccount(names: AccountDatabaseNames): void {
  otherDatabases = names;
}

export const accountServices = createAccountServices(client, createSignInFlows({ client, config: builtInAuthConfig }), {
  otherDatabases: (userId) => otherDatabases(userId),
});

export const {
  loadStoredSession,
  getCurrentUser,
  getAccessToken,
  signInWithGoogle,
  signInWithApple,
  signInWithEmail,
  signInWithPassword,
  exchangeIdentityToken,
  googleSignInOffered,
  appleSignInOffered,
  clearStoredSession,
  deleteAccount,
} = accountServices;

// The reader's local data belongs to the stored session's user even while its token cannot be
// refreshed (an offline start): the store opens at once, and the refresh runs in the background.
setCurrentUserProvider(async () => {
  const userId = client.storedUserId();
  return userId ? { id: userId } : null;
});
setAccessTokenProvider(getAccessToken);

async function start(): Promise<void> {
  if (!isMacDesktopShell() && !isDesktopShell() && typeof location !== 'undefined' && typeof history !== 'undefined') {
    await adoptSessionFromPageAddress(client, {
      hash: location.hash,
      clearHash: () => history.replaceState(history.state, '', location.pathname + location.search),
    });
  }
  await client.checkStoredSession();
  if (typeof document !== 'undefined') {
    client.startAutoRefresh({
      isVisible: () => document.visibilityState === 'visible',
      onChange: (listener) => {
        document.addEventListener('visibilitychange', listener);
        return () => document.removeEventListener('visibilitychange', listener);
      },
    });
  }
}

void start();
export { desktopShellBridge, isDesktopShell } from './signIn/desktopShell';
export type { NativeShellBridge, ShellEnvironment } from './signIn/desktopShell';
