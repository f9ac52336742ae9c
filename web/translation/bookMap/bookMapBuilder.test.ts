import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type LocalPdf, buildDocumentSections, type TextDocument } from '../../pdf';
import { openPdfBytes } from '../../pdf/testing/nodePdf';
import { buildPdf, textBlock } from '../../pdf/testing/pdfFixtures';
import { deriveDocumentId, type BookMap } from '../../store';
import { createBookMap, foldPageIntoBookMap } from './bookMap';
import { bookMapPageOrder, buildBookMap, sectionForPage, type BookMapStore } from './bookMapBuilder';

const documentId = deriveDocumentId('book map builder');
const pageCount = 25;
let pdf: LocalPdf;

beforeAll(async () => {
  const pages = Array.from({ length: pageCount }, (_, i) => ({
    texts: [
      ...(i % 10 === 0 ? [{ text: `Chapter ${i / 10 + 1}`, x: 72, y: 120, size: 12 }] : []),
      ...textBlock([`Page ${i + 1} opens a paragraph that is compared with the last one.`], { x: 72, y: 200 }),
    ],
  }));
  pdf = await openPdfBytes(await buildPdf({ pages }));
});

afterAll(() => pdf.close());

class MemoryStore implements BookMapStore {
  saved: Array<BookMap & { updatedAt: string }> = [];
  constructor(private stored?: unknown) {}
  async getBookMap() {
    return this.stored;
  }
  async putBookMap(record: BookMap & { updatedAt: string }) {
    this.saved.push(record);
    return record;
  }
}

function run(store: BookMapStore | undefined, options: { currentPage?: number; signal?: AbortSignal; document?: TextDocument } = {}) {
  const sleeps: number[] = [];
  const published: BookMap[] = [];
  const paragraphPages: number[] = [];
  const done = buildBookMap({
    document: options.document ?? pdf.document,
    documentId,
    pageCount,
    sections: [],
    currentPage: options.currentPage ?? 0,
    store,
    signal: options.signal ?? new AbortController().signal,
    onMap: (map) => published.push(map),
    onParagraphs: (page) => paragraphPages.push(page),
    sleep: async (ms) => {
      sleeps.push(ms);
    },
    now: () => new Date('2025-01-01T00:00:00Z'),
  });
  return { done, sleeps, published, paragraphPages };
}

describe('buildBookMap', () => {
  it('folds every page from the current one, saving every 10 pages and yielding every 2', async () => {
    const store = new MemoryStore();
    const { done, sleeps, published, paragraphPages } = run(store, { currentPage: 20 });
    const map = (await done)!;
    expect(map.builtPages).toHaveLength(pageCount);
    expect(paragraphPages.slice(0, 6)).toEqual([20, 21, 22, 23, 24, 19]);
    expect(store.saved.map((saved) => saved.builtPages.length)).toEqual([10, 20, 25]);
    expect(store.saved[0].updatedAt).toBe('2025-01-01T00:00:00.000Z');
    expect(sleeps.filter((ms) => ms === 200)).toHaveLength(2);
    expect(sleeps.filter((ms) => ms === 0)).toHaveLength(1 + 10);
    expect(published.map((m) => m.builtPages.length)).toEqual([0, 10, 20, 25]);
    const paired = (n: number) => `Page ${n} opens a paragraph that is compared with the last one.`;
    expect(map.headings.map((h) => h.text)).toEqual(['Chapter 3', paired(21), 'Chapter 2', paired(11), 'Chapter 1', paired(1)]);
  });

  it('resumes a stored map and saves it once when nothing is left to fold', async () => {
    let stored = createBookMap(documentId, pageCount);
    for (let page = 0; page < pageCount; page += 1) stored = foldPageIntoBookMap(stored, undefined, page, []);
    const store = new MemoryStore({ ...stored, updatedAt: '2024-01-01T00:00:00Z' });
    const { done, paragraphPages } = run(store);
    expect((await done)?.builtPages).toHaveLength(pageCount);
    expect(paragraphPages).toEqual([]);
    expect(store.saved).toHaveLength(1);
  });

  it('starts afresh when the stored map belongs to another page count or fails to load', async () => {
    const other = new MemoryStore({ ...createBookMap(documentId, 3), updatedAt: '2024-01-01T00:00:00Z' });
    expect((await run(other).done)?.pageCount).toBe(pageCount);
    const failing: BookMapStore = {
      getBookMap: () => Promise.reject(new Error('unavailable')),
      putBookMap: () => Promise.reject(new Error('unavailable')),
    };
    expect((await run(failing).done)?.builtPages).toHaveLength(pageCount);
  });

  it('counts an unreadable page as built with no content', async () => {
    const document: TextDocument = {
      getPage: (n) => (n === 3 ? Promise.reject(new Error('broken page')) : pdf.document.getPage(n)),
    };
    const { done, paragraphPages } = run(undefined, { document });
    const map = (await done)!;
    expect(map.builtPages).toContain(2);
    expect(paragraphPages).not.toContain(2);
  });

  it('stops when cancelled and writes nothing more', async () => {
    const controller = new AbortController();
    const store = new MemoryStore();
    const { done, published } = run(store, { signal: controller.signal });
    controller.abort();
    const map = await done;
    expect(map?.builtPages.length ?? 0).toBeLessThan(pageCount);
    expect(store.saved).toEqual([]);
    expect(published.length).toBeLessThanOrEqual(1);
  });
});

describe('builder helpers', () => {
  it.each([
    [5, 2, [2, 3, 4, 1, 0]],
    [3, 9, [2, 1, 0]],
    [3, -4, [0, 1, 2]],
  ])('page order of %i pages from %i', (count, current, order) => {
    expect(bookMapPageOrder(count, current)).toEqual(order);
  });

  it('folds a page into the first root that holds it, else the first section that does', () => {
    const sections = buildDocumentSections(
      [
        { title: 'Preamble', depth: 1, pageIndex: 0 },
        { title: 'One', depth: 0, pageIndex: 3 },
        { title: 'One.A', depth: 1, pageIndex: 4 },
      ],
      documentId,
      10,
    );
    expect(sectionForPage(sections, 5)?.title).toBe('One');
    expect(sectionForPage(sections, 1)?.title).toBe('Preamble');
    expect(sectionForPage([], 1)).toBeUndefined();
  });
});
