// Account deletion against the stand-in on loopback, with the local databases in fake-indexeddb.
import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it } from 'vitest';
import { ReaderStore, readerStoreName } from '../../store';
import { deleteAccount, purgeLocalDatabases } from './accountDeletion';
import { localSourcesDatabaseNames } from '../../sources';
import { createSignInFlows } from '../signIn/signInFlows';
import { useAuthHarness } from '../testing/authHarness';

const h = useAuthHarness();

async function databaseNames(factory: IDBFactory): Promise<string[]> {
  return (await factory.databases()).map((info) => info.name!).sort();
}

async function signedIn() {
  const client = h.client();
  const session = await createSignInFlows({ client, config: h.config, environment: {} }).signInWithPassword('reader@quillmere.test', ' open sesame ');
  return { client, userId: session.user.userId };
}

async function createStore(factory: IDBFactory, name: string, owner?: string) {
  const store = await ReaderStore.open(factory, name);
  if (owner) await store.claimOwnerIfUnowned(owner);
  store.close();
}

describe('deleteAccount', () => {
  it('deletes on the service, signs out, removes the account keys and its databases, and keeps the rest', async () => {
    const { client, userId } = await signedIn();
    const factory = new IDBFactory();
    await createStore(factory, 'reader-store', userId);
    await createStore(factory, readerStoreName(userId));
    await createStore(factory, readerStoreName('someone-else'));
    h.storage.setItem('quillmere_user_settings', '{}');
    h.storage.setItem('brindova_auth_session', '{}');
    h.storage.setItem(`quillmere-reading-position:${userId}:abc`, '{}');

    await deleteAccount(client, factory);

    expect(h.standIn.findUser('reader@quillmere.test')).toBeUndefined();
    expect(h.storage.keys()).toEqual([`quillmere-reading-position:${userId}:abc`]);
    expect(await databaseNames(factory)).toEqual([readerStoreName('someone-else')]);
    const call = h.standIn.log.find((entry) => entry.endpoint === 'delete-account')!;
    expect(call.apikey).toBe('test-anon-key');
    expect(call.authorization).toMatch(/^Bearer sat_/);
  });

  it('changes nothing local when the service refuses', async () => {
    const { client } = await signedIn();
    h.standIn.fail('delete-account', { kind: 'status', status: 500 });
    const factory = new IDBFactory();
    await createStore(factory, 'reader-store');
    const keys = h.storage.keys();
    await expect(deleteAccount(client, factory)).rejects.toMatchObject({ status: 500 });
    expect(h.storage.keys()).toEqual(keys);
    expect(client.readStoredSession()).not.toBeNull();
    expect(await databaseNames(factory)).toEqual(['reader-store']);
  });

  it.each([
    ['an empty answer', { kind: 'status', status: 200, body: {} }],
    ['a failed request', { kind: 'status', status: 503 }],
  ] as const)('takes the id from the stored session when the current-user request gives %s', async (_, fault) => {
    const { client, userId } = await signedIn();
    const factory = new IDBFactory();
    await createStore(factory, 'reader-store', userId);
    await createStore(factory, readerStoreName(userId));
    h.standIn.fail('user', fault, 5);
    await deleteAccount(client, factory);
    expect(await databaseNames(factory)).toEqual([]);
  });

  it('deletes the account’s local-sources databases and keeps the anonymous and other accounts’ ones', async () => {
    const factory = new IDBFactory();
    const mine = localSourcesDatabaseNames(' me ');
    const kept = [...localSourcesDatabaseNames('anonymous'), ...localSourcesDatabaseNames('someone-else')];
    for (const name of [...mine, ...kept]) await createStore(factory, name);
    await createStore(factory, 'reader-store', 'someone-else');
    await purgeLocalDatabases('me', factory, localSourcesDatabaseNames);
    expect(mine).toEqual([expect.stringMatching(/^quillmere-readable-sources-v1:[0-9a-f]{32}$/), expect.stringMatching(/^quillmere-source-research-v1:[0-9a-f]{32}$/)]);
    expect(await databaseNames(factory)).toEqual(['reader-store', ...kept].sort());
  });

  it('keeps the shared database that another account owns', async () => {
    const factory = new IDBFactory();
    await createStore(factory, 'reader-store', 'owner-account');
    await createStore(factory, readerStoreName('me'));
    await purgeLocalDatabases('me', factory);
    expect(await databaseNames(factory)).toEqual(['reader-store']);
  });
});
