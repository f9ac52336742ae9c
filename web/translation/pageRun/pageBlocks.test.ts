import { IDBFactory } from 'fake-indexeddb';
import { afterAll, afterEach, beforeAll, beforeEach, expect, test, vi } from 'vitest';
import type { LocalPdf } from '../../pdf';
import { openPdfBytes } from '../../pdf/testing/nodePdf';
import { deriveDocumentId, resetReaderStore } from '../../store';
import { clearPageBlockCache, loadScopeBlocks, pageBlockCacheLimit } from './pageBlocks';
import { analysisPdfPages, PROSE_PAGE, SCANNED } from '../testing/pageRunFixtures';

let pdf: LocalPdf;
const reads: number[] = [];
let document: { numPages: number; getPage: (pageNumber: number) => ReturnType<LocalPdf['document']['getPage']> };

beforeAll(async () => {
  pdf = await openPdfBytes(await analysisPdfPages());
  document = {
    numPages: pdf.document.numPages,
    getPage: (pageNumber) => {
      reads.push(pageNumber - 1);
      return pdf.document.getPage(pageNumber);
    },
  };
});
afterAll(() => pdf.close());
beforeEach(() => {
  // A neighbour without text looks for a stored recognition in the current account's store.
  vi.stubGlobal('indexedDB', new IDBFactory());
  resetReaderStore();
  clearPageBlockCache();
  reads.length = 0;
});
afterEach(() => {
  resetReaderStore();
  vi.unstubAllGlobals();
});

const book = (n: number) => deriveDocumentId(`book ${n}`);

test('keeps the 48 most recently used pages; a hit makes a page the most recent', async () => {
  for (let n = 0; n < pageBlockCacheLimit; n += 1) await loadScopeBlocks(document, book(n), 0, 0, 0);
  await loadScopeBlocks(document, book(0), 0, 0, 0);
  await loadScopeBlocks(document, book(pageBlockCacheLimit), 0, 0, 0);
  expect(reads).toHaveLength(pageBlockCacheLimit + 1);
  await loadScopeBlocks(document, book(0), 0, 0, 0);
  expect(reads).toHaveLength(pageBlockCacheLimit + 1);
  await loadScopeBlocks(document, book(1), 0, 0, 0);
  expect(reads).toHaveLength(pageBlockCacheLimit + 2);
});

test('gives the pages in order and does not keep a page that gave no blocks', async () => {
  const pages = await loadScopeBlocks(document, book(0), PROSE_PAGE, PROSE_PAGE + 1, PROSE_PAGE + 1);
  expect(pages.map((blocks) => blocks[0]?.pageIndex)).toEqual([PROSE_PAGE, PROSE_PAGE + 1]);
  const scannedAsNeighbour = await loadScopeBlocks(document, book(0), SCANNED, SCANNED, SCANNED + 1);
  expect(scannedAsNeighbour).toEqual([[]]);
  reads.length = 0;
  await loadScopeBlocks(document, book(0), PROSE_PAGE, SCANNED, PROSE_PAGE);
  expect(reads).toEqual([SCANNED - 1, SCANNED]);
});

test('stops when cancelled', async () => {
  const controller = new AbortController();
  controller.abort();
  await expect(loadScopeBlocks(document, book(0), 0, 1, 0, 'auto', controller.signal)).rejects.toMatchObject({
    name: 'AbortError',
  });
  expect(reads).toEqual([]);
});
