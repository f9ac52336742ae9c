import { describe, expect, it, vi } from 'vitest';
import { shelfEntryOf, type DocumentRecord, type Flashcard, type FlashcardDeck, type ShelfEntry, type TranslatedChapter } from '../../store';
import { SAMPLE_BOOK_CONTENT_HASH } from '../sampleBook/sampleBook';
import { createShelfLoader, type ShelfState, type ShelfStore } from './loadShelf';

const hashOf = (n: number) => n.toString(16).padStart(64, '0');
const idOf = (n: number) => `00000000-0000-4000-8000-${n.toString(16).padStart(12, '0')}`;

function record(n: number, extra: Partial<DocumentRecord> = {}): DocumentRecord {
  return {
    documentId: idOf(n),
    contentHash: hashOf(n),
    title: `Book ${n}`,
    pageCount: 100,
    lastPageIndex: 0,
    updatedAt: new Date(Date.UTC(2026, 0, 1) - n * 60_000).toISOString(),
    ...extra,
  };
}

const now = new Date('2026-06-01T00:00:00Z');
const card = (nextReviewAt?: string) => ({ ...(nextReviewAt ? { nextReviewAt } : {}) }) as Flashcard;

function store(records: DocumentRecord[], overrides: Partial<ShelfStore> = {}): ShelfStore {
  return {
    listShelfEntries: async () => records.map((record) => shelfEntryOf(record)),
    getDocument: async (hash) => records.find((record) => record.contentHash === hash),
    listTranslatedChapters: async () => [],
    getSourcePdf: async () => undefined,
    getFlashcards: async () => undefined,
    ...overrides,
  };
}

function loader(getStore: () => Promise<ShelfStore | undefined>) {
  const published: Partial<ShelfState>[] = [];
  const shelf = createShelfLoader({ getStore, publish: (update) => published.push(update), now: () => now });
  return { shelf, published };
}

describe('loadShelf', () => {
  it('shows the 11 newest visible books with details, lists every visible book and the hidden ones apart', async () => {
    const records = [record(0, { shelfHidden: true, shelfTitle: 'Hidden' }), ...Array.from({ length: 12 }, (_, n) => record(n + 1))];
    const cover = 'data:image/jpeg;base64,AA==';
    records[1] = { ...records[1], shelfTitle: 'Renamed', coverDataUrl: cover };
    records[12] = { ...records[12], coverDataUrl: cover };
    const wholeRecords = store(records);
    const getDocument = vi.fn((hash: string) => (hash === hashOf(3) ? Promise.reject(new Error('unreadable')) : wholeRecords.getDocument(hash)));
    const details = store(records, {
      getDocument,
      listTranslatedChapters: async (documentId) => (documentId === idOf(1) ? [{} as TranslatedChapter, {} as TranslatedChapter] : []),
      getSourcePdf: async (hash) => {
        if (hash === hashOf(2)) throw new Error('unreadable');
        return hash === hashOf(1) ? { contentHash: hash, fileName: 'a.pdf', data: new Blob() } : undefined;
      },
      getFlashcards: async (documentId) =>
        documentId === idOf(1)
          ? ({ cards: [card(), card('2026-05-31T00:00:00Z'), card('2026-07-01T00:00:00Z')] } as FlashcardDeck)
          : Promise.reject(new Error('broken deck')),
    });
    const { shelf, published } = loader(async () => details);
    await shelf.loadShelf();
    const [state] = published;
    expect(state.shelfLoading).toBe(false);
    expect(state.recentBooks!.map((book) => book.title)).toEqual(['Renamed', ...Array.from({ length: 10 }, (_, n) => `Book ${n + 2}`)]);
    expect(state.visibleBooks).toHaveLength(12);
    expect(state.hiddenBooks!.map((book) => book.title)).toEqual(['Hidden']);
    expect(state.recentBooks![0]).toMatchObject({ translatedChapters: 2, dueFlashcards: 2, sourceSaved: true, coverDataUrl: 'data:image/jpeg;base64,AA==' });
    expect(state.recentBooks![1]).toMatchObject({ translatedChapters: 0, dueFlashcards: 0, sourceSaved: false });
    expect(state.visibleBooks![11]).toMatchObject({ title: 'Book 12', translatedChapters: 0, dueFlashcards: 0 });
    expect(state.visibleBooks![11].sourceSaved).toBeUndefined();
    // Only the shown books' records are read whole, for their covers; an unreadable one keeps its details.
    expect(getDocument.mock.calls.map(([hash]) => hash)).toEqual(Array.from({ length: 11 }, (_, n) => hashOf(n + 1)));
    expect(state.recentBooks![2]).toMatchObject({ title: 'Book 3', sourceSaved: false });
    expect(state.recentBooks![2].coverDataUrl).toBeUndefined();
    expect(state.visibleBooks![11].coverDataUrl).toBeUndefined();
  });

  it('counts the sample as saved without a stored source', async () => {
    const { shelf, published } = loader(async () => store([record(1, { contentHash: SAMPLE_BOOK_CONTENT_HASH })]));
    await shelf.loadShelf();
    expect(published[0].recentBooks![0].sourceSaved).toBe(true);
  });

  it('lets only the newest of overlapping loads touch the lists', async () => {
    let releaseFirst!: (entries: ShelfEntry[]) => void;
    const first = store([], { listShelfEntries: () => new Promise((resolve) => (releaseFirst = resolve)) });
    const second = store([record(2)]);
    const stores = [first, second];
    const { shelf, published } = loader(async () => stores.shift());
    const older = shelf.loadShelf();
    const newer = shelf.loadShelf();
    await newer;
    releaseFirst([record(1)]);
    await older;
    expect(published).toHaveLength(1);
    expect(published[0].recentBooks!.map((book) => book.title)).toEqual(['Book 2']);
  });

  it('drops a load overtaken by an account change', async () => {
    let release!: (entries: ShelfEntry[]) => void;
    const { shelf, published } = loader(async () => store([], { listShelfEntries: () => new Promise((resolve) => (release = resolve)) }));
    const load = shelf.loadShelf();
    await vi.waitFor(() => expect(release).toBeDefined());
    shelf.invalidate();
    release([record(1)]);
    await load;
    expect(published).toEqual([]);
  });

  it.each<[string, () => Promise<ShelfStore | undefined>, Partial<ShelfState>]>([
    ['a failed listing empties the lists', async () => store([], { listShelfEntries: () => Promise.reject(new Error('gone')) }), { recentBooks: [], visibleBooks: [], hiddenBooks: [], shelfLoading: false }],
    ['a failed store opening empties the lists', () => Promise.reject(new Error('no database')), { recentBooks: [], visibleBooks: [], hiddenBooks: [], shelfLoading: false }],
    ['no store leaves the lists and ends loading', async () => undefined, { shelfLoading: false }],
  ])('%s', async (_, getStore, expected) => {
    const { shelf, published } = loader(getStore);
    await shelf.loadShelf();
    expect(published).toEqual([expected]);
  });
});
