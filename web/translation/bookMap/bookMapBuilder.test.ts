import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { type LocalPdf, buildDocumentSections, pageReadAhead, type TextDocument, type TextPage } from '../../pdf';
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

function run(
  store: BookMapStore | undefined,
  options: { currentPage?: number; signal?: AbortSignal; document?: TextDocument; onParagraphs?(page: number): void } = {},
) {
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
    onParagraphs: (page) => {
      paragraphPages.push(page);
      options.onParagraphs?.(page);
    },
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

/**
 * The fixture book as a document that notes, in order, each page it opens and each text it
 * extracts. A failing page fails to open, or fails its first extraction; held, the pages past the
 * third open only once released. Each page is one object, as pdf.js keeps one per page, so the shared text cache
 * sees it as one page.
 */
function recordingDocument(events: string[], failing?: { page: number; how: 'open' | 'first text' }, held?: Promise<void>) {
  const pages = new Map<number, Promise<TextPage>>();
  let textFailed = false;
  const document: TextDocument = {
    getPage(pageNumber) {
      const pageIndex = pageNumber - 1;
      events.push(`open ${pageIndex}`);
      if (failing?.page === pageIndex && failing.how === 'open') return Promise.reject(new Error('broken page'));
      let opening = pages.get(pageIndex);
      if (!opening) {
        opening = (async () => {
          if (held && pageIndex >= 3) await held;
          const page = await pdf.document.getPage(pageNumber);
          return {
            getViewport: (options: { scale: number }) => page.getViewport(options),
            getTextContent: () => {
              events.push(`text ${pageIndex}`);
              if (failing?.page === pageIndex && failing.how === 'first text' && !textFailed) {
                textFailed = true;
                return Promise.reject(new Error('no text for now'));
              }
              return page.getTextContent();
            },
          };
        })();
        pages.set(pageIndex, opening);
      }
      return opening;
    },
  };
  return document;
}

function pagesOf(events: readonly string[], what: 'open' | 'text' | 'fold'): number[] {
  return events.filter((event) => event.startsWith(`${what} `)).map((event) => Number(event.slice(what.length + 1)));
}

/** How many times each page's text was extracted. */
function extractions(events: readonly string[]): Record<number, number> {
  const counted: Record<number, number> = {};
  for (const page of pagesOf(events, 'text')) counted[page] = (counted[page] ?? 0) + 1;
  return counted;
}

const once = (pages: readonly number[], more: Record<number, number> = {}): Record<number, number> => ({
  ...Object.fromEntries(pages.map((page) => [page, 1])),
  ...more,
});
const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
const fromTwenty = [...range(20, 24), ...range(10, 19).reverse()];

describe('buildBookMap reads the next pending pages ahead', () => {
  it.each([
    {
      name: 'over the pages left to fold, from the current one, and none past the last of them',
      currentPage: 20,
      builtBefore: 10,
      folded: fromTwenty,
      opened: fromTwenty,
      extracted: once(fromTwenty),
    },
    {
      name: 'until it is cancelled: pages ahead that open after the cancel are not extracted',
      currentPage: 0,
      cancelAtFold: 2,
      folded: [0, 1, 2],
      opened: range(0, 2 + pageReadAhead),
      extracted: once([0, 1, 2]),
    },
    {
      name: 'a page ahead that cannot be opened fails at its turn only, and folds as empty',
      currentPage: 0,
      failing: { page: 3, how: 'open' as const },
      folded: range(0, 24).filter((page) => page !== 3),
      opened: range(0, 24),
      extracted: once(range(0, 24).filter((page) => page !== 3)),
    },
    {
      name: 'a page ahead whose extraction failed is extracted again at its turn',
      currentPage: 0,
      failing: { page: 3, how: 'first text' as const },
      folded: range(0, 24),
      opened: range(0, 24),
      extracted: once(range(0, 24), { 3: 2 }),
    },
  ])('$name', async ({ currentPage, builtBefore, cancelAtFold, failing, folded, opened, extracted }) => {
    const events: string[] = [];
    let release = () => {};
    const held = cancelAtFold === undefined ? undefined : new Promise<void>((resolve) => (release = resolve));
    let stored = createBookMap(documentId, pageCount);
    for (let page = 0; page < (builtBefore ?? 0); page += 1) stored = foldPageIntoBookMap(stored, undefined, page, []);
    const controller = new AbortController();
    const { done } = run(new MemoryStore(builtBefore ? { ...stored, updatedAt: '2024-01-01T00:00:00Z' } : undefined), {
      currentPage,
      signal: controller.signal,
      document: recordingDocument(events, failing, held),
      onParagraphs: (page) => {
        events.push(`fold ${page}`);
        if (page === cancelAtFold) {
          controller.abort();
          events.push('cancelled');
          release();
        }
      },
    });
    const map = (await done)!;
    expect(pagesOf(events, 'fold')).toEqual(folded);
    expect([...new Set(pagesOf(events, 'open'))].sort((a, b) => a - b)).toEqual([...opened].sort((a, b) => a - b));
    expect(extractions(events)).toEqual(extracted);
    // A folded page was folded after the text of the page that follows it was asked for.
    const order = bookMapPageOrder(pageCount, currentPage).filter((page) => page >= (builtBefore ?? 0));
    for (const [position, page] of order.slice(0, -1).entries()) {
      const next = order[position + 1];
      if (!events.includes(`fold ${page}`) || !events.includes(`text ${next}`)) continue;
      expect(events.indexOf(`text ${next}`), `text of ${next} before page ${page} is folded`).toBeLessThan(events.indexOf(`fold ${page}`));
    }
    if (cancelAtFold !== undefined) {
      await new Promise((resolve) => setImmediate(resolve));
      expect(events.at(-1)).toBe('cancelled');
    } else {
      expect(map.builtPages).toHaveLength(pageCount);
    }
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
