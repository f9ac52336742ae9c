// The chapter road as a reader's session drives it, for tests under fake timers: the real page run
// over the small analysis book, the in-process stand-in and a fresh database. The test file must
// mock '../api/createAgentClient' (vi.mock), as the analysis services require.
import { afterAll, afterEach, beforeAll, beforeEach, vi } from 'vitest';
import { createAgentApiClient } from '../../api/testing/agentFixtures';
import { setCanvasFactory, type CanvasFactory, type LocalPdf } from '../../pdf';
import { useAnalysisServices } from '../../pdf/testing/analysisServices';
import { canvasEncodesSettled, nodeCanvasFactory } from '../../pdf/testing/nodeCanvas';
import { openPdfBytes } from '../../pdf/testing/nodePdf';
import type { ChapterTarget, ReaderStore } from '../../store';
import { contentHash, sha256Hex } from '../../store/testing/testFixtures';
import { clearPageBlockCache } from '../pageRun/pageBlocks';
import { startChapterNotes, type OpeningPagesSource } from '../notes/chapterNotesRun';
import type { ChapterPageState } from '../chapterRun/chapterTranslationRun';
import { expandPage, type PageRunDocument } from '../pageRun/expandPage';
import type { ChapterPageRunner } from '../pageRun/pageRunner';
import { analysisPdfPages, FIGURE_ONLY, PROSE_PAGE, SCANNED } from './pageRunFixtures';

export const roadRequestVersion = sha256Hex('reading settings');
/** The account of the analysis services' token. */
export const roadAccount = 'token';

/**
 * Opens the analysis book and runs one page of each kind once, in real time: the page run loads
 * its analysis modules and pdf.js parses each page on first use, which fake timers would not let
 * finish in step with the clock.
 */
async function openWarmRoadBook(documentId: string): Promise<LocalPdf> {
  const pdf = await openPdfBytes(await analysisPdfPages());
  useAnalysisServices();
  setCanvasFactory(nodeCanvasFactory);
  for (const pageIndex of [PROSE_PAGE, FIGURE_ONLY, SCANNED]) {
    await expandPage({ document: pdf.document, documentId, pageIndex, label: 'warm-up', store: null }, 'translate');
  }
  setCanvasFactory();
  vi.unstubAllGlobals();
  return pdf;
}

const realTimeout = globalThis.setTimeout;

/**
 * Moves the fake clock in steps, letting real work run between them: the store's tasks, pdf.js,
 * and the page images the canvas encodes on its own threads, which each step waits for.
 */
export async function flow(ms: number, step = 250, realPauseMs = 2): Promise<void> {
  for (let passed = 0; ; passed += step) {
    if (realPauseMs > 0) await new Promise((resolve) => realTimeout(resolve, realPauseMs));
    for (let turn = 0; turn < 50; turn += 1) await new Promise((resolve) => setImmediate(resolve));
    // However slow the machine, the clock never moves past a page image still being encoded.
    await canvasEncodesSettled();
    for (let turn = 0; turn < 50; turn += 1) await new Promise((resolve) => setImmediate(resolve));
    if (passed >= ms) return;
    await vi.advanceTimersByTimeAsync(Math.min(step, ms - passed));
  }
}

/** Lets real work still under way finish (on a busy machine it may lag the fake clock); the clock stands still. */
export async function settle(running: () => boolean): Promise<void> {
  for (let waited = 0; waited < 5_000 && running(); waited += 10) {
    await new Promise((resolve) => realTimeout(resolve, 10));
  }
}

export const roadIdentity = (documentId: string, target: ChapterTarget) => ({
  documentId,
  documentHash: contentHash,
  targetKey: target.key,
  requestVersion: roadRequestVersion,
  pageStart: target.pageStart,
  pageEnd: target.pageEnd,
});

export interface RoadWindow {
  setup: ReturnType<typeof startChapterNotes>;
  page(index: number): ChapterPageState | undefined;
  pages(): ChapterPageState[];
}

export interface RoadWindowOptions {
  /** The account's store; the current one when absent. */
  store?: ReaderStore;
  /** The account the allowance is asked for; the road's account when absent. */
  account?: string;
  /** The page run; `expandPage` when absent. */
  runPage?: ChapterPageRunner<PageRunDocument>;
  /** The book's opening preparation, when the reader's shell has one. */
  openingPreparation?: OpeningPagesSource;
}

/** One set-up of the chapter run of a window with the real page run, as the reader's shell makes it. */
export async function openRoadWindow(
  services: ReturnType<typeof useAnalysisServices>,
  pdf: LocalPdf,
  documentId: string,
  target: ChapterTarget,
  currentPage: number,
  onExhausted: () => void = () => undefined,
  options: RoadWindowOptions = {},
): Promise<RoadWindow> {
  const store = options.store ?? (await services.store());
  const quotaClient = createAgentApiClient({
    baseURL: 'https://agent.test',
    getAccessToken: async () => options.account ?? roadAccount,
    fetcher: services.standIn.fetch,
  });
  let pages: ChapterPageState[] = [];
  const setup = startChapterNotes(
    {
      document: pdf.document,
      documentId,
      target,
      currentPage,
      authorization: 'authorized',
      documentHash: contentHash,
      requestVersion: roadRequestVersion,
      store,
      runPage: options.runPage ?? expandPage,
      openingPreparation: options.openingPreparation,
      pageQuota: () => quotaClient.pageQuota(),
    },
    { onPages: (next) => (pages = next), onExhausted },
  );
  await setup.ready;
  return { setup, page: (index) => pages.find((state) => state.pageIndex === index), pages: () => pages };
}

export interface ChapterRoad {
  pdf: LocalPdf;
  services: ReturnType<typeof useAnalysisServices>;
}

/**
 * Sets up a test file for the chapter road: the warmed book once, and for every test fresh
 * services, an empty page-block cache, the given canvas and fake timers (console warnings muted).
 */
export function useChapterRoad(documentId: string, canvas: CanvasFactory = nodeCanvasFactory): ChapterRoad {
  const road = {} as ChapterRoad;
  beforeAll(async () => {
    road.pdf = await openWarmRoadBook(documentId);
  });
  afterAll(() => road.pdf.close());
  beforeEach(() => {
    road.services = useAnalysisServices();
    clearPageBlockCache();
    setCanvasFactory(canvas);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.useRealTimers();
    setCanvasFactory();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });
  return road;
}
