// A reader's long sessions with the chapter road, replayed from a seed: random scripted faults per
// page and call, restarts from the checkpoint at random moments, and the allowance running out.
// A failing seed is replayed alone with QUILLMERE_FAULT_SEED=<seed>.
import { describe, expect, it, vi } from 'vitest';
import { faults, type Fault, type RequestMatch } from '../../../tools/stand-in/translationStandIn';
import type { CanvasFactory } from '../../pdf';
import { nodeCanvasFactory } from '../../pdf/testing/nodeCanvas';
import { deriveDocumentId, learningResponseSchema, type ChapterTarget } from '../../store';
import { loadChapterCheckpoint } from '../checkpoints/chapterCheckpoints';
import { flow, openRoadWindow, roadAccount, roadIdentity, settle, useChapterRoad, type RoadWindow } from '../testing/chapterRoad';

vi.mock('../../api/createAgentClient', () => ({ createAgentClient: vi.fn() }));

const documentId = deriveDocumentId('a long reading session');
const target: ChapterTarget = { key: 'whole', title: 'Chapter 3', pageStart: 0, pageEnd: 5 };
const pages = [0, 1, 2, 3, 4, 5];
const seeds = process.env.QUILLMERE_FAULT_SEED ? [Number(process.env.QUILLMERE_FAULT_SEED)] : Array.from({ length: 30 }, (_, n) => n + 1);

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

describe('the chapter road under random faults and restarts', () => {
  it.each(seeds)('seed %i keeps every promise of the road', async (seed) => {
    const { pdf, services } = road;
    const { standIn } = services;
    const store = await services.store();
    const errors = vi.spyOn(console, 'error');
    const rng = random(seed);
    standIn.setPagesUsed(roadAccount, 300 - rng.int(2, 8));
    for (let n = rng.int(0, 6); n > 0; n -= 1) {
      const endpoint = rng.pick(['run', 'run', 'run', 'health', 'ocr'] as const);
      const match: RequestMatch = endpoint === 'health' ? { endpoint, call: rng.int(1, 6) } : { endpoint, page: rng.pick(pages) };
      standIn.script(match, rng.pick(faultsByEndpoint[endpoint])(), rng.int(1, 2));
    }

    // The earliest log position at which each page's result was stored.
    const storedAt = new Map<number, number>();
    const putResult = store.putResult.bind(store);
    vi.spyOn(store, 'putResult').mockImplementation(async (record) => {
      const page = record.response.sections[0]?.evidence[0]?.pageIndex;
      if (page !== undefined && !storedAt.has(page)) storedAt.set(page, standIn.requests.length);
      return putResult(record);
    });

    let window: RoadWindow | undefined;
    for (const [session, ms] of [rng.int(3, 60), rng.int(3, 60), 400].map((ms, n) => [n, ms * 1_000] as const)) {
      let stoppedAt: number | undefined;
      const opened = await openRoadWindow(services, pdf, documentId, target, rng.pick(pages), () => (stoppedAt ??= standIn.requests.length));
      window = opened;
      if (session > 0) opened.setup.retryFailedPages();
      opened.setup.requestPages(pages);
      await flow(ms, 2_000, 0);
      await settle(() => opened.pages().some((page) => page.status === 'running'));
      const sessionEnd = standIn.requests.length;
      if (session < 2) await opened.setup.end();
      // Once the allowance stopped the run nothing is charged, and only attempts already under
      // way (at most one per worker) still reach the service.
      if (stoppedAt !== undefined) {
        const after = standIn.requests.slice(stoppedAt, sessionEnd).filter((request) => request.endpoint === 'run');
        expect(after.flatMap((request) => request.chargedPages)).toEqual([]);
        expect(after.length).toBeLessThanOrEqual(3);
      }
    }

    // Every page ends ready or unavailable with a reason.
    const final = window!.pages();
    for (const page of final) {
      expect(page.status === 'ready' || (page.status === 'unavailable' && !!page.errorCode), `page ${page.pageIndex}: ${page.status}`).toBe(true);
    }
    // A ready page has a stored, valid result of this book whose evidence names blocks of the page.
    const checkpoint = await loadChapterCheckpoint(store, roadIdentity(documentId, target));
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
    // No page is charged after its result was stored.
    standIn.requests.forEach((request, at) => {
      for (const page of request.chargedPages) expect(at < (storedAt.get(page) ?? Number.POSITIVE_INFINITY), `page ${page} charged again`).toBe(true);
    });
    await window!.setup.end();

    // After a restart, ready pages are ready without a request.
    const before = standIn.requests.length;
    const restarted = await openRoadWindow(services, pdf, documentId, target, 0);
    await flow(0);
    expect(ready.filter((pageIndex) => restarted.page(pageIndex)?.status !== 'ready')).toEqual([]);
    expect(standIn.requests.slice(before).filter((request) => request.endpoint === 'run' && ready.includes((request.body as { scope: { pageStart: number } }).scope.pageStart))).toEqual([]);
    await restarted.setup.end();
    expect(errors).not.toHaveBeenCalled();
  });
});
