// One set-up of the chapter run of a window: what is already known (opening pages, the stored
// checkpoint and the results it names) is shown at once, a remembered allowance stop is checked
// again, and then the page scheduler starts with that knowledge. Every page change goes to the
// window's checkpoint writer; every ready page is merged into the window's chapter record. A set-up
// that has ended writes nothing.
import { PAGE_ALLOWANCE_EXHAUSTED, type PageUsage, createServiceSession, type ServiceSession } from '../../api';
import type { ReadingMode } from '../../app';
import {
  hasResponseSections,
  learningResponseSchema,
  type ChapterTarget,
  type CheckpointIdentity,
  type CheckpointPage,
  type LearningResponse,
  type LearningResponseSection,
  type ReaderStore,
} from '../../store';
import { CheckpointWriter, checkpointRetryDelay, loadChapterCheckpoint, pauseChapterCheckpoint } from '../checkpoints/chapterCheckpoints';
import {
  createChapterTranslationRun,
  type ChapterPagePatch,
  type ChapterPageState,
  type ChapterTranslationRun,
  type PageAttempt,
  type TranslationAuthorization,
} from '../chapterRun/chapterTranslationRun';
import { mergeIntoBookGlossary } from '../glossary/glossaryMerge';
import { CACHE_MISSING, STORAGE_FULL } from '../pageRun/pageErrors';
import { heldResultsOf } from '../pageRun/heldResults';
import { partialResponse, readingQuestionOption, type ChapterPageRunner } from '../pageRun/pageRunner';
import { pageRunFrame } from '../chapterRun/chapterWindows';
import { cutPages, pageCut, passagesWithinCut } from '../chapterRun/sharedPages';
import { cacheTranslatedChapter, pagesMissingFromChapter } from '../checkpoints/translatedChapters';

export interface ReadyPage {
  response: LearningResponse;
  resultKey?: string;
}

export interface PreparePageOptions {
  signal?: AbortSignal;
  /**
   * False once the caller no longer asks the service: a page not yet under way is then not started
   * (preparePage gives nothing), and a run under way for it sends no request.
   */
  mayRequest?: () => boolean;
  onSection?: (section: LearningResponseSection, index: number) => void;
  onResultKey?: (key: string) => void;
}

/** What the chapter run asks of the opening pre-translation. */
export interface OpeningPagesSource {
  readReadyPage(page: number): Promise<ReadyPage | undefined>;
  preparePage(page: number, options: PreparePageOptions): Promise<LearningResponse> | undefined;
  /** The chapter run met the month's allowance stop: no page starts in the background any more. */
  allowanceStopped?(): void;
}

export interface ExhaustedState {
  usage: PageUsage | undefined;
}

export interface ChapterNotesInputs<D> {
  document: D | null | undefined;
  documentId: string | null | undefined;
  target: ChapterTarget | null | undefined;
  currentPage: number;
  authorization: TranslationAuthorization;
  /** Built-in page translations (the sample book): served before any page run. */
  initialResponses?: ReadonlyMap<number, LearningResponse>;
  documentHash: string;
  requestVersion: string;
  store: ReaderStore | undefined;
  readingMode?: ReadingMode;
  readingQuestion?: string;
  openingPreparation?: OpeningPagesSource;
  preparationPending?: boolean;
  runPage: ChapterPageRunner<D>;
  /** The month's page allowance as the service reports it; nothing when it cannot say. */
  pageQuota: () => Promise<PageUsage | null | undefined>;
  /** The service as this set-up's pages see it; a session of the set-up's own when absent. */
  service?: ServiceSession;
  /**
   * The paragraphs of a page as the reading views build them: on a page shared with another
   * chapter, their reading orders tell which passages are this chapter's.
   */
  pageParagraphs?: (page: number, signal: AbortSignal) => Promise<ReadonlyArray<{ blockId: string; readingOrder: number }>>;
}

export interface ChapterNotesSink {
  onPages(pages: ChapterPageState[]): void;
  onExhausted(state: ExhaustedState | undefined): void;
  /**
   * A translated chapter record was written. Told even after the set-up ended: the write outlives
   * the window, and the views list the stored chapters again when it lands.
   */
  onChapterSaved?(): void;
  /**
   * Whether the window's progress keeps failing to be saved: its checkpoint or its chapter record
   * was refused again when tried again (the writes go on being tried). Told on every change.
   */
  onSavingFails?(failing: boolean): void;
}

export interface ChapterNotesSetup {
  /** Settles when the set-up has started its run or stopped short. */
  readonly ready: Promise<void>;
  requestPages(pages: readonly number[]): void;
  retryFailedPages(): void;
  prioritizePage(page: number): void;
  /** Ends the set-up: nothing it does afterwards is shown or written. */
  end(): Promise<void>;
}

/**
 * A page that failed with its answer in hand (the store refused it) or that the allowance stop
 * ended: its answer may be stored, or prepared by the opening preparation, by now.
 */
function answerMayHaveLanded(page: CheckpointPage): boolean {
  return page.errorCode === STORAGE_FULL || page.errorCode === PAGE_ALLOWANCE_EXHAUSTED;
}

function windowPages(target: ChapterTarget): number[] {
  return Array.from({ length: target.pageEnd - target.pageStart + 1 }, (_, k) => target.pageStart + k);
}

export function startChapterNotes<D>(inputs: ChapterNotesInputs<D>, sink: ChapterNotesSink): ChapterNotesSetup {
  const controller = new AbortController();
  // One client and one service contract for every page of this set-up.
  const service = inputs.service ?? createServiceSession();
  let ended = false;
  let run: ChapterTranslationRun | undefined;
  // Pages asked for before the run exists (the views show the window's pages at once); the run
  // takes them when it starts.
  const requestedEarly = new Set<number>();
  let writer: CheckpointWriter | undefined;
  let stopListening: (() => void) | undefined;
  let pages: ChapterPageState[] = [];
  let toldExhausted = false;
  // The chapter record missed a ready page (its write failed): written again on its own timer, and
  // before the next checkpoint.
  let chapterBehind = false;
  let chapterRetry: ReturnType<typeof setTimeout> | undefined;
  let retryChapter: (() => Promise<void>) | undefined;
  // Writes in a row refused, of the checkpoint and of the chapter record; a second refusal is told.
  let checkpointFailures = 0;
  let chapterFailures = 0;
  let savingFails = false;
  const current = () => !ended;

  function noteSaving(): void {
    const failing = checkpointFailures >= 2 || chapterFailures >= 2;
    if (!current() || failing === savingFails) return;
    savingFails = failing;
    sink.onSavingFails?.(failing);
  }

  /** The reader hears of a used-up allowance once per set-up, however it is learnt. */
  function tellExhausted(state: ExhaustedState): void {
    if (!current() || toldExhausted) return;
    toldExhausted = true;
    inputs.openingPreparation?.allowanceStopped?.();
    sink.onExhausted(state);
  }

  // Reading orders of the paragraphs of the pages this window shares with a neighbouring chapter.
  const sharedOrders = new Map<number, ReadonlyMap<string, number>>();

  function ownPassages(page: ChapterPageState): ChapterPageState {
    const cut = inputs.target ? pageCut(inputs.target, page.pageIndex) : undefined;
    const orders = sharedOrders.get(page.pageIndex);
    if (!cut || !orders || !page.response) return page;
    const response = passagesWithinCut(page.response, page.pageIndex, cut, orders);
    return response === page.response ? page : { ...page, response };
  }

  async function readSharedOrders(target: ChapterTarget): Promise<void> {
    const read = inputs.pageParagraphs;
    if (!read) return;
    for (const page of cutPages(target)) {
      try {
        const paragraphs = await read(page, controller.signal);
        sharedOrders.set(page, new Map(paragraphs.map((paragraph) => [paragraph.blockId, paragraph.readingOrder])));
      } catch {
        // Without the page's paragraphs the shared page is shown whole: nothing is lost.
      }
    }
  }

  function show(next: ChapterPageState[]): void {
    if (!current()) return;
    pages = next.map(ownPassages);
    sink.onPages(pages.map((page) => ({ ...page })));
  }

  function patchPage(page: number, patch: ChapterPagePatch | ChapterPageState): void {
    show(pages.map((state) => (state.pageIndex === page ? { ...state, ...patch } : state)));
  }

  async function setUp(): Promise<void> {
    const { document, documentId, target, store, openingPreparation } = inputs;
    if (!document || !documentId || !target) return;
    const identity: CheckpointIdentity = {
      documentId,
      documentHash: inputs.documentHash,
      targetKey: target.key,
      requestVersion: inputs.requestVersion,
      pageStart: target.pageStart,
      pageEnd: target.pageEnd,
    };
    // A failed checkpoint write is tried again (with the answers in hand for the store first), so
    // it is noted, not reported as lost.
    const logWriteError = (error: unknown) => console.warn('[useChapterNotes] Failed to persist chapter checkpoint:', error);
    const openWriter = (into: ReaderStore) =>
      new CheckpointWriter(into, identity, logWriteError, {
        onFailures: (consecutive) => {
          checkpointFailures = consecutive;
          noteSaving();
        },
        beforeWrite: async () => {
          await heldResultsOf(into).writeAll(into);
          if (chapterBehind && current()) await cacheChapter(into);
        },
      });
    // Writes settle in the order they were made (one chain per window), so the last outcome tells
    // whether the record holds every ready page so far.
    const cacheChapter = async (into: ReaderStore | undefined, written: readonly ChapterPageState[] = pages) => {
      const outcome = await cacheTranslatedChapter(documentId, target, written, into ?? null);
      if (outcome === 'written') {
        chapterBehind = false;
        chapterFailures = 0;
        clearTimeout(chapterRetry);
        chapterRetry = undefined;
        noteSaving();
        sink.onChapterSaved?.();
      } else if (outcome === 'failed' && into) {
        chapterBehind = true;
        chapterFailures += 1;
        noteSaving();
        clearTimeout(chapterRetry);
        chapterRetry = current() ? setTimeout(() => void retryChapter?.(), checkpointRetryDelay(chapterFailures)) : undefined;
      }
    };
    retryChapter = () => cacheChapter(store);
    const inWindow = (page: number) => page >= target.pageStart && page <= target.pageEnd;
    await readSharedOrders(target);
    if (!current()) return;

    // Opening pages the preparation already has: the current page and the window's first three.
    const openingCandidates = [...new Set([inputs.currentPage, target.pageStart, target.pageStart + 1, target.pageStart + 2])].filter(inWindow);
    const opening = new Map<number, ReadyPage>();
    const openingLookups = Promise.all(
      openingCandidates.map(async (page) => {
        if (!openingPreparation) return;
        try {
          const found = await openingPreparation.readReadyPage(page);
          if (found && hasResponseSections(found.response) && current()) {
            opening.set(page, found);
            patchPage(page, { status: 'ready', response: found.response });
          }
        } catch {
          // A failed lookup is no prepared page.
        }
      }),
    );
    show(windowPages(target).map((page) => ({ pageIndex: page, status: 'idle', attempts: 0 })));

    let checkpoint = store ? await loadChapterCheckpoint(store, identity) : undefined;
    if (!current()) return;
    if (checkpoint && store) {
      const paused = pauseChapterCheckpoint(checkpoint);
      writer = openWriter(store);
      if (paused.pages.some((page, index) => page.status !== checkpoint!.pages[index].status)) void writer.schedule(paused.pages);
      checkpoint = paused;
    }
    await openingLookups;
    if (!current()) return;

    const known = new Map<number, LearningResponse>();
    const checkpointPages = new Map<number, CheckpointPage>((checkpoint?.pages ?? []).filter((p) => inWindow(p.pageIndex)).map((p) => [p.pageIndex, { ...p }]));
    if (checkpoint) {
      let changed = false;
      for (const page of checkpointPages.values()) {
        if (page.status === 'unavailable' && answerMayHaveLanded(page)) {
          // Its answer may have been stored (or prepared) since: shown, not left failed.
          const response = await readyResponse(page);
          if (!current()) return;
          if (response) {
            known.set(page.pageIndex, response);
            checkpointPages.set(page.pageIndex, { pageIndex: page.pageIndex, status: 'ready', attempts: page.attempts, ...(page.resultKey ? { resultKey: page.resultKey } : {}) });
            changed = true;
          }
          continue;
        }
        if (page.status !== 'ready') continue;
        const response = await readyResponse(page);
        if (!current()) return;
        if (response) known.set(page.pageIndex, response);
        else {
          checkpointPages.set(page.pageIndex, { pageIndex: page.pageIndex, status: 'unavailable', attempts: page.attempts, errorCode: CACHE_MISSING });
          changed = true;
        }
      }
      if (changed) void writer?.schedule([...checkpointPages.values()]);
    }

    // A remembered allowance stop is lifted only when the service reports pages left.
    const sample = inputs.initialResponses !== undefined;
    let allowanceStopped: { usage: PageUsage } | undefined;
    const stoppedByAllowance = [...checkpointPages.values()].filter((page) => page.status === 'unavailable' && page.errorCode === PAGE_ALLOWANCE_EXHAUSTED);
    if (inputs.authorization === 'authorized' && !sample && stoppedByAllowance.length > 0) {
      let usage: PageUsage | null | undefined;
      try {
        usage = await inputs.pageQuota();
      } catch {
        usage = undefined;
      }
      if (!current()) return;
      if (usage && usage.remaining > 0) {
        for (const page of stoppedByAllowance) {
          checkpointPages.set(page.pageIndex, { pageIndex: page.pageIndex, status: 'idle', attempts: page.attempts, ...(page.resultKey ? { resultKey: page.resultKey } : {}) });
        }
        void writer?.schedule([...checkpointPages.values()]);
      } else if (usage) {
        allowanceStopped = { usage };
        tellExhausted({ usage });
      }
    }

    if (inputs.authorization !== 'authorized') {
      if (checkpoint) {
        show(
          windowPages(target).map((pageIndex): ChapterPageState => {
            const stored = checkpointPages.get(pageIndex);
            const response = known.get(pageIndex) ?? opening.get(pageIndex)?.response;
            if (stored?.status === 'ready' && response) return { ...stored, response };
            if (stored?.status === 'unavailable') return { ...stored };
            if (response) return { pageIndex, status: 'ready', attempts: stored?.attempts ?? 0, response };
            return { pageIndex, status: 'idle', attempts: stored?.attempts ?? 0 };
          }),
        );
      }
      return;
    }
    if (inputs.preparationPending) return;

    if (!writer && store) writer = openWriter(store);
    for (const [page, ready] of opening) {
      checkpointPages.set(page, { pageIndex: page, status: 'ready', attempts: 0, ...(ready.resultKey ? { resultKey: ready.resultKey } : {}) });
      known.set(page, ready.response);
    }
    if (store) {
      // A ready page whose record write never landed (refused, or the window closed first) is merged now.
      const readyPages = [...known].map(([pageIndex, response]) => ownPassages({ pageIndex, status: 'ready', attempts: 0, response }));
      const missing = await pagesMissingFromChapter(store, documentId, target, readyPages);
      if (!current()) return;
      if (missing.length > 0) void cacheChapter(store, missing);
    }
    for (const [page, response] of inputs.initialResponses ?? []) if (!known.has(page)) known.set(page, response);

    run = createChapterTranslationRun({
      target,
      currentPage: inputs.currentPage,
      authorization: inputs.authorization,
      signal: controller.signal,
      checkpointPages,
      initialResponses: known,
      allowanceStopped,
      onCheckpoint: (checkpointed) => {
        if (current()) void writer?.schedule(checkpointed);
      },
      onExhausted: (usage) => tellExhausted({ usage }),
      onInit: (states) => show(states),
      onPage: (page, patch) => {
        if (!current()) return;
        patchPage(page, patch);
        if (patch.status === 'ready') {
          void cacheChapter(store);
          if (store && patch.response) void mergeIntoBookGlossary(store, documentId, [patch.response]);
        }
      },
      runPage: (page, attempt) => runChapterPage(page, attempt, target),
    });
    if (requestedEarly.size > 0) run?.requestPages([...requestedEarly], { retryFailed: false });
    requestedEarly.clear();
    // A page that failed because the store refused its answer reads it from the store once the
    // answer in hand has been written there.
    if (store) {
      stopListening = heldResultsOf(store).onLanded((landed) => {
        if (current() && landed.documentId === documentId && inWindow(landed.pageIndex)) {
          run?.requestPages([landed.pageIndex], { retryFailed: true });
        }
      });
    }
  }

  async function readyResponse(page: CheckpointPage): Promise<LearningResponse | undefined> {
    const initial = inputs.initialResponses?.get(page.pageIndex);
    if (hasResponseSections(initial)) return initial;
    try {
      const prepared = await inputs.openingPreparation?.readReadyPage(page.pageIndex);
      if (prepared && hasResponseSections(prepared.response)) return prepared.response;
    } catch {
      // Not prepared after all; the stored result may still be there.
    }
    if (!page.resultKey || !inputs.store) return undefined;
    try {
      const stored = await inputs.store.getResult(page.resultKey);
      if (!stored || stored.documentId !== inputs.documentId) return undefined;
      const parsed = learningResponseSchema.safeParse(stored.response);
      return parsed.success && hasResponseSections(parsed.data) ? parsed.data : undefined;
    } catch {
      return undefined;
    }
  }

  async function runChapterPage(page: number, attempt: PageAttempt, target: ChapterTarget): Promise<LearningResponse> {
    if (!current()) throw new DOMException('stale chapter run', 'AbortError');
    const builtIn = inputs.initialResponses?.get(page);
    if (hasResponseSections(builtIn)) {
      attempt.onProgress();
      return builtIn!;
    }
    const mode: ReadingMode = inputs.readingMode ?? 'translate';
    const frame = pageRunFrame(target, page);
    const label = frame.label;
    const streamed = new Map<number, LearningResponseSection>();
    const signal = AbortSignal.any([controller.signal, attempt.signal]);
    const onSection = (section: LearningResponseSection, index: number) => {
      if (!current()) return;
      attempt.onProgress();
      streamed.set(index, section);
      patchPage(page, { status: 'running', response: partialResponse(label, mode, streamed) });
    };
    if (!attempt.mayRequest()) {
      // After the allowance stop a page the preparation has ready is still shown.
      const ready = await inputs.openingPreparation?.readReadyPage(page).catch(() => undefined);
      if (!current()) throw new DOMException('stale chapter run', 'AbortError');
      if (ready && hasResponseSections(ready.response)) {
        if (ready.resultKey) attempt.onResultKey(ready.resultKey);
        return ready.response;
      }
    }
    const prepared = inputs.openingPreparation?.preparePage(page, {
      signal,
      onSection,
      onResultKey: attempt.onResultKey,
      mayRequest: attempt.mayRequest,
    });
    if (prepared) return prepared;
    return inputs.runPage(
      {
        document: inputs.document!,
        documentId: inputs.documentId!,
        documentHash: inputs.documentHash,
        store: inputs.store ?? null,
        pageIndex: page,
        ...frame,
        ...readingQuestionOption(inputs.readingQuestion),
        service,
        signal,
        mayRequest: attempt.mayRequest,
        onSection,
        onResultKey: attempt.onResultKey,
      },
      mode,
    );
  }

  const ready = setUp().catch((error: unknown) => {
    if (current()) console.error('[useChapterNotes] Failed to set up the chapter run:', error);
  });

  return {
    ready,
    requestPages: (requested) => {
      if (!current()) return;
      if (run) run.requestPages(requested, { retryFailed: false });
      else for (const page of requested) requestedEarly.add(page);
    },
    retryFailedPages: () => {
      if (current()) run?.retryFailedPages();
    },
    prioritizePage: (page) => {
      if (current()) run?.prioritizePage(page);
    },
    async end() {
      // The run pauses its queued and running pages first, while the set-up may still write them.
      run?.stop();
      ended = true;
      stopListening?.();
      controller.abort();
      // A chapter record still behind gets one last try with the final pages.
      const chapterPending = chapterRetry !== undefined;
      clearTimeout(chapterRetry);
      chapterRetry = undefined;
      await Promise.all([writer?.flush(), chapterPending ? retryChapter?.() : undefined]);
      writer?.close();
    },
  };
}
