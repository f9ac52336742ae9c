// The account module's Google sign-in, bundled on its own so the desktop test can run it in the
// real program's page (whose entry does not load the account module yet).
import type { AuthServiceConfig } from '../../web/account/authConfig';
import { AuthClient } from '../../web/account/authClient';
import { createSignInFlows } from '../../web/account/signInFlows';

export async function signInWithGoogle(config: AuthServiceConfig) {
  const client = new AuthClient({ config });
  const session = await createSignInFlows({ client, config }).signInWithGoogle();
  return { session, storageKey: client.storageKey, stored: client.readStoredSession() !== null };
}
