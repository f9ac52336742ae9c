// The chapter run of the built-in sample book: its opening pages come from the built-in responses,
// never from the translation service, on the first visit and after a reload; a later page of the
// same window still goes to the service.
import { readFileSync } from 'node:fs';
import { afterAll, afterEach, beforeAll, describe, expect, test, vi } from 'vitest';
import { SAMPLE_BOOK_CONTENT_HASH, SAMPLE_BOOK_PATH, builtInPageResponses, sampleBookTranslations } from '../../app/sampleBook';
import { setCanvasFactory, type LocalPdf } from '../../pdf';
import { useAnalysisServices } from '../../pdf/testing/analysisServices';
import { nodeCanvasFactory } from '../../pdf/testing/nodeCanvas';
import { openPdfBytes } from '../../pdf/testing/nodePdf';
import { deriveDocumentId, hashBlob, type ChapterTarget } from '../../store';
import { sha256Hex } from '../../store/testing/testFixtures';
import { startChapterNotes, type ChapterNotesSetup } from '../notes/chapterNotesRun';
import type { ChapterPageState } from './chapterTranslationRun';
import { expandPage } from '../pageRun/expandPage';
import { clearPageBlockCache } from '../pageRun/pageBlocks';

vi.mock('../../api/createAgentClient', () => ({ createAgentClient: vi.fn() }));

const sampleBytes = readFileSync(new URL(`../../public${SAMPLE_BOOK_PATH}`, import.meta.url));
const target: ChapterTarget = { key: 'sample-c1', title: '心理學導論', pageStart: 0, pageEnd: 5 };

let pdf: LocalPdf;
let contentHash: string;

beforeAll(async () => {
  contentHash = await hashBlob(new Blob([sampleBytes]));
  pdf = await openPdfBytes(new Uint8Array(sampleBytes));
  setCanvasFactory(nodeCanvasFactory);
});

afterAll(async () => {
  setCanvasFactory();
  await pdf?.close();
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('the sample book’s chapter run', () => {
  test('serves pages 0-2 from the built-in responses without any service request, also after a reload', async () => {
    expect(contentHash).toBe(SAMPLE_BOOK_CONTENT_HASH);
    const builtIn = builtInPageResponses(contentHash);
    expect(builtIn).toBe(sampleBookTranslations);
    clearPageBlockCache();
    const services = useAnalysisServices();
    const store = await services.store();
    const documentId = deriveDocumentId(contentHash);
    const runPage = vi.fn(expandPage);
    const pageQuota = vi.fn(async () => null);

    function visit(): { setup: ChapterNotesSetup; pages: () => ChapterPageState[] } {
      let pages: ChapterPageState[] = [];
      const setup = startChapterNotes(
        {
          document: pdf.document,
          documentId,
          target,
          currentPage: 0,
          authorization: 'authorized',
          initialResponses: builtIn,
          documentHash: contentHash,
          requestVersion: sha256Hex('sample settings'),
          store,
          runPage,
          pageQuota,
        },
        { onPages: (next) => (pages = next), onExhausted: () => undefined },
      );
      return { setup, pages: () => pages };
    }
    const readyPages = (pages: ChapterPageState[]) => pages.filter((page) => page.status === 'ready').map((page) => page.pageIndex);

    const first = visit();
    await vi.waitFor(() => expect(readyPages(first.pages())).toEqual([0, 1, 2]));
    for (const page of [0, 1, 2]) expect(first.pages()[page].response).toBe(sampleBookTranslations.get(page));
    await vi.waitFor(async () => {
      const chapter = await store.getTranslatedChapter(documentId, target.key);
      expect(new Set(chapter?.sections.map((section) => section.pageIndex))).toEqual(new Set([0, 1, 2]));
    });
    await first.setup.end();

    const reloaded = visit();
    await vi.waitFor(() => expect(readyPages(reloaded.pages())).toEqual([0, 1, 2]));
    expect(reloaded.pages().some((page) => page.errorCode === 'cache_missing')).toBe(false);
    expect(services.standIn.requests).toEqual([]);
    expect(runPage).not.toHaveBeenCalled();
    expect(pageQuota).not.toHaveBeenCalled();

    // A page without a built-in response is translated by the service as usual.
    reloaded.setup.requestPages([3]);
    await vi.waitFor(() => expect(readyPages(reloaded.pages())).toEqual([0, 1, 2, 3]), { timeout: 10_000 });
    expect(runPage.mock.calls.map(([options]) => options.pageIndex)).toEqual([3]);
    const runs = services.standIn.requests.filter((request) => request.endpoint === 'run');
    expect(runs.map((request) => (request.body as { scope: { pageStart: number } }).scope.pageStart)).toEqual([3]);
    await reloaded.setup.end();
  });
});
