// Deleting an account: on the service first (nothing local changes when it refuses), then the
// sign-out, the account's local keys and its databases, its local sources included: nothing could
// open those once the account is gone (the composition root names them: they belong to the sources
// subsystem, which sits above this one). Reading positions, the milestone journal, the anonymous
// reader's data and other accounts' databases survive.
import { readerStoreDatabaseName, readerStoreName, removeStoredValue, resetReaderStore, ReaderStore, storedKeys } from '../../store';
import { AccountError } from '../accountErrors';
import type { AuthClient } from '../session/authClient';

/** The databases other subsystems keep for one account (its local sources), deleted along with it. */
export type AccountDatabaseNames = (userId: string) => readonly string[];

const noOtherDatabases: AccountDatabaseNames = () => [];

function deleteDatabase(factory: IDBFactory, name: string): Promise<void> {
  return new Promise((done) => {
    try {
      const request = factory.deleteDatabase(name);
      request.onsuccess = () => done();
      request.onerror = () => done();
      request.onblocked = () => done();
    } catch {
      done();
    }
  });
}

async function sharedStoreBelongsTo(factory: IDBFactory, userId: string | null): Promise<boolean> {
  try {
    const shared = await ReaderStore.open(factory, readerStoreDatabaseName);
    try {
      const owner = await shared.getOwner();
      return owner === null || owner === userId;
    } finally {
      shared.close();
    }
  } catch {
    return false;
  }
}

/**
 * Deletes the account's own database and the ones `otherDatabases` names for it (its two
 * local-sources databases) and, when it is unowned or the account's, the shared one.
 */
export async function purgeLocalDatabases(
  userId: string | null,
  factory: IDBFactory | undefined = globalThis.indexedDB,
  otherDatabases: AccountDatabaseNames = noOtherDatabases,
): Promise<void> {
  resetReaderStore();
  if (!factory) return;
  const names: string[] = [];
  if (userId) names.push(readerStoreName(userId), ...otherDatabases(userId));
  if (await sharedStoreBelongsTo(factory, userId)) names.push(readerStoreDatabaseName);
  await Promise.all(names.map((name) => deleteDatabase(factory, name)));
}

export async function deleteAccount(client: AuthClient, factory?: IDBFactory, otherDatabases?: AccountDatabaseNames): Promise<void> {
  // The id names the databases to delete: from the service's answer, else from the stored session
  // (without one, the account's databases would outlive it).
  const storedUserId = client.storedUserId();
  const user = await client.fetchUser().catch(() => null);
  const userId = user?.id ?? storedUserId;
  const session = await client.currentSession();
  if (!session) throw new AccountError('no-session');
  await client.api.deleteAccount(session.access_token);
  await client.signOut();
  for (const key of storedKeys) {
    try {
      removeStoredValue(key);
    } catch {
      console.warn('Failed to purge user storage during account deletion');
    }
  }
  await purgeLocalDatabases(userId, factory ?? globalThis.indexedDB, otherDatabases);
}
