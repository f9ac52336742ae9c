// Opening pre-translation: the first pages of the first chapter and the first page of every other
// chapter are translated before the reader gets there, one page at a time in the background and one
// at a time in the foreground for a page the chapter run asks for. Each prepared page is remembered
// in a one-page chapter checkpoint, so a reopened book finds it without asking the service again.
import { AgentApiError, PAGE_ALLOWANCE_EXHAUSTED, createServiceSession, type ServiceSession } from '../../api';
import type { ReadingMode } from '../../app';
import {
  hasResponseSections,
  learningResponseSchema,
  openingTargetKey,
  type ChapterTarget,
  type CheckpointIdentity,
  type DocumentSection,
  type LearningResponse,
  type LearningResponseSection,
  type ReaderStore,
} from '../../store';
import { abortableWait } from '../chapterRun/abortableWait';
import { buildChapterCheckpoint, loadChapterCheckpoint } from '../checkpoints/chapterCheckpoints';
import { chapterLevelSections } from '../labels/chapterLabels';
import type { OpeningPagesSource, PreparePageOptions, ReadyPage } from '../notes/chapterNotesRun';
import { pageStallMs } from '../chapterRun/chapterTranslationRun';
import { chapterWindow, pageRunFrame } from '../chapterRun/chapterWindows';
import { expandPage, type PageRunDocument } from '../pageRun/expandPage';
import { mergeIntoBookGlossary } from '../glossary/glossaryMerge';
import { retryAfterDelay } from '../pageRun/pageErrors';
import { abortError, PageRunIncompleteError } from '../pageRun/pageRunErrors';
import { readingQuestionOption, type ChapterPageRunner } from '../pageRun/pageRunner';
import { raceStall } from '../chapterRun/stallGuard';

export type OpeningStatus = 'pending' | 'running' | 'ready' | 'failed';

export interface OpeningProgress {
  done: number;
  total: number;
  processing: boolean;
  blocked: boolean;
}

export interface OpeningPreparation extends OpeningPagesSource {
  setReadingActive(active: boolean): void;
  stop(): void;
}

export interface OpeningPreparationOptions {
  document: PageRunDocument;
  documentId: string;
  documentHash: string;
  requestVersion: string;
  targets: readonly ChapterTarget[];
  initialReadAhead?: number;
  /** The store the page runs use and the one-page checkpoints live in; none: nothing is kept. */
  store: ReaderStore | undefined;
  readingMode?: ReadingMode;
  readingQuestion?: string;
  signal?: AbortSignal;
  onChange?: (progress: OpeningProgress) => void;
  /** The page run; `expandPage` when not given. */
  runPage?: ChapterPageRunner<PageRunDocument>;
  /** The service as the prepared pages see it; a session of the preparation's own when absent. */
  service?: ServiceSession;
}

export const defaultOpeningReadAhead = 2;

interface Subscriber {
  signal: AbortSignal | undefined;
  mayRequest: PreparePageOptions['mayRequest'];
  onSection?: PreparePageOptions['onSection'];
  onResultKey?: PreparePageOptions['onResultKey'];
  sections: Set<number>;
  keyDelivered: boolean;
  resolve(response: LearningResponse): void;
  reject(error: unknown): void;
  detach(): void;
}

interface OpeningEntry {
  pageIndex: number;
  target: ChapterTarget;
  identity: CheckpointIdentity;
  status: OpeningStatus;
  sections: Map<number, LearningResponseSection>;
  response?: LearningResponse;
  resultKey?: string;
  error?: unknown;
  subscribers: Subscriber[];
  foregroundRequested: boolean;
  pacedRetryUsed: boolean;
  hydrated: boolean;
  hydrating?: Promise<void>;
  attempt?: AbortController;
}

function isWholeNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isInteger(value) && value >= 0;
}

function isFilledText(value: unknown): value is string {
  return typeof value === 'string' && value.trim() !== '';
}

/** A streamed section worth keeping: an index, a heading and body, and evidence that points somewhere. */
export function isWellFormedSection(section: unknown, index: unknown): section is LearningResponseSection {
  if (!isWholeNumber(index) || typeof section !== 'object' || section === null) return false;
  const { heading, body, evidence } = section as Record<string, unknown>;
  return (
    isFilledText(heading) &&
    isFilledText(body) &&
    Array.isArray(evidence) &&
    evidence.every(
      (entry) =>
        typeof entry === 'object' &&
        entry !== null &&
        isFilledText((entry as Record<string, unknown>).blockId) &&
        isWholeNumber((entry as Record<string, unknown>).pageIndex) &&
        typeof (entry as Record<string, unknown>).excerpt === 'string',
    )
  );
}

/** Failures after which no background page starts until a foreground page succeeds. */
export function isBlockingOpeningFailure(error: unknown): boolean {
  if (error instanceof AgentApiError) {
    const { status } = error;
    return (
      status === undefined ||
      status === 401 ||
      status === 402 ||
      status === 403 ||
      status === 429 ||
      status >= 500 ||
      error.code === PAGE_ALLOWANCE_EXHAUSTED
    );
  }
  return error instanceof Error;
}

/** The first windows of the book's chapters: what the opening preparation works on. */
export function openingTargets(sections: readonly DocumentSection[]): ChapterTarget[] {
  return chapterLevelSections(sections).map((section) => chapterWindow(section, section.pageStart, sections));
}

function openingEntries(options: OpeningPreparationOptions): OpeningEntry[] {
  const pageCount = options.document.numPages;
  const readAhead = Math.min(Math.max(Math.floor(options.initialReadAhead ?? defaultOpeningReadAhead), 0), 2);
  const kept = options.targets.filter(
    (target) =>
      typeof target.key === 'string' &&
      target.key !== '' &&
      isWholeNumber(target.pageStart) &&
      isWholeNumber(target.pageEnd) &&
      target.pageStart <= target.pageEnd &&
      target.pageEnd < pageCount,
  );
  const pages: [number, ChapterTarget][] = [];
  const first = kept[0];
  if (first) {
    for (let page = first.pageStart; page <= Math.min(first.pageStart + readAhead, first.pageEnd); page += 1) pages.push([page, first]);
  }
  for (const target of kept) pages.push([target.pageStart, target]);
  const entries = new Map<number, OpeningEntry>();
  for (const [pageIndex, target] of pages) {
    if (entries.has(pageIndex)) continue;
    entries.set(pageIndex, {
      pageIndex,
      target,
      identity: {
        documentId: options.documentId,
        documentHash: options.documentHash,
        requestVersion: options.requestVersion,
        targetKey: pageIndex === target.pageStart ? openingTargetKey(target.key) : openingTargetKey(target.key, pageIndex),
        pageStart: target.pageStart,
        pageEnd: target.pageEnd,
      },
      status: 'pending',
      sections: new Map(),
      subscribers: [],
      foregroundRequested: false,
      pacedRetryUsed: false,
      hydrated: false,
    });
  }
  return [...entries.values()];
}

export function createOpeningPreparation(options: OpeningPreparationOptions): OpeningPreparation {
  const control = new AbortController();
  const service = options.service ?? createServiceSession();
  const runPage = options.runPage ?? expandPage;
  const entries = openingEntries(options);
  const byPage = new Map(entries.map((entry) => [entry.pageIndex, entry]));
  let queue = [...entries];
  let stopped = false;
  let readingActive = false;
  let blockingFailure = false;
  // The chapter run met the allowance stop: no page of the preparation asks the service any more,
  // until a page it answers without a request shows otherwise.
  let allowanceStop = false;
  let foreground: OpeningEntry | undefined;
  let background: OpeningEntry | undefined;

  function progress(): OpeningProgress {
    return {
      done: entries.filter((entry) => entry.status === 'ready').length,
      total: entries.length,
      processing: !stopped && (foreground !== undefined || background !== undefined),
      blocked: blockingFailure || entries.some((entry) => entry.status === 'failed'),
    };
  }

  function report(): void {
    try {
      options.onChange?.(progress());
    } catch {
      // The listener's failure is its own.
    }
  }

  function liveSubscribers(entry: OpeningEntry): Subscriber[] {
    for (const subscriber of [...entry.subscribers]) {
      if (subscriber.signal?.aborted) {
        subscriber.detach();
        subscriber.reject(abortError());
      }
    }
    return [...entry.subscribers];
  }

  function deliverSection(subscriber: Subscriber, index: number, section: LearningResponseSection): void {
    if (subscriber.sections.has(index)) return;
    subscriber.sections.add(index);
    try {
      subscriber.onSection?.(section, index);
    } catch {
      // A subscriber's failure does not stop the others.
    }
  }

  function deliverKey(subscriber: Subscriber, key: string | undefined): void {
    if (key === undefined || subscriber.keyDelivered) return;
    subscriber.keyDelivered = true;
    try {
      subscriber.onResultKey?.(key);
    } catch {
      // As above.
    }
  }

  function replay(entry: OpeningEntry, subscriber: Subscriber): void {
    for (const [index, section] of [...entry.sections.entries()].sort(([a], [b]) => a - b)) deliverSection(subscriber, index, section);
  }

  function settleSubscribers(entry: OpeningEntry): void {
    for (const subscriber of liveSubscribers(entry)) {
      subscriber.detach();
      if (entry.status === 'ready' && entry.response) {
        replay(entry, subscriber);
        deliverKey(subscriber, entry.resultKey);
        subscriber.resolve(entry.response);
      } else {
        subscriber.reject(entry.status === 'failed' ? entry.error : abortError());
      }
    }
  }

  function markReady(entry: OpeningEntry, response: LearningResponse, resultKey: string | undefined): void {
    entry.status = 'ready';
    entry.response = response;
    if (resultKey !== undefined) entry.resultKey = resultKey;
    if (entry.sections.size === 0) response.sections.forEach((section, index) => entry.sections.set(index, section));
    queue = queue.filter((queued) => queued !== entry);
  }

  async function readStoredPage(entry: OpeningEntry): Promise<ReadyPage | undefined> {
    const store = options.store;
    if (!store) return undefined;
    const checkpoint = await loadChapterCheckpoint(store, entry.identity);
    const page = checkpoint?.pages.find((candidate) => candidate.pageIndex === entry.pageIndex);
    if (page?.status !== 'ready' || !page.resultKey) return undefined;
    const stored = await store.getResult(page.resultKey);
    if (!stored || stored.documentId !== options.documentId || !hasResponseSections(stored.response)) return undefined;
    const parsed = learningResponseSchema.safeParse(stored.response);
    return parsed.success ? { response: parsed.data, resultKey: page.resultKey } : undefined;
  }

  function hydrate(entry: OpeningEntry): Promise<void> {
    if (entry.hydrated) return Promise.resolve();
    entry.hydrating ??= (async () => {
      let found: ReadyPage | undefined;
      try {
        found = await readStoredPage(entry);
      } catch {
        found = undefined;
      }
      entry.hydrated = true;
      if (stopped) return;
      if (found && entry.status === 'pending') {
        markReady(entry, found.response, found.resultKey);
        settleSubscribers(entry);
      }
      report();
      pump();
    })();
    return entry.hydrating;
  }

  async function attemptOnce(entry: OpeningEntry): Promise<LearningResponse> {
    const attempt = new AbortController();
    entry.attempt = attempt;
    try {
      const response = await raceStall(control.signal, attempt, pageStallMs, (signal, progress) =>
        runPage(
          {
            document: options.document,
            documentId: options.documentId,
            documentHash: options.documentHash,
            store: options.store ?? null,
            pageIndex: entry.pageIndex,
            ...pageRunFrame(entry.target, entry.pageIndex),
            ...readingQuestionOption(options.readingQuestion),
            service,
            signal,
            // A page the reader's chapter run waits for sends nothing once that run has stopped asking.
            mayRequest: () => !allowanceStop && !liveSubscribers(entry).some((subscriber) => subscriber.mayRequest?.() === false),
            onSection: (section, index) => {
              if (signal.aborted || !isWellFormedSection(section, index)) return;
              progress();
              entry.sections.set(index, section);
              for (const subscriber of liveSubscribers(entry)) deliverSection(subscriber, index, section);
            },
            onResultKey: (key) => {
              if (signal.aborted) return;
              entry.resultKey = key;
              for (const subscriber of liveSubscribers(entry)) deliverKey(subscriber, key);
            },
          },
          options.readingMode ?? 'translate',
        ),
      );
      if (!hasResponseSections(response)) throw new PageRunIncompleteError('incomplete');
      return response;
    } finally {
      entry.attempt = undefined;
    }
  }

  function writeOnePageCheckpoint(entry: OpeningEntry): void {
    const store = options.store;
    if (!store) return;
    const page = { pageIndex: entry.pageIndex, status: 'ready' as const, attempts: 1, ...(entry.resultKey ? { resultKey: entry.resultKey } : {}) };
    store.putChapterCheckpoint(buildChapterCheckpoint(entry.identity, [page])).catch(() => undefined);
  }

  async function runEntry(entry: OpeningEntry, slot: 'foreground' | 'background'): Promise<void> {
    entry.status = 'running';
    queue = queue.filter((queued) => queued !== entry);
    if (slot === 'foreground') foreground = entry;
    else background = entry;
    report();
    let outcome: { response: LearningResponse } | { error: unknown };
    for (;;) {
      try {
        outcome = { response: await attemptOnce(entry) };
        break;
      } catch (error) {
        // The service's Retry-After, held to 1-60 s as the chapter run holds it.
        const pause = retryAfterDelay(error);
        if (!stopped && pause !== undefined && !entry.pacedRetryUsed) {
          entry.pacedRetryUsed = true;
          await abortableWait(pause, control.signal);
          if (!stopped) continue;
        }
        outcome = { error };
        break;
      }
    }
    if (slot === 'foreground') foreground = undefined;
    else background = undefined;
    if (stopped) {
      settleSubscribers(entry);
      return;
    }
    if ('response' in outcome) {
      markReady(entry, outcome.response, entry.resultKey);
      if (slot === 'foreground') {
        blockingFailure = false;
        allowanceStop = false;
      }
      writeOnePageCheckpoint(entry);
      if (options.store) void mergeIntoBookGlossary(options.store, options.documentId, [outcome.response]);
      settleSubscribers(entry);
    } else {
      entry.status = 'failed';
      entry.error = outcome.error;
      if (isBlockingOpeningFailure(outcome.error)) blockingFailure = true;
      settleSubscribers(entry);
    }
    report();
    pump();
  }

  function pump(): void {
    if (stopped) return;
    if (!foreground) {
      const next = queue.find((entry) => entry.status === 'pending' && entry.foregroundRequested);
      if (next && !next.hydrated) void hydrate(next);
      else if (next) void runEntry(next, 'foreground');
    }
    if (background || readingActive || blockingFailure) return;
    const next = queue.find((entry) => entry.status === 'pending' && !entry.foregroundRequested);
    if (!next) return;
    if (!next.hydrated) void hydrate(next);
    else void runEntry(next, 'background');
  }

  function stop(): void {
    if (stopped) return;
    stopped = true;
    queue = [];
    for (const entry of entries) {
      entry.attempt?.abort();
      for (const subscriber of [...entry.subscribers]) {
        subscriber.detach();
        subscriber.reject(abortError());
      }
    }
    control.abort();
    report();
  }

  if (options.signal?.aborted) stop();
  else options.signal?.addEventListener('abort', stop, { once: true });

  async function readReadyPage(page: number): Promise<ReadyPage | undefined> {
    const entry = byPage.get(page);
    if (!entry) return undefined;
    await hydrate(entry);
    return entry.status === 'ready' && entry.response ? { response: entry.response, ...(entry.resultKey ? { resultKey: entry.resultKey } : {}) } : undefined;
  }

  function preparePage(page: number, prepare: PreparePageOptions): Promise<LearningResponse> | undefined {
    const entry = byPage.get(page);
    if (!entry) return undefined;
    // A caller that no longer asks the service joins a run under way or a ready page, never starts one.
    if ((entry.status === 'pending' || entry.status === 'failed') && prepare.mayRequest?.() === false) return undefined;
    if (entry.status === 'failed') {
      entry.status = 'pending';
      entry.response = undefined;
      entry.resultKey = undefined;
      entry.error = undefined;
      entry.sections.clear();
      entry.pacedRetryUsed = false;
    }
    if (entry.status === 'pending') {
      entry.foregroundRequested = true;
      queue = [entry, ...queue.filter((queued) => queued !== entry)];
    }
    const result = new Promise<LearningResponse>((resolve, reject) => {
      if (stopped || prepare.signal?.aborted) {
        reject(abortError());
        return;
      }
      const onAbort = () => {
        subscriber.detach();
        reject(abortError());
      };
      const subscriber: Subscriber = {
        signal: prepare.signal,
        mayRequest: prepare.mayRequest,
        onSection: prepare.onSection,
        onResultKey: prepare.onResultKey,
        sections: new Set(),
        keyDelivered: false,
        resolve,
        reject,
        detach: () => {
          entry.subscribers = entry.subscribers.filter((other) => other !== subscriber);
          prepare.signal?.removeEventListener('abort', onAbort);
        },
      };
      if (entry.status === 'ready' && entry.response) {
        replay(entry, subscriber);
        deliverKey(subscriber, entry.resultKey);
        resolve(entry.response);
        return;
      }
      entry.subscribers.push(subscriber);
      prepare.signal?.addEventListener('abort', onAbort, { once: true });
      replay(entry, subscriber);
      deliverKey(subscriber, entry.resultKey);
    });
    report();
    pump();
    return result;
  }

  report();
  pump();

  return {
    readReadyPage,
    preparePage,
    // As after a blocking failure of its own, and a page under way sends nothing more; a page the
    // reader reaches is still looked for without a request, and a success there lifts both.
    allowanceStopped() {
      blockingFailure = true;
      allowanceStop = true;
      report();
    },
    setReadingActive(active: boolean) {
      readingActive = active;
      pump();
    },
    stop,
  };
}
