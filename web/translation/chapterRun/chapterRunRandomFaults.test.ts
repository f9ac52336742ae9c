// A reader's long sessions with the chapter road, replayed from a seed: random scripted faults per
// page and call, restarts from the checkpoint at random moments, the allowance running out, the
// store refusing every write for a while, a switch to another account and back mid-run, and in
// some sessions the book's opening preparation working on the window's first pages beside the run.
// A failing seed is replayed alone with QUILLMERE_FAULT_SEED=<seed>; QUILLMERE_FAULT_SEEDS=<count>
// runs more seeds than the suite does.
import { describe, expect, it, vi } from 'vitest';
import { faults, type Fault, type RequestMatch } from '../../../tools/stand-in/translationStandIn';
import { createAgentClient } from '../../api';
import { createAgentApiClient } from '../../api/testing/agentFixtures';
import type { CanvasFactory } from '../../pdf';
import { nodeCanvasFactory } from '../../pdf/testing/nodeCanvas';
import { deriveDocumentId, learningResponseSchema, ReaderStore, resetReaderStore, type ChapterTarget } from '../../store';
import { refuseStoreWrites } from '../../store/testing/refusedWrites';
import { loadChapterCheckpoint } from '../checkpoints/chapterCheckpoints';
import { expandPage, type PageRunDocument } from '../pageRun/expandPage';
import { isAllowanceExhausted } from '../pageRun/pageErrors';
import type { ChapterPageRunner } from '../pageRun/pageRunner';
import { flow, openRoadWindow, roadAccount, roadIdentity, roadRequestVersion, settle, useChapterRoad, type RoadWindow } from '../testing/chapterRoad';
import { createOpeningPreparation } from '../opening/openingPreparation';
import { contentHash } from '../../store/testing/testFixtures';

vi.mock('../../api/createAgentClient', () => ({ createAgentClient: vi.fn() }));

const documentId = deriveDocumentId('a long reading session');
const target: ChapterTarget = { key: 'whole', title: 'Chapter 3', pageStart: 0, pageEnd: 5 };
const pages = [0, 1, 2, 3, 4, 5];
const seedCount = Number(process.env.QUILLMERE_FAULT_SEEDS) || 30;
const seeds = process.env.QUILLMERE_FAULT_SEED ? [Number(process.env.QUILLMERE_FAULT_SEED)] : Array.from({ length: seedCount }, (_, n) => n + 1);

/** A small seeded generator (mulberry32): the same seed gives the same session. */
function random(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4_294_967_296;
  };
  return { int: (low: number, high: number) => low + Math.floor(next() * (high - low + 1)), pick: <T>(items: readonly T[]) => items[Math.floor(next() * items.length)] };
}

const faultsByEndpoint: Record<'run' | 'health' | 'ocr', (() => Fault)[]> = {
  run: [
    () => faults.status(503),
    () => faults.status(500),
    () => faults.busy('1'),
    () => faults.busy(),
    () => faults.status(422),
    () => faults.silence(),
    () => faults.stream({ cutAfterSections: 1 }),
    () => faults.stream({ omitDone: true }),
    () => faults.stream({ errorEvent: { afterSections: 1 } }),
    () => faults.stream({ notJsonLine: { afterSections: 1 } }),
    () => faults.stream({ splitUtf8: true }),
  ],
  health: [() => faults.status(503), () => faults.raw('{"model":"m"}')],
  ocr: [() => faults.status(503), () => faults.raw('{"pageIndex":3,"lines":"none"}'), () => faults.silence()],
};

/** Page images without the canvas's JPEG encoder, whose own threads the fake clock cannot follow. */
const quickJpegs: CanvasFactory = {
  create(width, height) {
    return { ...nodeCanvasFactory.create(width, height), toJpegDataUrl: async () => 'data:image/jpeg;base64,/9j/4AAQSkZJRg==' };
  },
};

const road = useChapterRoad(documentId, quickJpegs);

/** The account switched to mid-run, and its own database. */
const otherAccount = 'other-reader';
const otherDatabase = 'reader-store:other-reader';

/** Page runs of the service client of an account (the analysis services' factory answers them). */
function serveAccount(account: string): void {
  vi.mocked(createAgentClient).mockImplementation(async () =>
    createAgentApiClient({ baseURL: 'https://agent.test', getAccessToken: async () => account, fetcher: road.services.standIn.fetch }),
  );
}

/** What one set-up did after it learnt of a used-up allowance. */
interface SetupWatch {
  exhaustedCalls: number;
  saw402: boolean;
  /** Attempts started after the 402 that could still have asked the service. */
  attemptsAfter402: number;
}

/** The page run of one set-up, watched: once it has seen a 402, no attempt may ask the service. */
function watchedPageRun(watch: SetupWatch): ChapterPageRunner<PageRunDocument> {
  return async (options, mode) => {
    if (watch.saw402 && options.mayRequest?.() !== false) watch.attemptsAfter402 += 1;
    try {
      return await expandPage(options, mode);
    } catch (error) {
      if (isAllowanceExhausted(error)) watch.saw402 = true;
      throw error;
    }
  };
}

describe('the chapter road under random faults and restarts', () => {
  it.each(seeds)('seed %i keeps every promise of the road', async (seed) => {
    const { pdf, services } = road;
    const { standIn } = services;
    const errors = vi.spyOn(console, 'error');
    const rng = random(seed);
    standIn.setPagesUsed(roadAccount, 300 - rng.int(2, 8));
    for (let n = rng.int(0, 6); n > 0; n -= 1) {
      const endpoint = rng.pick(['run', 'run', 'run', 'health', 'ocr'] as const);
      const match: RequestMatch = endpoint === 'health' ? { endpoint, call: rng.int(1, 6) } : { endpoint, page: rng.pick(pages) };
      standIn.script(match, rng.pick(faultsByEndpoint[endpoint])(), rng.int(1, 2));
    }
    // The store refuses every write for a while (a full disk), starting at a random moment.
    const refusal = refuseStoreWrites(false);
    const refusalStart = rng.int(0, 90) * 1_000;
    setTimeout(() => (refusal.refusing = true), refusalStart);
    setTimeout(() => (refusal.refusing = false), refusalStart + rng.int(3, 150) * 1_000);

    // The log position at which each account's answer for a page was first in hand (its first
    // write, whether the store took it or not).
    const answeredAt = new Map<string, number>();
    const putResult = ReaderStore.prototype.putResult;
    vi.spyOn(ReaderStore.prototype, 'putResult').mockImplementation(function (this: ReaderStore, record) {
      const page = record.response.sections[0]?.evidence[0]?.pageIndex;
      const key = `${this.name === otherDatabase ? otherAccount : roadAccount}:${page}`;
      if (page !== undefined && !answeredAt.has(key)) answeredAt.set(key, standIn.requests.length);
      return putResult.call(this, record);
    });

    const watches: SetupWatch[] = [];
    const withPreparation = rng.int(0, 1) === 1;
    const open = async (currentPage: number, onStop: () => void, options: { store?: ReaderStore; account?: string } = {}) => {
      const watch: SetupWatch = { exhaustedCalls: 0, saw402: false, attemptsAfter402: 0 };
      watches.push(watch);
      const preparation =
        withPreparation && !options.account
          ? createOpeningPreparation({
              document: pdf.document,
              documentId,
              documentHash: contentHash,
              requestVersion: roadRequestVersion,
              targets: [target],
              store: await services.store(),
            })
          : undefined;
      const opened = await openRoadWindow(
        services,
        pdf,
        documentId,
        target,
        currentPage,
        () => {
          watch.exhaustedCalls += 1;
          onStop();
        },
        { ...options, runPage: watchedPageRun(watch), openingPreparation: preparation },
      );
      // The preparation ends with the set-up that uses it, as the shell ends both with the book.
      const end = opened.setup.end;
      opened.setup.end = async () => {
        await end();
        preparation?.stop();
      };
      return opened;
    };

    const switchInSession = rng.int(0, 1);
    let window: RoadWindow | undefined;
    for (const [session, ms] of [rng.int(3, 60), rng.int(3, 60), 400].map((ms, n) => [n, ms * 1_000] as const)) {
      // Per set-up, the log position at which it learnt of the allowance stop; a set-up after a
      // restart learns of it again from its checkpoint or from a 402 of its own.
      let stoppedAt: number | undefined;
      const stop = () => (stoppedAt ??= standIn.requests.length);
      const afterStop: unknown[] = [];
      const checkSinceStop = () => {
        if (stoppedAt === undefined) return;
        afterStop.push(...standIn.requests.slice(stoppedAt).filter((request) => request.endpoint === 'run' && request.account === roadAccount));
        stoppedAt = undefined;
      };
      let opened = await open(rng.pick(pages), stop);
      window = opened;
      if (session > 0) opened.setup.retryFailedPages();
      opened.setup.requestPages(pages);
      if (session === switchInSession) {
        // Another account signs in mid-run: the store closes at once under the writes under way,
        // the other account reads the same book in its own database, then the first comes back.
        const before = rng.int(1, 20) * 1_000;
        await flow(before, 2_000, 0);
        resetReaderStore();
        await opened.setup.end();
        checkSinceStop();
        serveAccount(otherAccount);
        const otherStore = await ReaderStore.open(undefined, otherDatabase);
        const other = await open(rng.pick(pages), () => undefined, { store: otherStore, account: otherAccount });
        other.setup.requestPages(pages);
        await flow(rng.int(3, 30) * 1_000, 2_000, 0);
        await settle(() => other.pages().some((page) => page.status === 'running'));
        await other.setup.end();
        otherStore.close();
        serveAccount(roadAccount);
        opened = await open(rng.pick(pages), stop);
        window = opened;
        opened.setup.requestPages(pages);
      }
      await flow(ms, 2_000, 0);
      await settle(() => opened.pages().some((page) => page.status === 'running'));
      checkSinceStop();
      if (session < 2) await opened.setup.end();
      // Once the allowance stopped a set-up no request of it reaches the service, not even from an
      // attempt that was under way when the 402 came.
      expect(afterStop).toEqual([]);
    }
    const store = await services.store();

    // A set-up tells of a used-up allowance at most once, and once it saw a 402 no attempt of it may ask the service.
    for (const watch of watches) {
      expect(watch.exhaustedCalls).toBeLessThanOrEqual(1);
      expect(watch.attemptsAfter402).toBe(0);
    }
    // The store has long recovered: the stored checkpoint says what the view says.
    await flow(0);
    const view = window!.pages();
    const checkpoint = await loadChapterCheckpoint(store, roadIdentity(documentId, target));
    expect(
      checkpoint?.pages.map((page) => ({ pageIndex: page.pageIndex, status: page.status, errorCode: page.errorCode })),
    ).toEqual(view.map((page) => ({ pageIndex: page.pageIndex, status: page.status, errorCode: page.errorCode })));

    // Every page ends ready or unavailable with a reason, and every page whose answer came back
    // (paid for, whether the store took it at once or not) is ready, the allowance stop or not.
    const final = window!.pages();
    const answered = pages.filter((pageIndex) => answeredAt.has(`${roadAccount}:${pageIndex}`));
    expect(answered.filter((pageIndex) => final.find((page) => page.pageIndex === pageIndex)?.status !== 'ready'), 'answered pages not shown').toEqual([]);
    for (const page of final) {
      expect(page.status === 'ready' || (page.status === 'unavailable' && !!page.errorCode), `page ${page.pageIndex}: ${page.status}`).toBe(true);
    }
    // A ready page has a stored, valid result of this book whose evidence names blocks of the page.
    const ready = final.filter((page) => page.status === 'ready').map((page) => page.pageIndex);
    for (const pageIndex of ready) {
      const resultKey = checkpoint?.pages.find((page) => page.pageIndex === pageIndex)?.resultKey;
      const stored = resultKey ? await store.getResult(resultKey) : undefined;
      expect(stored?.documentId, `page ${pageIndex} is stored`).toBe(documentId);
      const response = learningResponseSchema.parse(stored!.response);
      const sent = new Set(
        standIn.requests
          .filter((request) => request.endpoint === 'run' && (request.body as { scope: { pageStart: number } }).scope.pageStart === pageIndex)
          .flatMap((request) => (request.body as { blocks: { blockId: string }[] }).blocks.map((block) => block.blockId)),
      );
      for (const evidence of response.sections.flatMap((section) => section.evidence)) {
        expect(evidence.pageIndex).toBe(pageIndex);
        if (response.verificationStatus !== 'source-only') expect(sent.has(evidence.blockId)).toBe(true);
      }
    }
    // No page is charged again for an answer already in hand, in either account.
    standIn.requests.forEach((request, at) => {
      for (const page of request.chargedPages) {
        const answered = answeredAt.get(`${request.account}:${page}`) ?? Number.POSITIVE_INFINITY;
        expect(at < answered, `page ${page} of ${request.account} charged again`).toBe(true);
      }
    });
    await window!.setup.end();

    // After a restart, ready pages are ready without a request.
    const before = standIn.requests.length;
    const restarted = await openRoadWindow(services, pdf, documentId, target, 0);
    await flow(0);
    expect(ready.filter((pageIndex) => restarted.page(pageIndex)?.status !== 'ready')).toEqual([]);
    expect(answered.filter((pageIndex) => restarted.page(pageIndex)?.status !== 'ready'), 'answered pages not shown after a restart').toEqual([]);
    expect(standIn.requests.slice(before).filter((request) => request.endpoint === 'run' && ready.includes((request.body as { scope: { pageStart: number } }).scope.pageStart))).toEqual([]);
    await restarted.setup.end();
    // The window's chapter record holds every ready page that has sections.
    const record = await store.getTranslatedChapter(documentId, target.key);
    const recorded = new Set(record?.sections.map((section) => section.pageIndex));
    const withSections = final.filter((page) => page.status === 'ready' && (page.response?.sections.length ?? 0) > 0).map((page) => page.pageIndex);
    expect(withSections.filter((pageIndex) => !recorded.has(pageIndex)), 'ready pages missing from the chapter record').toEqual([]);
    expect(errors).not.toHaveBeenCalled();
  });
});
