import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AgentApiError } from '../../api';
import { faults } from '../../../tools/stand-in/translationStandIn';
import { learningResponse } from '../../store/testing/testFixtures';
import { learningResponseSchema, type ChapterTarget, type CheckpointPage, type LearningResponse } from '../../store';
import {
  createChapterTranslationRun,
  type ChapterPageState,
  type ChapterTranslationRunOptions,
  type RunPage,
} from './chapterTranslationRun';
import { standInPages } from '../testing/standInPageRun';
import { throwIfRequestsStopped } from '../pageRun/pageRunErrors';
import { expectConsoleMessage } from '../../testing/expectedConsole';

// A page that fails is reported on the console as it turns unavailable.
expectConsoleMessage('warn', '[chapter] page unavailable');

const response: LearningResponse = learningResponseSchema.parse(learningResponse());

function target(pageStart: number, pageEnd: number): ChapterTarget {
  return { key: 's1', title: 'Renal physiology', pageStart, pageEnd };
}

/** Starts a run and keeps what it reports: the view's pages, checkpoints and allowance stops. */
function startRun(options: Partial<ChapterTranslationRunOptions> & { runPage: RunPage }) {
  const controller = new AbortController();
  const view = new Map<number, ChapterPageState>();
  const checkpoints: CheckpointPage[][] = [];
  const exhausted: unknown[] = [];
  const run = createChapterTranslationRun({
    target: target(0, 0),
    currentPage: 0,
    authorization: 'authorized',
    signal: controller.signal,
    onInit: (pages) => pages.forEach((page) => view.set(page.pageIndex, page)),
    onPage: (page, patch) => view.set(page, { ...view.get(page)!, ...patch }),
    onExhausted: (usage) => exhausted.push(usage),
    onCheckpoint: (pages) => checkpoints.push(pages),
    ...options,
  })!;
  const lastCheckpoint = () => new Map(checkpoints.at(-1)!.map((page) => [page.pageIndex, page]));
  return { run, controller, view, checkpoints, exhausted, lastCheckpoint };
}

const statusOf = (view: Map<number, ChapterPageState>) =>
  Object.fromEntries([...view].map(([page, state]) => [page, state.status]));

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('createChapterTranslationRun', () => {
  it.each([
    ['no target', { target: undefined }],
    ['not authorised', { authorization: 'not-authorized' as const }],
  ])('gives nothing with %s', (_, options) => {
    const runPage = vi.fn();
    const run = createChapterTranslationRun({
      target: target(0, 3),
      currentPage: 0,
      authorization: 'authorized',
      signal: new AbortController().signal,
      runPage,
      onInit: vi.fn(),
      onPage: vi.fn(),
      ...options,
    });
    expect(run).toBeUndefined();
    expect(runPage).not.toHaveBeenCalled();
  });

  it.each([
    ['second-to-last page', 8, [8, 9, 7]],
    ['last page', 9, [9, 8, 7]],
    ['first page', 0, [0, 1, 2]],
  ])('queues the first three pages of the order when opened at the %s', async (_, currentPage, expected) => {
    const order: number[] = [];
    startRun({
      target: target(0, 9),
      currentPage,
      workers: 1,
      runPage: async (page) => {
        order.push(page);
        return response;
      },
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual(expected);
  });

  it('tries a page that always answers 503 at 0, 2 and 6 s, then on the 4, 12, 36 and 60 s backoffs', async () => {
    const pages = standInPages();
    pages.standIn.script({ endpoint: 'run', page: 0 }, faults.status(503));
    const { view, lastCheckpoint } = startRun({ runPage: pages.runPage });
    await vi.advanceTimersByTimeAsync(10 * 60_000);
    expect(pages.attempts.get(0)).toEqual([
      0, 2_000, 6_000, 10_000, 12_000, 16_000, 28_000, 30_000, 34_000, 70_000, 72_000, 76_000, 136_000, 138_000, 142_000,
    ]);
    expect(view.get(0)).toMatchObject({ status: 'unavailable', errorCode: 'http-503' });
    expect(lastCheckpoint().get(0)).toMatchObject({ status: 'unavailable', errorCode: 'http-503', attempts: 15 });
    expect(lastCheckpoint().get(0)?.retryAt).toBeUndefined();
  });

  it('keeps the page unavailable in the view and queued with its retry time in the checkpoint while it waits on a backoff', async () => {
    const pages = standInPages();
    pages.standIn.script({ endpoint: 'run', page: 0 }, faults.status(503));
    const { view, lastCheckpoint } = startRun({ runPage: pages.runPage });
    await vi.advanceTimersByTimeAsync(7_000);
    expect(view.get(0)?.status).toBe('unavailable');
    expect(lastCheckpoint().get(0)).toMatchObject({ status: 'queued', retryAt: new Date(Date.now() + 3_000).toISOString() });
  });

  it.each([
    ['120', 60_000],
    ['0', 1_000],
    ['300', 60_000],
  ])('re-queues a page answered 429 with Retry-After %s after %i ms', async (retryAfter, wait) => {
    const pages = standInPages();
    pages.standIn.script({ endpoint: 'run', page: 0 }, faults.busy(retryAfter), 1);
    const { view } = startRun({ runPage: pages.runPage });
    await vi.advanceTimersByTimeAsync(0);
    expect(view.get(0)?.status).toBe('queued');
    await vi.advanceTimersByTimeAsync(wait);
    expect(pages.attempts.get(0)).toEqual([0, wait]);
    expect(view.get(0)?.status).toBe('ready');
  });

  it('fails a run silent for 90 s as stalled, not cancelled, and charges nothing for it', async () => {
    const pages = standInPages();
    pages.standIn.script({ endpoint: 'run', page: 0 }, faults.silence());
    const { view } = startRun({ runPage: pages.runPage });
    await vi.advanceTimersByTimeAsync(89_999);
    expect(view.get(0)?.status).toBe('running');
    await vi.advanceTimersByTimeAsync(1);
    expect(pages.attempts.get(0)).toEqual([0]);
    await vi.advanceTimersByTimeAsync(2_000 + 90_000 + 4_000 + 90_000);
    expect(pages.attempts.get(0)).toEqual([0, 92_000, 186_000]);
    expect(view.get(0)).toMatchObject({ status: 'unavailable', errorCode: 'stalled' });
    expect(pages.standIn.usage('reader-token').used).toBe(0);
  });

  it('restarts the stall timer on every streamed section', async () => {
    let progress!: () => void;
    let calls = 0;
    const { view } = startRun({
      runPage: (_, attempt) => {
        calls += 1;
        progress = attempt.onProgress;
        return new Promise<LearningResponse>(() => undefined);
      },
    });
    await vi.advanceTimersByTimeAsync(80_000);
    progress();
    await vi.advanceTimersByTimeAsync(80_000);
    expect(view.get(0)?.status).toBe('running');
    expect(calls).toBe(1);
    await vi.advanceTimersByTimeAsync(12_000);
    expect(calls).toBe(2);
  });

  it('fails a response without sections as incomplete', async () => {
    const { view } = startRun({ runPage: async () => ({ ...response, sections: [] }) });
    await vi.advanceTimersByTimeAsync(6_000);
    expect(view.get(0)).toMatchObject({ status: 'unavailable', errorCode: 'incomplete' });
  });

  it('ends a 64-page window at the allowance once: onExhausted once, nothing left queued, no page charged twice', async () => {
    const pages = standInPages({ monthlyPageAllowance: 10 });
    const { run, view, exhausted, lastCheckpoint } = startRun({ target: target(0, 63), runPage: pages.runPage });
    run.requestPages(Array.from({ length: 64 }, (_, page) => page));
    await vi.advanceTimersByTimeAsync(60_000);
    expect(exhausted).toHaveLength(1);
    expect(exhausted[0]).toMatchObject({ allowance: 10, remaining: 0 });
    const statuses = Object.values(statusOf(view));
    expect(statuses.filter((status) => status === 'ready')).toHaveLength(10);
    expect(statuses.filter((status) => status === 'unavailable')).toHaveLength(54);
    expect([...lastCheckpoint().values()].every((page) => page.status === 'ready' || page.errorCode === 'page_allowance_exhausted')).toBe(true);
    expect(pages.standIn.usage('reader-token').used).toBe(10);
    expect([...pages.translated().values()].every((count) => count === 1)).toBe(true);

    const runRequests = () => pages.standIn.requests.filter((request) => request.endpoint === 'run').length;
    const sent = runRequests();
    run.requestPages([63], { retryFailed: true });
    run.prioritizePage(40);
    run.retryFailedPages();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(exhausted).toHaveLength(1);
    expect(runRequests()).toBe(sent);
  });

  it('after a 402 looks at every waiting page once more without a request: an answered page is ready, only one that needs the service ends', async () => {
    const asked: [number, boolean][] = [];
    const { view, exhausted } = startRun({
      target: target(0, 3),
      currentPage: 1,
      workers: 1,
      runPage: async (page, attempt) => {
        asked.push([page, attempt.mayRequest()]);
        if (page === 1) throw new AgentApiError('full', 402, undefined, 'page_allowance_exhausted');
        // Page 2's answer is stored: it needs no request.
        if (page === 2) return response;
        throwIfRequestsStopped(attempt.mayRequest);
        return response;
      },
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(exhausted).toHaveLength(1);
    expect(statusOf(view)).toEqual({ 0: 'idle', 1: 'unavailable', 2: 'ready', 3: 'unavailable' });
    expect(view.get(3)).toMatchObject({ errorCode: 'page_allowance_exhausted' });
    expect(asked).toEqual([
      [1, true],
      [2, false],
      [3, false],
    ]);
  });

  it('ends a page as unavailable by the allowance when a running page would wait again after the allowance ran out', async () => {
    let releaseBusy!: () => void;
    const busy = new Promise<void>((resolve) => (releaseBusy = resolve));
    const { view, exhausted } = startRun({
      target: target(0, 1),
      runPage: async (page) => {
        if (page === 1) throw new AgentApiError('full', 402, undefined, 'page_allowance_exhausted');
        await busy;
        throw new AgentApiError('busy', 429, 5);
      },
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(exhausted).toHaveLength(1);
    releaseBusy();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(view.get(0)).toMatchObject({ status: 'unavailable', errorCode: 'page_allowance_exhausted' });
  });

  it('never re-queues a failed page while retryFailed is false; retryFailedPages does, without the exhausted ones', async () => {
    const calls: number[] = [];
    const { run, view } = startRun({
      target: target(0, 4),
      currentPage: 0,
      checkpointPages: new Map([[4, { pageIndex: 4, status: 'unavailable', attempts: 1, errorCode: 'page_allowance_exhausted' }]]),
      runPage: async (page) => {
        calls.push(page);
        if (page === 1) throw new AgentApiError('bad', 422);
        if (page === 2) throw new AgentApiError('請求格式或閱讀範圍無效。', 400);
        return response;
      },
    });
    await vi.advanceTimersByTimeAsync(0);
    expect(view.get(1)).toMatchObject({ status: 'unavailable', errorCode: 'http-422' });
    expect(view.get(2)).toMatchObject({ status: 'unavailable', errorCode: 'http-400', error: '請求格式或閱讀範圍無效。' });
    run.requestPages([1, 2, 3, 4], { retryFailed: false });
    await vi.advanceTimersByTimeAsync(60_000);
    expect(calls.sort()).toEqual([0, 1, 2, 3]);
    run.retryFailedPages();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls.sort()).toEqual([0, 1, 1, 2, 2, 3]);
  });

  it('pauses queued and running pages at stop and reports nothing afterwards', async () => {
    const { run, controller, lastCheckpoint, checkpoints } = startRun({
      target: target(0, 5),
      workers: 1,
      runPage: () => new Promise<LearningResponse>(() => undefined),
    });
    await vi.advanceTimersByTimeAsync(0);
    run.stop();
    controller.abort();
    const stored = lastCheckpoint();
    expect([0, 1, 2].map((page) => stored.get(page)?.status)).toEqual(['paused', 'paused', 'paused']);
    expect(stored.get(3)?.status).toBe('idle');
    const written = checkpoints.length;
    run.requestPages([4]);
    await vi.advanceTimersByTimeAsync(200_000);
    expect(checkpoints).toHaveLength(written);
  });

  it('cuts every backoff short when another page of the window succeeds', async () => {
    const calls: [number, number][] = [];
    const start = Date.now();
    startRun({
      target: target(0, 5),
      workers: 1,
      runPage: async (page) => {
        calls.push([page, Date.now() - start]);
        if (page === 0) throw new Error('network');
        return response;
      },
    });
    await vi.advanceTimersByTimeAsync(12_000);
    expect(calls).toEqual([
      [0, 0],
      [0, 2_000],
      [0, 6_000],
      [1, 6_000],
      [2, 6_000],
      [0, 6_000],
      [0, 8_000],
      [0, 12_000],
    ]);
  });

  it('starts from a checkpoint: ready pages shown, a missing result becomes cache_missing, retry times are kept', async () => {
    const calls: [number, number][] = [];
    const start = Date.now();
    const checkpointPages = new Map<number, CheckpointPage>([
      [0, { pageIndex: 0, status: 'ready', attempts: 1 }],
      [1, { pageIndex: 1, status: 'ready', attempts: 1 }],
      [2, { pageIndex: 2, status: 'queued', attempts: 2, retryAt: new Date(start + 5_000).toISOString() }],
      [3, { pageIndex: 3, status: 'paused', attempts: 1 }],
    ]);
    const { view } = startRun({
      target: target(0, 5),
      checkpointPages,
      initialResponses: new Map([[0, response]]),
      runPage: async (page) => {
        calls.push([page, Date.now() - start]);
        return response;
      },
    });
    expect(view.get(0)).toMatchObject({ status: 'ready', response });
    expect(view.get(1)).toMatchObject({ status: 'unavailable', errorCode: 'cache_missing' });
    expect(view.get(2)?.status).toBe('queued');
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(calls).toEqual([[2, 5_000]]);
  });

  it('moves a queued page to the front with prioritizePage', async () => {
    const order: number[] = [];
    const { run } = startRun({
      target: target(0, 9),
      workers: 1,
      runPage: async (page) => {
        order.push(page);
        return response;
      },
    });
    run.requestPages([5, 6, 7]);
    run.prioritizePage(7);
    run.prioritizePage(9);
    await vi.advanceTimersByTimeAsync(0);
    expect(order).toEqual([0, 9, 7, 1, 2, 5, 6]);
  });

  it('charges every page once across 503 retries, a stall and a Retry-After pause', async () => {
    const pages = standInPages();
    pages.standIn.script({ endpoint: 'run', page: 1 }, faults.status(503), 2);
    pages.standIn.script({ endpoint: 'run', page: 2 }, faults.silence(), 1);
    pages.standIn.script({ endpoint: 'run', page: 3 }, faults.busy('5'), 1);
    const { run, view } = startRun({ target: target(0, 5), runPage: pages.runPage });
    run.requestPages([3, 4, 5]);
    await vi.advanceTimersByTimeAsync(200_000);
    expect(Object.values(statusOf(view))).toEqual(Array(6).fill('ready'));
    expect(pages.translated()).toEqual(new Map([0, 1, 2, 3, 4, 5].map((page) => [page, 1])));
    expect(pages.standIn.usage('reader-token').used).toBe(6);
    expect(pages.attempts.get(1)).toEqual([0, 2_000, 6_000]);
    // The service's own log: each page's scripted failures plus exactly one answered request.
    const logged = new Map<number, number>();
    for (const request of pages.standIn.requests) {
      if (request.endpoint !== 'run') continue;
      const page = (request.body as { scope: { pageStart: number } }).scope.pageStart;
      logged.set(page, (logged.get(page) ?? 0) + 1);
    }
    expect(logged).toEqual(new Map([[0, 1], [1, 2 + 1], [2, 1 + 1], [3, 1 + 1], [4, 1], [5, 1]]));
    expect(pages.standIn.requests.filter((request) => request.clientGone).map((request) => request.body)).toEqual([
      expect.objectContaining({ scope: expect.objectContaining({ pageStart: 2 }) }),
    ]);
  });
});
