// The local sources workspace on a page of its own, over this browser's IndexedDB: sources are
// seeded through the real store, the article import goes to a stand-in on loopback, and the
// EPUB table frame can be handed any markup directly.
import { StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import '../../../web/app/theme.css';
import { createAgentApiClient } from '../../../web/api/agentApiClient';
import {
  createArticleDocument,
  parseEpubDocument,
  readableAccountKey,
  readableSourcesDatabaseName,
  ReadableSourceStore,
  readableBlocks,
  relationsAccountKey,
  sourceResearchDatabaseName,
  type ReadableDocument,
} from '../../../web/sources';
import { buildBook } from '../../../web/sources/epub/testing/epubFixtures';
import { EpubTableFrame } from '../../../web/sources/workspace/EpubTableFrame';
import { LocalReadingWorkspace } from '../../../web/sources/workspace/LocalReadingWorkspace';
import { report } from './events';

interface MountOptions {
  accountId: string;
  agentUrl?: string;
}

declare global {
  interface Window {
    mountWorkspace(options: MountOptions): void;
    seedArticle(accountId: string, title: string, paragraphs: number, positionBlock?: number): Promise<string>;
    seedDocument(accountId: string, document: ReadableDocument): Promise<void>;
    storedPositionIndex(accountId: string, documentId: string): Promise<number | null>;
    mountTableFrame(sourceHtml: string): void;
    seedSectioned(accountId: string): Promise<void>;
    putRawRelation(accountId: string, record: Record<string, unknown>): Promise<string>;
    damageStoredSource(accountId: string, documentId: string): Promise<void>;
    /** The scroll offset of the observed area at each report of a position observer, in order. */
    observerReports: number[];
    /** Position writes of the mounted workspace that have not settled yet. */
    pendingPositionSaves: number;
    storedDraftOf(accountId: string, documentId: string, blockIndex: number): Promise<string | null>;
  }
}

// Every report of an intersection observer is noted after the workspace has handled it, with the
// scroll offset of its area, so a test can wait for the report that a scroll caused.
window.observerReports = [];
const PageObserver = window.IntersectionObserver;
window.IntersectionObserver = class extends PageObserver {
  constructor(callback: IntersectionObserverCallback, options?: IntersectionObserverInit) {
    super((entries, observer) => {
      callback(entries, observer);
      const area = options?.root;
      window.observerReports.push(area instanceof Element ? area.scrollTop : -1);
    }, options);
  }
};

window.pendingPositionSaves = 0;
async function openCountedStore(accountId: string): Promise<ReadableSourceStore> {
  const store = await ReadableSourceStore.open(accountId);
  const save = store.savePosition.bind(store);
  store.savePosition = (...args) => {
    window.pendingPositionSaves += 1;
    const saving = save(...args);
    void saving.finally(() => (window.pendingPositionSaves -= 1)).catch(() => undefined);
    return saving;
  };
  return store;
}

let root: Root | undefined;
let mounts = 0;

function render(node: React.ReactNode): void {
  root?.unmount();
  root = createRoot(document.getElementById('root')!);
  root.render(<StrictMode>{node}</StrictMode>);
}

window.mountWorkspace = ({ accountId, agentUrl }) => {
  mounts += 1;
  render(
    <LocalReadingWorkspace
      key={`${accountId}:${mounts}`}
      accountId={accountId}
      onClose={() => report('closed')}
      environment={{
        openReadableStore: openCountedStore,
        ...(agentUrl
          ? { createAgentClient: async () => createAgentApiClient({ baseURL: agentUrl, requireAccessToken: false, fetcher: (input, init) => fetch(input, init) }) }
          : {}),
        recordMilestone: (_, event) => report(event),
      }}
    />,
  );
};

function article(title: string, paragraphs: number): ReadableDocument {
  const text = Array.from({ length: paragraphs }, (_, index) => `${title} paragraph ${index + 1}: a line about risk and method number ${index + 1}.`).join('\n\n');
  return createArticleDocument({ text, title });
}

window.seedArticle = async (accountId, title, paragraphs, positionBlock) => {
  const document = article(title, paragraphs);
  const store = await ReadableSourceStore.open(accountId);
  try {
    const lastLocator = positionBlock === undefined ? undefined : readableBlocks(document)[positionBlock].locator;
    await store.putSource(document, lastLocator ? { lastLocator } : {});
  } finally {
    await store.close();
  }
  return document.id;
};

window.seedDocument = async (accountId, document) => {
  const store = await ReadableSourceStore.open(accountId);
  try {
    await store.putSource(document);
  } finally {
    await store.close();
  }
};

window.storedPositionIndex = async (accountId, documentId) => {
  const store = await ReadableSourceStore.open(accountId);
  try {
    const record = await store.getSource(documentId);
    if (!record?.lastLocator) return null;
    const locator = JSON.stringify(record.lastLocator);
    return readableBlocks(record.document).findIndex((block) => JSON.stringify(block.locator) === locator);
  } finally {
    await store.close();
  }
};

window.mountTableFrame = (sourceHtml) => {
  render(
    <EpubTableFrame
      block={{
        blockId: 'table',
        kind: 'source-table',
        text: 'table',
        readingOrder: 0,
        locator: { kind: 'epub-spine', spineHref: 'c1.xhtml', blockIndex: 0 },
        sourceHtml,
      }}
    />,
  );
};

window.seedSectioned = async (accountId) => {
  const paragraphs = Array.from({ length: 70 }, (_, index) => `<p>Sectioned paragraph ${index + 1}.</p>`).join('');
  const bytes = buildBook({ title: 'Sectioned', chapters: [{ href: 'c1.xhtml', title: 'Chapter One', body: `<h1>Chapter One</h1>${paragraphs}` }] });
  const document = await parseEpubDocument(bytes, 'sectioned.epub');
  const store = await ReadableSourceStore.open(accountId);
  try {
    await store.putSource(document, { originalBlob: new Blob([bytes as Uint8Array<ArrayBuffer>]) });
  } finally {
    await store.close();
  }
};

window.storedDraftOf = async (accountId, documentId, blockIndex) => {
  const store = await ReadableSourceStore.open(accountId);
  try {
    const record = await store.getSource(documentId);
    if (!record) return null;
    const { document } = record;
    const draft = await store.getDraft(document.id, document.hash, readableBlocks(document)[blockIndex].locator);
    return draft?.body ?? null;
  } finally {
    await store.close();
  }
};

/** Writes a relation record as it is, for records the store itself would never write. */
window.putRawRelation = async (accountId, record) => {
  const accountKey = relationsAccountKey(accountId);
  const database = await new Promise<IDBDatabase>((resolve, reject) => {
    const request = indexedDB.open(sourceResearchDatabaseName(accountKey), 1);
    request.onupgradeneeded = () => request.result.createObjectStore('relations', { keyPath: 'id' });
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  await new Promise<void>((resolve, reject) => {
    const transaction = database.transaction('relations', 'readwrite');
    transaction.objectStore('relations').put({ ...record, accountKey });
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error);
  });
  database.close();
  return accountKey;
};

/** Makes a stored source unreadable: its text no longer matches its hash. */
window.damageStoredSource = async (accountId, documentId) => {
  const database = await new Promise<IDBDatabase>((resolve, reject) => {
    const request = indexedDB.open(readableSourcesDatabaseName(readableAccountKey(accountId)));
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  await new Promise<void>((resolve, reject) => {
    const transaction = database.transaction('sources', 'readwrite');
    const sources = transaction.objectStore('sources');
    const read = sources.get(documentId);
    read.onsuccess = () => sources.put({ ...read.result, document: { ...read.result.document, sourceText: 'damaged' } });
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error);
  });
  database.close();
};

report('ready');
