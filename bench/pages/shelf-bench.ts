// Fills the reader store with books carrying cover images, then times `loadShelf` from the call
// until the shelf lists are handed over, and the bare listing of the book records beside it.
import { createShelfLoader } from '../../web/app/home/loadShelf';
import { ReaderStore } from '../../web/store';

declare global {
  interface Window {
    benchShelf(books: number, coverBytes: number, runs: number): Promise<{ times: number[]; listed: number[]; recent: number; visible: number }>;
  }
}

window.benchShelf = async (books, coverBytes, runs) => {
  const store = await ReaderStore.open(indexedDB, 'reader-store:bench');
  const cover = `data:image/jpeg;base64,${'A'.repeat(coverBytes)}`;
  for (let n = 0; n < books; n += 1) {
    const id = n.toString(16).padStart(12, '0');
    await store.putDocument({
      documentId: `00000000-0000-4000-8000-${id}`,
      contentHash: n.toString(16).padStart(64, '0'),
      title: `Book ${n}`,
      pageCount: 300,
      lastPageIndex: n % 300,
      coverDataUrl: cover,
      updatedAt: new Date(Date.UTC(2026, 0, 1) + n * 60_000).toISOString(),
    });
  }
  const times: number[] = [];
  let last = { recent: 0, visible: 0 };
  for (let run = 0; run < runs; run += 1) {
    let handed = 0;
    const loader = createShelfLoader({
      getStore: async () => store,
      publish: (update) => {
        handed = performance.now();
        last = { recent: update.recentBooks?.length ?? 0, visible: update.visibleBooks?.length ?? 0 };
      },
    });
    const started = performance.now();
    await loader.loadShelf();
    times.push(handed - started);
  }
  const listed: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    const started = performance.now();
    await store.listDocuments();
    listed.push(performance.now() - started);
  }
  store.close();
  return { times, listed, ...last };
};
