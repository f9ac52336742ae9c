// The chapter road under the stand-in's scripted faults, with the real page run: what the
// stand-in charged for each page, how the page ends, and how it stands after a restart from the
// checkpoint.
import { describe, expect, it, vi } from 'vitest';
import { faults, type TranslationStandIn } from '../../../tools/stand-in/translationStandIn';
import { deriveDocumentId, type ChapterTarget, type CheckpointPage } from '../../store';
import { buildChapterCheckpoint, loadChapterCheckpoint } from '../checkpoints/chapterCheckpoints';
import { refuseStoreWrites } from '../../store/testing/refusedWrites';
import { createOpeningPreparation, type OpeningProgress } from '../opening/openingPreparation';
import { expandPage, type PageRunDocument } from '../pageRun/expandPage';
import type { ChapterPageRunner } from '../pageRun/pageRunner';
import { contentHash } from '../../store/testing/testFixtures';
import type { ChapterPageState } from './chapterTranslationRun';
import { flow, openRoadWindow, roadAccount as account, roadIdentity, roadRequestVersion, settle, useChapterRoad } from '../testing/chapterRoad';
import { FIGURE, FIGURE_ONLY, LAST_PROSE, PROSE_PAGE, recognisedScanAnswer, REFERENCES, SCANNED } from '../testing/pageRunFixtures';

vi.mock('../../api/createAgentClient', () => ({ createAgentClient: vi.fn() }));

const documentId = deriveDocumentId('chapter road book');

const road = useChapterRoad(documentId);

const stateOf = (page: ChapterPageState | undefined) => ({ status: page?.status, errorCode: page?.errorCode });

const runRequestsFor = (standIn: TranslationStandIn, page: number) =>
  standIn.requests.filter((request) => request.endpoint === 'run' && (request.body as { scope?: { pageStart?: number } }).scope?.pageStart === page).length;

interface FaultRow {
  target: ChapterTarget;
  page: number;
  prepare: (standIn: TranslationStandIn) => void;
  checkpoint?: CheckpointPage[];
  ms: number;
  ends: { status: string; errorCode?: string; charges: number; requests: number };
  /** How the page stands after a restart from the checkpoint, and the charges by then. */
  restarted?: { status: string; errorCode?: string; charges: number };
}

const onePage = (page: number): ChapterTarget => ({ key: `p${page}`, title: 'Chapter 3', pageStart: page, pageEnd: page });
const exhaustedBody = { error: 'page_allowance_exhausted', message: '本月的翻譯額度已用完。' };

describe('the chapter road under scripted faults', () => {
  it.each<[string, FaultRow]>([
    [
      'a failed health check is a transient failure: the page is charged once, stored, and ready after a restart without a request',
      {
        target: onePage(PROSE_PAGE),
        page: PROSE_PAGE,
        prepare: (standIn) => standIn.script({ endpoint: 'health' }, faults.status(503), 1),
        ms: 10_000,
        ends: { status: 'ready', charges: 1, requests: 1 },
        restarted: { status: 'ready', charges: 1 },
      },
    ],
    [
      'a 402 on the captions of a source-only page ends it with the allowance code, also after a restart',
      {
        target: onePage(FIGURE_ONLY),
        page: FIGURE_ONLY,
        prepare: (standIn) => standIn.setPagesUsed(account, 300),
        ms: 10_000,
        ends: { status: 'unavailable', errorCode: 'page_allowance_exhausted', charges: 0, requests: 1 },
        restarted: { status: 'unavailable', errorCode: 'page_allowance_exhausted', charges: 0 },
      },
    ],
    [
      'a restart in a month whose allowance is used up ends the waiting pages with the allowance code at once',
      {
        target: { key: 'c', title: 'Chapter 3', pageStart: PROSE_PAGE, pageEnd: FIGURE },
        page: FIGURE,
        prepare: (standIn) => {
          standIn.setPagesUsed(account, 300);
          standIn.script({ endpoint: 'run' }, faults.silence());
        },
        checkpoint: [{ pageIndex: PROSE_PAGE, status: 'unavailable', attempts: 1, errorCode: 'page_allowance_exhausted' }],
        ms: 1_000,
        ends: { status: 'unavailable', errorCode: 'page_allowance_exhausted', charges: 0, requests: 0 },
      },
    ],
    [
      'a page waiting to retry after the allowance ran out on another page sends no further attempt',
      {
        target: { key: 'c', title: 'Chapter 3', pageStart: PROSE_PAGE, pageEnd: FIGURE },
        page: PROSE_PAGE,
        prepare: (standIn) => {
          standIn.script({ endpoint: 'run', page: PROSE_PAGE }, faults.status(503));
          standIn.script({ endpoint: 'run', page: FIGURE }, faults.status(402, exhaustedBody));
        },
        ms: 10_000,
        ends: { status: 'unavailable', errorCode: 'page_allowance_exhausted', charges: 0, requests: 1 },
      },
    ],
    [
      'a failed recognition is retried, never stored as an empty page: the scanned page is charged once, also after a restart',
      {
        target: onePage(SCANNED),
        page: SCANNED,
        prepare: (standIn) => {
          standIn.script({ endpoint: 'ocr' }, faults.status(503), 1);
          standIn.script({ endpoint: 'ocr' }, faults.raw(recognisedScanAnswer()), 1);
        },
        ms: 10_000,
        ends: { status: 'ready', charges: 1, requests: 1 },
        restarted: { status: 'ready', charges: 1 },
      },
    ],
    [
      'a page that becomes ready after a failed turn shows no error code',
      {
        target: onePage(PROSE_PAGE),
        page: PROSE_PAGE,
        prepare: (standIn) => standIn.script({ endpoint: 'run' }, faults.status(503), 3),
        ms: 20_000,
        ends: { status: 'ready', errorCode: undefined, charges: 1, requests: 4 },
      },
    ],
  ])('%s', async (_, row) => {
    const { pdf, services } = road;
    const { standIn } = services;
    row.prepare(standIn);
    if (row.checkpoint) await (await services.store()).putChapterCheckpoint(buildChapterCheckpoint(roadIdentity(documentId, row.target), row.checkpoint));
    const first = await openRoadWindow(services, pdf, documentId, row.target, row.page);
    await flow(row.ms);
    await settle(() => first.page(row.page)?.status === 'running');
    expect(stateOf(first.page(row.page))).toEqual({ status: row.ends.status, errorCode: row.ends.errorCode });
    expect(standIn.chargesPerPage().get(row.page) ?? 0).toBe(row.ends.charges);
    expect(runRequestsFor(standIn, row.page)).toBe(row.ends.requests);
    await first.setup.end();
    if (!row.restarted) return;

    const second = await openRoadWindow(services, pdf, documentId, row.target, row.page);
    await flow(row.ms);
    await settle(() => second.page(row.page)?.status === 'running');
    expect(stateOf(second.page(row.page))).toEqual({ status: row.restarted.status, errorCode: row.restarted.errorCode });
    expect(standIn.chargesPerPage().get(row.page) ?? 0).toBe(row.restarted.charges);
    await second.setup.end();
  });
});

interface RefusalRow {
  /** When the store takes writes again, in ms after the window opened; never when absent. */
  recoversAt?: number;
  /** The window is closed (its page cancelled) at this time and opened again once the store took writes. */
  closedAt?: number;
  /** How the page stands at this time. */
  midway?: { at: number; status: string; errorCode?: string };
  ms: number;
  ends: { status: string; errorCode?: string };
}

describe('the chapter road when the store refuses writes', () => {
  const target = onePage(PROSE_PAGE);

  it.each<[string, RefusalRow]>([
    [
      'a refusal shorter than the write backoff: the answer in hand is written and the page is ready',
      { recoversAt: 2_500, ms: 20_000, ends: { status: 'ready' } },
    ],
    [
      'a refusal longer than the backoff ends the page with the storage code; a later checkpoint writes the answer and the page is read from the store',
      { recoversAt: 30_000, midway: { at: 20_000, status: 'unavailable', errorCode: 'StorageFullError' }, ms: 120_000, ends: { status: 'ready' } },
    ],
    [
      'a store that never takes the answer: one storage message, and no page retries however long the window stays open',
      { ms: 600_000, ends: { status: 'unavailable', errorCode: 'StorageFullError' } },
    ],
    [
      'a page cancelled while its write is refused keeps its answer: written later, never bought again',
      { recoversAt: 5_000, closedAt: 2_000, ms: 20_000, ends: { status: 'ready' } },
    ],
  ])('%s', async (_, row) => {
    const { pdf, services } = road;
    const { standIn } = services;
    const store = await services.store();
    const refusal = refuseStoreWrites();
    if (row.recoversAt !== undefined) setTimeout(() => (refusal.refusing = false), row.recoversAt);

    let window = await openRoadWindow(services, pdf, documentId, target, PROSE_PAGE);
    let passed = 0;
    if (row.closedAt !== undefined) {
      await flow(row.closedAt);
      passed = row.closedAt;
      await window.setup.end();
      await flow(row.recoversAt! - passed);
      passed = row.recoversAt!;
      window = await openRoadWindow(services, pdf, documentId, target, PROSE_PAGE);
    }
    if (row.midway) {
      await flow(row.midway.at - passed);
      passed = row.midway.at;
      expect(stateOf(window.page(PROSE_PAGE))).toEqual({ status: row.midway.status, errorCode: row.midway.errorCode });
      expect(window.page(PROSE_PAGE)?.error).toMatch(/儲存空間已滿/u);
    }
    await flow(row.ms - passed, 1_000);
    await settle(() => window.page(PROSE_PAGE)?.status === 'running');

    expect(stateOf(window.page(PROSE_PAGE))).toEqual({ status: row.ends.status, errorCode: row.ends.errorCode });
    // One charged answer, whatever the store did.
    expect(standIn.chargesPerPage().get(PROSE_PAGE)).toBe(1);
    expect(runRequestsFor(standIn, PROSE_PAGE)).toBe(1);
    await window.setup.end();
    if (row.recoversAt === undefined) return;

    // The stored checkpoint says what the view said, and names the stored answer.
    const stored = await loadChapterCheckpoint(store, roadIdentity(documentId, target));
    const page = stored?.pages.find((candidate) => candidate.pageIndex === PROSE_PAGE);
    expect(page?.status).toBe('ready');
    expect((await store.getResult(page!.resultKey!))?.documentId).toBe(documentId);
  });

  it('a store refusing every write from the start: stored pages still read, the new page tells once, and a retry costs nothing', async () => {
    const { pdf, services } = road;
    const { standIn } = services;
    const chapter: ChapterTarget = { key: 'c', title: 'Chapter 3', pageStart: LAST_PROSE, pageEnd: FIGURE_ONLY };
    // The window's first page was translated on an earlier day.
    const earlier = await openRoadWindow(services, pdf, documentId, { ...chapter, pageEnd: LAST_PROSE }, LAST_PROSE);
    await flow(5_000);
    await settle(() => earlier.page(LAST_PROSE)?.status === 'running');
    expect(earlier.page(LAST_PROSE)?.status).toBe('ready');
    await earlier.setup.end();

    refuseStoreWrites();
    const captionRequests = () => runRequestsFor(standIn, FIGURE_ONLY);
    const opened = await openRoadWindow(services, pdf, documentId, chapter, FIGURE_ONLY);
    await flow(600_000, 1_000);
    await settle(() => opened.page(FIGURE_ONLY)?.status === 'running');
    expect(stateOf(opened.page(FIGURE_ONLY))).toEqual({ status: 'unavailable', errorCode: 'StorageFullError' });
    expect(captionRequests()).toBe(1);

    opened.setup.retryFailedPages();
    await flow(20_000);
    await settle(() => opened.page(FIGURE_ONLY)?.status === 'running');
    expect(stateOf(opened.page(FIGURE_ONLY))).toEqual({ status: 'unavailable', errorCode: 'StorageFullError' });
    expect(captionRequests()).toBe(1);
    expect(standIn.chargesPerPage().get(FIGURE_ONLY)).toBe(1);
    await opened.setup.end();

    // Reopened while the store still refuses: the stored page reads as before.
    const reopened = await openRoadWindow(services, pdf, documentId, { ...chapter, pageEnd: LAST_PROSE }, LAST_PROSE);
    await flow(1_000);
    expect(reopened.page(LAST_PROSE)?.status).toBe('ready');
    await reopened.setup.end();
  });

  it('an allowance stop whose checkpoint write was refused is written again, so the next visit remembers it', async () => {
    const { pdf, services } = road;
    const { standIn } = services;
    const store = await services.store();
    standIn.setPagesUsed(account, 300);
    const refusal = refuseStoreWrites(true, ['chapterCheckpoints']);
    setTimeout(() => (refusal.refusing = false), 10_000);
    const first = await openRoadWindow(services, pdf, documentId, target, PROSE_PAGE);
    await flow(5_000);
    expect(stateOf(first.page(PROSE_PAGE))).toEqual({ status: 'unavailable', errorCode: 'page_allowance_exhausted' });
    // Nothing changes after the stop; only the writer's timer can bring the checkpoint up to date.
    await flow(120_000, 1_000);
    const stored = await loadChapterCheckpoint(store, roadIdentity(documentId, target));
    expect(stored?.pages.find((page) => page.pageIndex === PROSE_PAGE)).toMatchObject({ status: 'unavailable', errorCode: 'page_allowance_exhausted' });
    await first.setup.end();

    const before = standIn.requests.length;
    const second = await openRoadWindow(services, pdf, documentId, target, PROSE_PAGE);
    await flow(5_000);
    expect(stateOf(second.page(PROSE_PAGE))).toEqual({ status: 'unavailable', errorCode: 'page_allowance_exhausted' });
    expect(standIn.requests.slice(before).filter((request) => request.endpoint === 'run')).toEqual([]);
    await second.setup.end();
  });
});

describe('the chapter road at the allowance stop', () => {
  const chapter: ChapterTarget = { key: 'c', title: 'Chapter 3', pageStart: PROSE_PAGE, pageEnd: REFERENCES };

  it('sends nothing for the pages still being prepared when another page meets the 402', async () => {
    const { pdf, services } = road;
    const { standIn } = services;
    standIn.setPagesUsed(account, 300);
    // The two other pages have their page analysis done only after the 402 has come back.
    let release!: () => void;
    const analysed = new Promise<void>((resolve) => (release = resolve));
    const runPage: ChapterPageRunner<PageRunDocument> = (options, mode) => {
      if (options.pageIndex === PROSE_PAGE) return expandPage(options, mode);
      const service = options.service!;
      return expandPage({ ...options, service: { ...service, client: () => analysed.then(() => service.client()), contract: () => service.contract(), noteVersion: (version) => service.noteVersion(version) } }, mode);
    };
    let stopped = 0;
    const window = await openRoadWindow(services, pdf, documentId, chapter, PROSE_PAGE, () => (stopped += 1), { runPage });
    await flow(5_000);
    expect(stopped).toBe(1);
    release();
    await flow(5_000);
    expect(standIn.requests.filter((request) => request.endpoint === 'run')).toHaveLength(1);
    // The references page is shown from the source without a request; the figure page needed one.
    expect([FIGURE, REFERENCES].map((page) => stateOf(window.page(page)))).toEqual([
      { status: 'unavailable', errorCode: 'page_allowance_exhausted' },
      { status: 'ready', errorCode: undefined },
    ]);
    await window.setup.end();
  });

  it('shows a page whose answer was in hand at the stop once the store takes it, without a new request', async () => {
    const { pdf, services } = road;
    const { standIn } = services;
    // The first page's answer comes back while the store is full; the second page meets the 402.
    const refusal = refuseStoreWrites();
    setTimeout(() => (refusal.refusing = false), 30_000);
    standIn.script({ endpoint: 'run', page: FIGURE }, faults.status(402, exhaustedBody));
    const window = await openRoadWindow(services, pdf, documentId, { ...chapter, pageEnd: FIGURE }, PROSE_PAGE);
    await flow(20_000);
    expect(stateOf(window.page(PROSE_PAGE))).toEqual({ status: 'unavailable', errorCode: 'StorageFullError' });
    expect(stateOf(window.page(FIGURE))).toEqual({ status: 'unavailable', errorCode: 'page_allowance_exhausted' });
    await flow(120_000, 1_000);
    await settle(() => window.page(PROSE_PAGE)?.status === 'running');
    expect(stateOf(window.page(PROSE_PAGE))).toEqual({ status: 'ready', errorCode: undefined });
    expect(runRequestsFor(standIn, PROSE_PAGE)).toBe(1);
    await window.setup.end();
  });
});

describe('the opening preparation when the store refuses writes', () => {
  it('keeps the answer it paid for: the page fails with the storage code, the background stops, and the reader\'s page is written later without a new charge', async () => {
    const { pdf, services } = road;
    const { standIn } = services;
    const store = await services.store();
    const refusal = refuseStoreWrites();
    const progress: OpeningProgress[] = [];
    const chapter = (key: string, page: number): ChapterTarget => ({ key, title: key, pageStart: page, pageEnd: page });
    const preparation = createOpeningPreparation({
      document: pdf.document,
      documentId,
      documentHash: contentHash,
      requestVersion: roadRequestVersion,
      targets: [chapter('one', PROSE_PAGE), chapter('two', LAST_PROSE)],
      initialReadAhead: 0,
      store,
      runPage: expandPage,
      onChange: (next) => progress.push(next),
    });
    await flow(30_000);
    expect(progress.at(-1)).toMatchObject({ done: 0, blocked: true, processing: false });
    // The background stopped at the storage failure: the second chapter's page was never bought.
    expect(runRequestsFor(standIn, PROSE_PAGE)).toBe(1);
    expect(runRequestsFor(standIn, LAST_PROSE)).toBe(0);

    refusal.refusing = false;
    const page = preparation.preparePage(PROSE_PAGE, {});
    await flow(1_000);
    await expect(page).resolves.toMatchObject({ sections: expect.any(Array) });
    expect(standIn.chargesPerPage().get(PROSE_PAGE)).toBe(1);
    expect(await preparation.readReadyPage(PROSE_PAGE)).toBeDefined();
    preparation.stop();
  });
});
