// Account deletion bundled on its own so the desktop test can run it in the real program's page:
// a password sign-in against the stand-in, the account's store opened and remembered, its
// local-sources databases laid out beside the anonymous reader's, then the deletion.
import type { AuthServiceConfig } from '../../web/account/session/authConfig';
import { AuthClient } from '../../web/account/session/authClient';
import { createAccountServices, type AccountServices } from '../../web/account/session/accountServices';
import { localSourcesDatabaseNames } from '../../web/sources';
import { createSignInFlows } from '../../web/account/signIn/signInFlows';
import { currentReaderStore, ReaderStore, resetReaderStore, setCurrentUserProvider } from '../../web/store';

let services: AccountServices | undefined;

async function createDatabase(name: string, owner?: string): Promise<void> {
  const store = await ReaderStore.open(indexedDB, name);
  if (owner) await store.claimOwnerIfUnowned(owner);
  store.close();
}

export async function prepare(config: AuthServiceConfig, email: string, password: string) {
  const client = new AuthClient({ config, onAccountChange: () => resetReaderStore() });
  services = createAccountServices(client, createSignInFlows({ client, config }), { otherDatabases: localSourcesDatabaseNames });
  setCurrentUserProvider(async () => {
    const id = client.storedUserId();
    return id ? { id } : null;
  });
  await createDatabase('reader-store', 'someone-else');
  const session = await services.signInWithPassword(email, password);
  const userId = session.user.userId;
  const storeName = (await currentReaderStore())?.name;
  const mine = localSourcesDatabaseNames(userId);
  const anonymous = localSourcesDatabaseNames('anonymous');
  for (const name of [...mine, ...anonymous]) await createDatabase(name);
  localStorage.setItem('quillmere_user_settings', '{"theme":"night"}');
  return { userId, storeName, mine, anonymous };
}

export function deleteAccount(): Promise<void> {
  return services!.deleteAccount();
}
