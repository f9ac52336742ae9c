import { IDBFactory } from 'fake-indexeddb';
import { vi } from 'vitest';
import { createAgentClient } from '../../api';
import { createAgentApiClient } from '../../api/testing/agentFixtures';
import { currentReaderStore, resetReaderStore, type ReaderStore } from '../../store';
import { createTranslationStandIn, type TranslationStandIn } from '../../../tools/stand-in/translationStandIn';

/**
 * For tests of the analysis steps that call the service and the store: a fresh in-memory
 * database and a stand-in translation service behind the client factory. The test file must
 * mock '../api/createAgentClient' (vi.mock) so that the factory can be pointed here.
 */
export function useAnalysisServices(): { standIn: TranslationStandIn; store: () => Promise<ReaderStore> } {
  const standIn = createTranslationStandIn();
  vi.stubGlobal('indexedDB', new IDBFactory());
  resetReaderStore();
  vi.mocked(createAgentClient).mockImplementation(async () =>
    createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => 'token', fetcher: standIn.fetch }),
  );
  return {
    standIn,
    store: async () => {
      const store = await currentReaderStore();
      if (!store) throw new Error('The test database did not open');
      return store;
    },
  };
}

/** Writes a record into the open test database as it is, without validation (for records of other versions). */
export async function putRawRecord(storeName: string, record: object): Promise<void> {
  await currentReaderStore();
  const database = await new Promise<IDBDatabase>((resolve, reject) => {
    const request = indexedDB.open('reader-store');
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  try {
    await new Promise<void>((resolve, reject) => {
      const transaction = database.transaction(storeName, 'readwrite');
      transaction.objectStore(storeName).put(record);
      transaction.oncomplete = () => resolve();
      transaction.onerror = () => reject(transaction.error);
    });
  } finally {
    database.close();
  }
}
