// The page scheduler of one chapter window: three workers take pages from a shared queue, retry
// transient failures, detect stalled runs, obey the service's Retry-After, stop asking the service
// when the monthly page allowance is used up, and report every page's state to the view and to the
// chapter checkpoint. After the stop a page is still run, but only to be served without a request
// (an answer in hand, a stored or a prepared result); a page that needs the service ends with the
// allowance code.
import { PAGE_ALLOWANCE_EXHAUSTED, type PageUsage } from '../../api';
import { hasResponseSections, type ChapterTarget, type CheckpointPage, type LearningResponse } from '../../store';
import { abortableWait } from './abortableWait';
import { chapterPageOrder, isInTarget } from './chapterWindows';
import {
  answersWithoutService,
  CACHE_MISSING,
  isAllowanceExhausted,
  isRetryablePageError,
  pageErrorCode,
  pageErrorMessage,
  pageRetryDelay,
  retryAfterDelay,
  unavailableBackoffDelay,
} from '../pageRun/pageErrors';
import { PageRunIncompleteError } from '../pageRun/pageRunErrors';
import { raceStall } from './stallGuard';

export type TranslationAuthorization = 'not-authorized' | 'authorized';

export type ChapterPageStatus = CheckpointPage['status'];

/** One page of a chapter window as the views see it. */
export interface ChapterPageState extends CheckpointPage {
  /** Complete when ready; partial while sections stream in. */
  response?: LearningResponse;
  /** The message shown for an unavailable page. */
  error?: string;
}

export type ChapterPagePatch = Partial<Pick<ChapterPageState, 'status' | 'response' | 'error' | 'errorCode'>>;

export interface PageAttempt {
  signal: AbortSignal;
  /** Called on every streamed section; restarts the stall timer. */
  onProgress: () => void;
  /** Called with the cache key of the result. */
  onResultKey: (key: string) => void;
  /** False once the allowance stopped the run: the attempt may not send a request (see ChapterPageRunOptions). */
  mayRequest: () => boolean;
}

export type RunPage = (page: number, attempt: PageAttempt) => Promise<LearningResponse>;

export interface ChapterTranslationRunOptions {
  target: ChapterTarget | null | undefined;
  currentPage: number;
  authorization: TranslationAuthorization;
  signal: AbortSignal;
  runPage: RunPage;
  onInit: (pages: ChapterPageState[]) => void;
  onPage: (page: number, patch: ChapterPagePatch) => void;
  onExhausted?: (usage: PageUsage | undefined) => void;
  checkpointPages?: ReadonlyMap<number, CheckpointPage>;
  initialResponses?: ReadonlyMap<number, LearningResponse>;
  onCheckpoint?: (pages: CheckpointPage[]) => void;
  workers?: number;
  /**
   * The allowance is known to be used up when the run is created (the service said so at set-up):
   * the run starts stopped. Pages the checkpoint ended by the allowance are looked at again when
   * requested, since an answer may have been stored since.
   */
  allowanceStopped?: { usage: PageUsage | undefined };
}

export interface RequestPagesOptions {
  /** A failed page is taken only when this is not false. */
  retryFailed?: boolean;
}

export interface ChapterTranslationRun {
  requestPages(pages: readonly number[], options?: RequestPagesOptions): void;
  retryFailedPages(): void;
  prioritizePage(page: number): void;
  stop(): void;
}

export const chapterRunWorkers = 3;
export const initialPageCount = 3;
export const attemptsPerTurn = 3;
export const pageStallMs = 90_000;

type TimerKind = 'paced' | 'backoff';

interface PendingTimer {
  kind: TimerKind;
  handle: ReturnType<typeof setTimeout>;
}

type Outcome =
  | { kind: 'cancelled' }
  | { kind: 'success'; response: LearningResponse }
  | { kind: 'failure'; error: unknown };

function copyPage(state: CheckpointPage): CheckpointPage {
  const copy: CheckpointPage = { pageIndex: state.pageIndex, status: state.status, attempts: state.attempts };
  if (state.errorCode !== undefined) copy.errorCode = state.errorCode;
  if (state.retryAt !== undefined) copy.retryAt = state.retryAt;
  if (state.resultKey !== undefined) copy.resultKey = state.resultKey;
  return copy;
}

/**
 * Starts the scheduler of a window; nothing when there is no target or translation is not
 * authorised.
 */
export function createChapterTranslationRun(options: ChapterTranslationRunOptions): ChapterTranslationRun | undefined {
  const { target, authorization, runPage, onInit, onPage, onExhausted, onCheckpoint } = options;
  if (!target || authorization !== 'authorized') return undefined;

  const control = new AbortController();
  const runSignal = AbortSignal.any([options.signal, control.signal]);
  const states = new Map<number, CheckpointPage>();
  const responses = new Map<number, LearningResponse>();
  const failed = new Set<number>();
  const exhaustedPages = new Set<number>();
  const backoffCounts = new Map<number, number>();
  const timers = new Map<number, PendingTimer>();
  const pendingRetryAt = new Map<number, number>();
  const requested = new Set<number>();
  const running = new Set<number>();
  let queue: number[] = [];
  let exhausted = false;
  let wake = Promise.withResolvers<void>();

  const cancelled = () => runSignal.aborted;
  const state = (page: number) => states.get(page)!;

  function wakeWorkers(): void {
    wake.resolve();
    wake = Promise.withResolvers<void>();
  }
  runSignal.addEventListener('abort', wakeWorkers, { once: true });

  function checkpoint(): void {
    if (cancelled()) return;
    onCheckpoint?.([...states.values()].map(copyPage));
  }

  function setState(page: number, status: ChapterPageStatus, changes: { retryAt?: number | null; errorCode?: string | null } = {}): void {
    const current = state(page);
    current.status = status;
    if (changes.retryAt === null) delete current.retryAt;
    else if (changes.retryAt !== undefined) current.retryAt = new Date(changes.retryAt).toISOString();
    if (changes.errorCode === null) delete current.errorCode;
    else if (changes.errorCode !== undefined) current.errorCode = changes.errorCode;
  }

  /** A page that needs the service after the allowance ran out ends unavailable. */
  function endByAllowance(page: number): void {
    queue = queue.filter((queued) => queued !== page);
    const timer = timers.get(page);
    if (timer) clearTimeout(timer.handle);
    timers.delete(page);
    failed.delete(page);
    exhaustedPages.add(page);
    setState(page, 'unavailable', { errorCode: PAGE_ALLOWANCE_EXHAUSTED, retryAt: null });
    onPage(page, { status: 'unavailable', errorCode: PAGE_ALLOWANCE_EXHAUSTED, error: undefined });
  }

  function enqueue(page: number, front = false): void {
    if (queue.includes(page)) {
      if (front) queue = [page, ...queue.filter((queued) => queued !== page)];
      return;
    }
    if (front) queue.unshift(page);
    else queue.push(page);
  }

  function fireTimer(page: number): void {
    timers.delete(page);
    if (cancelled()) return;
    requested.add(page);
    setState(page, 'queued', { retryAt: null });
    enqueue(page);
    checkpoint();
    wakeWorkers();
  }

  function setTimer(page: number, kind: TimerKind, delay: number, at?: number): void {
    if (cancelled() || timers.has(page)) return;
    if (exhausted) {
      // Nothing is asked of the service any more: the page is looked at without a wait.
      requested.add(page);
      setState(page, 'queued', { retryAt: null });
      enqueue(page);
      return;
    }
    const time = at ?? Date.now() + delay;
    requested.add(page);
    timers.set(page, { kind, handle: setTimeout(() => fireTimer(page), Math.max(0, time - Date.now())) });
    setState(page, 'queued', { retryAt: time });
  }

  function fireBackoffTimers(): void {
    for (const [page, timer] of [...timers]) {
      if (timer.kind !== 'backoff') continue;
      clearTimeout(timer.handle);
      fireTimer(page);
    }
  }

  /**
   * The allowance ran out: no request is sent from now on. Waiting pages are not ended yet: each is
   * looked at once more, at once, and only those that need the service end with the allowance code.
   */
  function exhaust(usage: PageUsage | undefined): void {
    if (exhausted) return;
    exhausted = true;
    const waiting = [...timers.keys()].sort((a, b) => a - b);
    for (const timer of timers.values()) clearTimeout(timer.handle);
    timers.clear();
    for (const page of waiting) {
      setState(page, 'queued', { retryAt: null });
      enqueue(page);
    }
    checkpoint();
    onExhausted?.(usage);
    wakeWorkers();
  }

  async function attemptOnce(page: number): Promise<LearningResponse> {
    const response = await raceStall(runSignal, new AbortController(), pageStallMs, (signal, progress) =>
      runPage(page, {
        signal,
        onProgress: progress,
        onResultKey: (key) => {
          if (!cancelled()) state(page).resultKey = key;
        },
        mayRequest: () => !exhausted,
      }),
    );
    if (!hasResponseSections(response)) throw new PageRunIncompleteError('incomplete');
    return response;
  }

  async function takeTurn(page: number): Promise<Outcome> {
    for (let attempt = 1; attempt <= attemptsPerTurn; attempt += 1) {
      state(page).attempts += 1;
      setState(page, 'running');
      checkpoint();
      try {
        return { kind: 'success', response: await attemptOnce(page) };
      } catch (error) {
        if (cancelled()) return { kind: 'cancelled' };
        const delay = pageRetryDelay(attempt);
        const stopTrying =
          exhausted ||
          isAllowanceExhausted(error) ||
          retryAfterDelay(error) !== undefined ||
          !isRetryablePageError(error) ||
          attempt === attemptsPerTurn ||
          delay === undefined;
        if (stopTrying) return { kind: 'failure', error };
        await abortableWait(delay, runSignal);
        if (cancelled()) return { kind: 'cancelled' };
      }
    }
    return { kind: 'cancelled' };
  }

  function settleFailure(page: number, error: unknown): void {
    if (isAllowanceExhausted(error)) {
      exhaustedPages.add(page);
      failed.delete(page);
      setState(page, 'unavailable', { errorCode: PAGE_ALLOWANCE_EXHAUSTED, retryAt: null });
      onPage(page, { status: 'unavailable', errorCode: PAGE_ALLOWANCE_EXHAUSTED, error: undefined });
      checkpoint();
      exhaust(error.usage);
      return;
    }
    if (exhausted && !answersWithoutService(error)) {
      endByAllowance(page);
      checkpoint();
      return;
    }
    const pause = retryAfterDelay(error);
    if (pause !== undefined) {
      setState(page, 'queued');
      onPage(page, { status: 'queued', error: undefined });
      setTimer(page, 'paced', pause);
      checkpoint();
      return;
    }
    const message = pageErrorMessage(error);
    const errorCode = pageErrorCode(error);
    setState(page, 'unavailable', { errorCode });
    failed.add(page);
    const described = error instanceof Error ? error : undefined;
    console.warn('[chapter] page unavailable', {
      pageIndex: page,
      name: described?.name,
      message: described?.message,
      stack: described?.stack,
    });
    onPage(page, { status: 'unavailable', error: message, errorCode });
    if (isRetryablePageError(error)) {
      const count = (backoffCounts.get(page) ?? 0) + 1;
      backoffCounts.set(page, count);
      const delay = unavailableBackoffDelay(count);
      if (delay !== undefined) {
        failed.delete(page);
        setTimer(page, 'backoff', delay);
      }
    }
    checkpoint();
  }

  async function work(page: number): Promise<void> {
    running.add(page);
    setState(page, 'running', { retryAt: null, errorCode: null });
    onPage(page, { status: 'running' });
    const outcome = await takeTurn(page);
    running.delete(page);
    if (outcome.kind === 'cancelled' || cancelled()) return;
    if (outcome.kind === 'success') {
      backoffCounts.delete(page);
      responses.set(page, outcome.response);
      setState(page, 'ready', { retryAt: null, errorCode: null });
      onPage(page, { status: 'ready', response: outcome.response, error: undefined, errorCode: undefined });
      checkpoint();
      fireBackoffTimers();
      return;
    }
    settleFailure(page, outcome.error);
  }

  async function worker(): Promise<void> {
    while (!cancelled()) {
      const page = queue.shift();
      if (page === undefined) {
        await wake.promise;
        continue;
      }
      await work(page);
    }
  }

  function requestPages(pages: readonly number[], requestOptions: RequestPagesOptions = {}): void {
    if (cancelled()) return;
    const retryFailed = requestOptions.retryFailed !== false;
    const kept = [...new Set(pages)].filter((page) => {
      if (!isInTarget(target!, page) || exhaustedPages.has(page) || state(page).status === 'ready') return false;
      return failed.has(page) ? retryFailed : !requested.has(page);
    });
    if (kept.length === 0) return;
    const now = Date.now();
    for (const page of kept) {
      requested.add(page);
      failed.delete(page);
      backoffCounts.delete(page);
      const pending = pendingRetryAt.get(page);
      pendingRetryAt.delete(page);
      if (pending !== undefined && pending > now) {
        setTimer(page, 'paced', pending - now, pending);
      } else {
        setState(page, 'queued', { retryAt: null });
        if (!timers.has(page)) enqueue(page);
      }
      if (!exhaustedPages.has(page)) onPage(page, { status: 'queued' });
    }
    checkpoint();
    wakeWorkers();
  }

  function prioritizePage(page: number): void {
    if (cancelled() || !isInTarget(target!, page)) return;
    if (failed.has(page) || exhaustedPages.has(page) || state(page).status === 'ready') return;
    if (!requested.has(page)) {
      requested.add(page);
      const pending = pendingRetryAt.get(page);
      const now = Date.now();
      pendingRetryAt.delete(page);
      if (pending !== undefined && pending > now) {
        setTimer(page, 'paced', pending - now, pending);
      } else {
        setState(page, 'queued', { retryAt: null });
        enqueue(page, true);
      }
      if (!exhaustedPages.has(page)) onPage(page, { status: 'queued' });
      checkpoint();
      wakeWorkers();
      return;
    }
    if (queue.includes(page)) enqueue(page, true);
  }

  function stop(): void {
    if (cancelled()) return;
    const paused = new Set([...queue, ...running, ...timers.keys()]);
    for (const timer of timers.values()) clearTimeout(timer.handle);
    timers.clear();
    queue = [];
    for (const page of paused) {
      const current = state(page);
      if (current.status === 'queued' || current.status === 'running') setState(page, 'paused');
    }
    checkpoint();
    control.abort();
  }

  // Start: every page from the checkpoint, else idle.
  const now = Date.now();
  for (let page = target.pageStart; page <= target.pageEnd; page += 1) {
    const stored = options.checkpointPages?.get(page);
    states.set(page, stored ? { ...copyPage(stored), pageIndex: page } : { pageIndex: page, status: 'idle', attempts: 0 });
    const known = options.initialResponses?.get(page);
    const current = state(page);
    if (current.status === 'ready') {
      if (hasResponseSections(known)) responses.set(page, known!);
      else setState(page, 'unavailable', { errorCode: CACHE_MISSING, retryAt: null });
    }
    if (current.status === 'unavailable') {
      // In a run that starts stopped, a page the allowance ended is looked at again when requested.
      if (current.errorCode === PAGE_ALLOWANCE_EXHAUSTED) {
        if (!options.allowanceStopped) exhaustedPages.add(page);
      } else failed.add(page);
    }
    if (current.status !== 'ready' && !exhaustedPages.has(page) && current.retryAt !== undefined) {
      const at = Date.parse(current.retryAt);
      if (Number.isFinite(at) && at > now) {
        failed.delete(page);
        pendingRetryAt.set(page, at);
      }
    }
  }

  const initial = chapterPageOrder(target, options.currentPage)
    .slice(0, initialPageCount)
    .filter((page) => !failed.has(page) && !exhaustedPages.has(page) && !responses.has(page) && !pendingRetryAt.has(page));
  for (const page of initial) {
    requested.add(page);
    setState(page, 'queued');
  }
  const resumable = new Set<ChapterPageStatus>(['queued', 'paused', 'running', 'unavailable']);
  for (const page of pendingRetryAt.keys()) if (resumable.has(state(page).status)) requested.add(page);

  onInit(
    [...states.values()].map((current): ChapterPageState => {
      const page = current.pageIndex;
      const response = responses.get(page);
      if (current.status === 'ready' && response) return { ...copyPage(current), response };
      if (requested.has(page)) return { ...copyPage(current), status: 'queued' };
      if (current.status === 'unavailable') return { ...copyPage(current) };
      return { ...copyPage(current), status: 'idle' };
    }),
  );
  checkpoint();

  for (const page of [...requested]) {
    const pending = pendingRetryAt.get(page);
    if (pending !== undefined && pending > now) {
      pendingRetryAt.delete(page);
      setTimer(page, 'paced', pending - now, pending);
    } else if (!queue.includes(page)) {
      setState(page, 'queued', { retryAt: null });
      enqueue(page);
    }
  }
  checkpoint();

  if (options.allowanceStopped) exhaust(options.allowanceStopped.usage);

  const workerCount = Math.max(1, Math.floor(options.workers ?? chapterRunWorkers));
  for (let n = 0; n < workerCount; n += 1) void worker();

  return {
    requestPages,
    retryFailedPages: () => requestPages([...failed], { retryFailed: true }),
    prioritizePage,
    stop,
  };
}
