import { IDBFactory } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { blockId, learningRequest, createAgentApiClient } from '../../api/testing/agentFixtures';
import { createTranslationStandIn, faults, type TranslationStandIn } from '../../../tools/stand-in/translationStandIn';
import { fixtureDocumentId } from '../../api/testing/agentFixtures';
import { chapterCheckpointSchema, learningResponseSchema, ReaderStore, type ChapterTarget, type CheckpointIdentity, type CheckpointPage, type LearningResponse } from '../../store';
import { contentHash, learningResponse, sha256Hex } from '../../store/testing/testFixtures';
import { buildChapterCheckpoint, loadChapterCheckpoint } from '../checkpoints/chapterCheckpoints';
import { startChapterNotes, type ChapterNotesInputs, type ExhaustedState } from './chapterNotesRun';
import type { ChapterPageState } from '../chapterRun/chapterTranslationRun';
import { createOpeningPreparation, openingTargets } from '../opening/openingPreparation';
import { chapterWindow } from '../chapterRun/chapterWindows';
import type { PageRunDocument } from '../pageRun/expandPage';
import type { ChapterPageRunner } from '../pageRun/pageRunner';
import { throwIfRequestsStopped } from '../pageRun/pageRunErrors';
import { expectConsoleMessage } from '../../testing/expectedConsole';

// A page that fails is reported on the console as it turns unavailable.
expectConsoleMessage('warn', '[chapter] page unavailable');

const documentId = fixtureDocumentId;
const requestVersion = sha256Hex('settings');
const target: ChapterTarget = { key: 's1', title: 'Contracts', pageStart: 0, pageEnd: 5 };
const identity: CheckpointIdentity = { documentId, documentHash: contentHash, targetKey: 's1', requestVersion, pageStart: 0, pageEnd: 5 };
const account = 'reader-token';
const document = { numPages: 6 } as PageRunDocument;

let store: ReaderStore;
let standIn: TranslationStandIn;

/** A page run like the real one: asks the stand-in, stores the result and names its key. */
function storingPageRun(): ChapterPageRunner<PageRunDocument> {
  const client = createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => account, fetcher: standIn.fetch });
  return async (options) => {
    const result = await client.runLearningStream(learningRequest(2, options.pageIndex), (section, index) => options.onSection?.(section, index), {
      signal: options.signal,
    });
    const key = sha256Hex(`result of page ${options.pageIndex}`);
    const now = new Date().toISOString();
    await store.putResult({ key, documentId, response: result.response, provider: result.provider, model: result.model, promptVersion: result.promptVersion, createdAt: now, lastUsedAt: now });
    options.onResultKey?.(key);
    return result.response;
  };
}

function quota() {
  const client = createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => account, fetcher: standIn.fetch });
  return () => client.pageQuota();
}

function setUp(overrides: Partial<ChapterNotesInputs<PageRunDocument>> = {}) {
  let pages: ChapterPageState[] = [];
  const exhausted: (ExhaustedState | undefined)[] = [];
  const savingFails: boolean[] = [];
  const setup = startChapterNotes(
    {
      document,
      documentId,
      target,
      currentPage: 0,
      authorization: 'authorized',
      documentHash: contentHash,
      requestVersion,
      store,
      runPage: storingPageRun(),
      pageQuota: quota(),
      ...overrides,
    },
    { onPages: (next) => (pages = next), onExhausted: (state) => exhausted.push(state), onSavingFails: (failing) => savingFails.push(failing) },
  );
  const status = () => Object.fromEntries(pages.map((page) => [page.pageIndex, page.status]));
  return { setup, status, pages: () => pages, exhausted, savingFails };
}

/** Learning requests the stand-in answered, per page (requests the client left are not counted). */
function translatedPerPage(): Map<number, number> {
  const counts = new Map<number, number>();
  for (const request of standIn.requests) {
    if (request.endpoint !== 'run' || request.clientGone) continue;
    const page = (request.body as { scope: { pageStart: number } }).scope.pageStart;
    counts.set(page, (counts.get(page) ?? 0) + 1);
  }
  return counts;
}

/**
 * Moves the fake clock forward in small steps, letting the store's real tasks (fake-indexeddb
 * schedules its work with setImmediate, which stays real here) run between the steps.
 */
async function flow(ms: number, step = 50): Promise<void> {
  for (let passed = 0; ; passed += step) {
    for (let turn = 0; turn < 10; turn += 1) await new Promise((resolve) => setImmediate(resolve));
    if (passed >= ms) return;
    await vi.advanceTimersByTimeAsync(Math.min(step, ms - passed));
  }
}

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
  store = await ReaderStore.open(new IDBFactory());
  standIn = createTranslationStandIn({ monthlyPageAllowance: 100 });
});

afterEach(() => {
  store.close();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** The opening preparation of a book of two ten-page chapters, from pages 0 and 10. */
function prepareTwoChapters() {
  const sections = [0, 10].map((pageStart, n) => ({
    sectionId: `c${n}`,
    documentId,
    title: `Chapter ${n}`,
    depth: 0,
    pageStart,
    pageEnd: pageStart + 9,
    source: 'pdf-outline' as const,
  }));
  return createOpeningPreparation({
    document: { numPages: 20 } as PageRunDocument,
    documentId,
    documentHash: contentHash,
    requestVersion,
    targets: openingTargets(sections),
    store,
    runPage: storingPageRun(),
  });
}

describe('chapter notes set-up', () => {
  it('resumes a reloaded chapter: stored pages at once, the interrupted page paused, no page translated twice', async () => {
    standIn.script({ endpoint: 'run', page: 2 }, faults.silence(), 1);
    const first = setUp();
    await flow(1_000);
    expect(first.status()).toMatchObject({ 0: 'ready', 1: 'ready', 2: 'running' });
    await first.setup.end();
    await flow(1_000);
    // Stopping writes the paused checkpoint.
    expect((await loadChapterCheckpoint(store, identity))?.pages.find((page) => page.pageIndex === 2)?.status).toBe('paused');

    const second = setUp({ currentPage: 1 });
    await flow(1_000);
    expect(second.status()).toEqual({ 0: 'ready', 1: 'ready', 2: 'ready', 3: 'ready', 4: 'idle', 5: 'idle' });
    expect(translatedPerPage()).toEqual(new Map([[0, 1], [1, 1], [2, 1], [3, 1]]));

    const chapter = await store.getTranslatedChapter(documentId, 's1');
    expect(new Set(chapter?.sections.map((section) => section.pageIndex))).toEqual(new Set([0, 1, 2, 3]));
    expect(chapter).toMatchObject({ provider: 'stand-in', modelId: 'stand-in-translator' });
  });

  it('shows stored ready pages before any request, and turns a ready page without a sound result into cache_missing', async () => {
    await storingPageRun()({ document, documentId, pageIndex: 0, label: 'x', onResultKey: () => undefined }, 'translate');
    standIn.reset();
    const stored = (await store.getResult(sha256Hex('result of page 0')))!;
    const spoilt = { ...stored, key: sha256Hex('spoilt'), response: { ...stored.response, sections: [{ heading: 'h', body: 'b', evidence: [] }] } };
    const getResult = store.getResult.bind(store);
    vi.spyOn(store, 'getResult').mockImplementation(async (key) => (key === spoilt.key ? spoilt : getResult(key)));
    await store.putChapterCheckpoint(
      buildChapterCheckpoint(identity, [
        { pageIndex: 0, status: 'ready', attempts: 1, resultKey: sha256Hex('result of page 0') },
        { pageIndex: 1, status: 'ready', attempts: 1, resultKey: sha256Hex('pruned') },
        { pageIndex: 2, status: 'ready', attempts: 1, resultKey: spoilt.key },
      ]),
    );
    const { status, pages } = setUp({ authorization: 'not-authorized' });
    await flow(0);
    expect(status()).toEqual({ 0: 'ready', 1: 'unavailable', 2: 'unavailable', 3: 'idle', 4: 'idle', 5: 'idle' });
    expect(pages()[1].errorCode).toBe('cache_missing');
    expect(pages()[2].errorCode).toBe('cache_missing');
    expect(standIn.requests).toHaveLength(0);
  });

  it('ignores a stored checkpoint that fails its schema and writes a fresh one', async () => {
    const broken = { ...buildChapterCheckpoint(identity, []), pages: [{ pageIndex: 0, status: 'ready', attempts: -1, resultKey: 'x' }] };
    vi.spyOn(store, 'getChapterCheckpoint').mockResolvedValue(broken as never);
    const put = vi.spyOn(store, 'putChapterCheckpoint');
    const { status } = setUp();
    await flow(1_000);
    expect(status()).toMatchObject({ 0: 'ready', 1: 'ready', 2: 'ready' });
    expect(translatedPerPage()).toEqual(new Map([[0, 1], [1, 1], [2, 1]]));
    const written = put.mock.calls.at(-1)![0];
    expect(chapterCheckpointSchema.parse(written).pages.filter((page) => page.status === 'ready').map((page) => page.pageIndex)).toEqual([0, 1, 2]);
  });

  it.each([
    ['a new month', 0, { 3: 'ready' }, undefined],
    ['the same month', 100, { 3: 'unavailable' }, 0],
  ])('after an allowance stop, %s', async (_, used, expected, remaining) => {
    standIn.setPagesUsed(account, used);
    await store.putChapterCheckpoint(
      buildChapterCheckpoint(identity, [{ pageIndex: 3, status: 'unavailable', attempts: 1, errorCode: 'page_allowance_exhausted' }]),
    );
    const { setup, status, exhausted } = setUp({ currentPage: 3 });
    await flow(1_000);
    setup.requestPages([3]);
    await flow(1_000);
    expect(status()).toMatchObject(expected);
    expect(exhausted[0]?.usage?.remaining).toBe(remaining);
    // Told once, though both the re-check and the run that starts stopped learn of it.
    expect(exhausted).toHaveLength(remaining === undefined ? 0 : 1);
  });

  describe('a page whose answer needs no request is shown, whatever the allowance', () => {
    const answerKey = sha256Hex('result of page 2');
    /** The real page run's order: the answer in hand or stored first, then a request only while the run still asks. */
    function cachingPageRun(): ChapterPageRunner<PageRunDocument> {
      const request = storingPageRun();
      return async (options, mode) => {
        const stored = await store.getResult(sha256Hex(`result of page ${options.pageIndex}`));
        if (stored) {
          options.onResultKey?.(stored.key);
          return learningResponseSchema.parse(stored.response);
        }
        throwIfRequestsStopped(options.mayRequest);
        return request(options, mode);
      };
    }
    const stopped = { pageIndex: 0, status: 'unavailable' as const, attempts: 1, errorCode: 'page_allowance_exhausted' };

    it.each<[string, { pages: CheckpointPage[]; currentPage: number; asks?: boolean; prepared?: boolean }]>([
      [
        'its answer was stored just before a reload, in a month whose allowance is used up',
        { pages: [stopped, { pageIndex: 2, status: 'running', attempts: 1 }], currentPage: 2 },
      ],
      [
        'the reader asks for a stored page after the stop',
        { pages: [stopped, { pageIndex: 2, status: 'paused', attempts: 1 }], currentPage: 5, asks: true },
      ],
      [
        'the stop ended the page before its answer was stored, and the book is reopened at no allowance',
        { pages: [stopped, { ...stopped, pageIndex: 2 }], currentPage: 2 },
      ],
      [
        'the stop ended a page whose answer the store has under the key the page named',
        { pages: [stopped, { ...stopped, pageIndex: 2, resultKey: answerKey }], currentPage: 5 },
      ],
      [
        'the page failed for a full store and its answer was written when the last window closed',
        { pages: [{ pageIndex: 2, status: 'unavailable', attempts: 1, errorCode: 'StorageFullError', resultKey: answerKey }], currentPage: 5 },
      ],
      [
        'the opening preparation finished the page after the set-up looked for it, and the reader asks for it after the stop',
        { pages: [stopped], currentPage: 5, asks: true, prepared: true },
      ],
    ])('%s', async (_, row) => {
      standIn.setPagesUsed(account, 100);
      const response = learningResponseSchema.parse(learningResponse());
      if (!row.prepared) {
        const now = new Date().toISOString();
        await store.putResult({ key: answerKey, documentId, response, provider: 'stand-in', model: 'm', promptVersion: 'p', createdAt: now, lastUsedAt: now });
      }
      await store.putChapterCheckpoint(buildChapterCheckpoint(identity, row.pages));
      let preparedYet = false;
      const openingPreparation = row.prepared
        ? { readReadyPage: async (page: number) => (page === 2 && preparedYet ? { response } : undefined), preparePage: () => undefined }
        : undefined;
      const { setup, status } = setUp({ currentPage: row.currentPage, runPage: cachingPageRun(), openingPreparation });
      await flow(1_000);
      preparedYet = true;
      if (row.asks) setup.requestPages([2]);
      await flow(1_000);
      expect(status()[2]).toBe('ready');
      expect(standIn.requests.filter((request) => request.endpoint === 'run' && (request.body as { scope: { pageStart: number } }).scope.pageStart === 2)).toEqual([]);
      await setup.end();
      expect((await loadChapterCheckpoint(store, identity))?.pages.find((page) => page.pageIndex === 2)?.status).toBe('ready');
    });
  });

  it('writes the chapter record of the last ready page after a refused write, though no checkpoint follows', async () => {
    // The record write of the page is refused only after the page's ready checkpoint went out.
    const putChapter = store.putTranslatedChapter.bind(store);
    const putCheckpoint = store.putChapterCheckpoint.bind(store);
    const readyWritten = Promise.withResolvers<void>();
    vi.spyOn(store, 'putChapterCheckpoint').mockImplementation(async (record) => {
      const written = await putCheckpoint(record);
      if (record.pages.some((page) => page.status === 'ready')) readyWritten.resolve();
      return written;
    });
    vi.spyOn(store, 'putTranslatedChapter')
      .mockImplementationOnce(async () => {
        await readyWritten.promise;
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      })
      .mockImplementation(putChapter);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { setup, status } = setUp({ target: { ...target, pageEnd: 0 } });
    await flow(10_000);
    expect(status()).toEqual({ 0: 'ready' });
    expect((await store.getTranslatedChapter(documentId, 's1'))?.sections.map((section) => section.pageIndex)).toEqual([0, 0]);
    await setup.end();
  });

  it('tells the reader when a checkpoint write keeps failing, and when one lands again', async () => {
    const putCheckpoint = store.putChapterCheckpoint.bind(store);
    let refusing = true;
    vi.spyOn(store, 'putChapterCheckpoint').mockImplementation(async (record) => {
      if (refusing) throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      return putCheckpoint(record);
    });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { setup, savingFails } = setUp({ target: { ...target, pageEnd: 0 } });
    await flow(10_000);
    expect(savingFails).toEqual([true]);
    refusing = false;
    await flow(10_000);
    expect(savingFails).toEqual([true, false]);
    await setup.end();
  });

  it('merges into the chapter record, on opening, the ready pages it lacks', async () => {
    await storingPageRun()({ document, documentId, pageIndex: 1, label: 'x' }, 'translate');
    await store.putChapterCheckpoint(
      buildChapterCheckpoint({ ...identity, pageEnd: 1 }, [{ pageIndex: 1, status: 'ready', attempts: 1, resultKey: sha256Hex('result of page 1') }]),
    );
    const { setup } = setUp({ currentPage: 1, target: { ...target, pageEnd: 1 }, runPage: async () => Promise.reject(new Error('no request expected')) });
    await flow(1_000);
    await setup.end();
    expect(new Set((await store.getTranslatedChapter(documentId, 's1'))?.sections.map((section) => section.pageIndex))).toContain(1);
  });

  it('keeps the pages asked for before its run starts and hands them to the run', async () => {
    const { setup, status } = setUp({ currentPage: 0 });
    setup.requestPages([4, 5]);
    await flow(1_000);
    expect(status()).toMatchObject({ 4: 'ready', 5: 'ready' });
    expect(translatedPerPage().get(4)).toBe(1);
  });

  it('serves built-in pages without asking the service and never re-checks the allowance for them', async () => {
    const builtIn: LearningResponse = learningResponseSchema.parse(learningResponse());
    const { status } = setUp({ initialResponses: new Map([[0, builtIn], [1, builtIn], [2, builtIn]]) });
    await flow(1_000);
    expect(status()).toMatchObject({ 0: 'ready', 1: 'ready', 2: 'ready' });
    expect(standIn.requests).toHaveLength(0);
  });

  it('writes the paused checkpoint when it ends, and nothing afterwards, even when a page finishes', async () => {
    const hold = standIn.hold({ endpoint: 'run', page: 0, afterSections: 1 });
    const { setup } = setUp({ target: { ...target, pageEnd: 0 } });
    await hold.reached;
    await flow(0);
    const checkpointPut = vi.spyOn(store, 'putChapterCheckpoint');
    const chapterPut = vi.spyOn(store, 'putTranslatedChapter');
    const ending = setup.end();
    hold.release();
    await ending;
    await flow(5_000);
    expect(checkpointPut.mock.calls.map(([record]) => record.pages.map((page) => page.status))).toEqual([['paused']]);
    expect(chapterPut).not.toHaveBeenCalled();
  });

  it('merges the glossary additions of pages into the stored glossary as they become ready', async () => {
    const pageRun = storingPageRun();
    const runPage: ChapterPageRunner<PageRunDocument> = async (options, mode) => ({
      ...(await pageRun(options, mode)),
      glossaryAdditions: [{ term: `Renal term ${options.pageIndex}`, rendering: `腎臟術語${options.pageIndex}` }],
    });
    const { status } = setUp({ runPage });
    await flow(1_000);
    expect(status()).toMatchObject({ 0: 'ready', 1: 'ready', 2: 'ready' });
    const stored = await store.getGlossary(documentId);
    expect(stored?.terms.map((term) => term.sourceTerm).sort()).toEqual(['Renal term 0', 'Renal term 1', 'Renal term 2']);
  });

  it('waits for the opening preparation while it is pending', async () => {
    const { status } = setUp({ preparationPending: true });
    await flow(1_000);
    expect(Object.values(status()).every((value) => value === 'idle')).toBe(true);
    expect(standIn.requests).toHaveLength(0);
  });

  it('takes prepared opening pages and joins runs of the preparation instead of translating a page again', async () => {
    const preparation = prepareTwoChapters();
    await flow(0);
    const { setup, status } = setUp({ target: { key: 'c0', title: 'Chapter 0', pageStart: 0, pageEnd: 9 }, openingPreparation: preparation });
    await flow(1_000);
    setup.requestPages([3, 10]);
    await flow(1_000);
    expect(status()).toMatchObject({ 0: 'ready', 1: 'ready', 2: 'ready', 3: 'ready' });
    expect(translatedPerPage()).toEqual(new Map([[0, 1], [1, 1], [2, 1], [3, 1], [10, 1]]));
    preparation.stop();
  });

  it('joins the opening page the preparation is translating at that moment: one request for it', async () => {
    const hold = standIn.hold({ endpoint: 'run', page: 0, afterSections: 1 });
    const preparation = prepareTwoChapters();
    await hold.reached;
    const { status, pages } = setUp({ target: { key: 'c0', title: 'Chapter 0', pageStart: 0, pageEnd: 9 }, openingPreparation: preparation });
    await flow(1_000);
    expect(status()[0]).toBe('running');
    expect(pages()[0].response?.sections).toHaveLength(1);
    hold.release();
    await flow(1_000);
    expect(status()).toMatchObject({ 0: 'ready', 1: 'ready', 2: 'ready' });
    expect(translatedPerPage()).toEqual(new Map([[0, 1], [1, 1], [2, 1], [10, 1]]));
    preparation.stop();
  });

  it('translates a page two chapters share once, and each chapter shows its own side of the heading', async () => {
    // The result is keyed, as the real run keys it, by the run's label and the pages it reads.
    const client = createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => account, fetcher: standIn.fetch });
    const keyedPageRun: ChapterPageRunner<PageRunDocument> = async (options) => {
      const first = Math.max(options.pageStart ?? 0, options.pageIndex - 1);
      const last = Math.min(options.pageEnd ?? 5, options.pageIndex + 1);
      const key = sha256Hex(JSON.stringify([options.label, options.pageIndex, first, last]));
      const stored = await store.getResult(key);
      if (stored) return learningResponseSchema.parse(stored.response);
      const result = await client.runLearning(learningRequest(3, options.pageIndex), { signal: options.signal });
      const now = new Date().toISOString();
      await store.putResult({ key, documentId, response: result.response, provider: result.provider, model: result.model, promptVersion: result.promptVersion, createdAt: now, lastUsedAt: now });
      options.onResultKey?.(key);
      return result.response;
    };
    // "Introduction" begins at the page's second paragraph: page 2 ends the abstract and opens it.
    const sections = [
      { sectionId: 'abstract', documentId, title: 'Abstract', depth: 0, pageStart: 0, pageEnd: 2, source: 'detected-heading' as const },
      { sectionId: 'intro', documentId, title: 'Introduction', depth: 0, pageStart: 2, pageEnd: 5, source: 'detected-heading' as const, readingOrder: 1 },
    ];
    const pageParagraphs = async (page: number) => [0, 1, 2].map((n) => ({ blockId: blockId(n), readingOrder: n, page }));
    const ownBlocks = (pages: ChapterPageState[], page: number) =>
      pages.find((state) => state.pageIndex === page)?.response?.sections.flatMap((section) => section.evidence.map((evidence) => evidence.blockId));

    const before = setUp({ target: chapterWindow(sections[0], 0, sections), runPage: keyedPageRun, pageParagraphs });
    before.setup.requestPages([0, 1, 2]);
    await flow(1_000);
    expect(before.status()).toEqual({ 0: 'ready', 1: 'ready', 2: 'ready' });
    await before.setup.end();
    const after = setUp({ target: chapterWindow(sections[1], 2, sections), currentPage: 2, runPage: keyedPageRun, pageParagraphs });
    await flow(1_000);
    expect(after.status()).toMatchObject({ 2: 'ready', 3: 'ready', 4: 'ready' });

    expect(translatedPerPage()).toEqual(new Map([[0, 1], [1, 1], [2, 1], [3, 1], [4, 1]]));
    expect(ownBlocks(before.pages(), 2)).toEqual([blockId(0)]);
    expect(ownBlocks(after.pages(), 2)).toEqual([blockId(1), blockId(2)]);
    expect(ownBlocks(after.pages(), 3)).toEqual([blockId(0), blockId(1), blockId(2)]);
    await after.setup.end();
  });
});
