// The page run: one page of the open book turned into a LearningResponse, from the cache when the
// same content was translated before, else from the translation service, streamed as it arrives.
import {
  type AgentApiClient,
  type AgentContract,
  AgentApiError,
  agentMessages,
  createServiceSession,
  type ServiceSession,
} from '../../api';
import { loadStoredSettings, type ReaderSettings } from '../../app';
import type { AnalysedDocument } from '../../pdf';
import {
  currentReaderStore,
  hasResponseSections,
  isVerifiedResponse,
  learningCacheKey,
  learningResponseSchema,
  type AgentLearningRequestInput,
  type AgentLearningResult,
  type ContentBlock,
  type LearningCacheKeyInputs,
  type LearningMode,
  type LearningResponse,
  type LearningResponseSection,
  type ReaderStore,
  type ReadingScope,
} from '../../store';
import { loadScopeBlocks } from './pageBlocks';
import type { ChapterPageRunOptions } from './pageRunner';
import { abortError, StorageFullError, throwIfCancelled, throwIfRequestsStopped } from './pageRunErrors';
import { heldResultsOf, isStoreWriteRefusal, type HeldRecord } from './heldResults';
import { abortableWait } from '../chapterRun/abortableWait';
import { requestGlossaryForBlocks } from '../glossary/requestGlossary';
import { captionFootnoteBlocks, sourceOnlyNotice, sourceOnlyResponse, withSourceOnlyWarning } from './sourceOnly';

/** The open book as a run reads it (pdf.js's document proxy satisfies it). */
export interface PageRunDocument extends AnalysedDocument {
  numPages: number;
}

export type PageRunOptions = ChapterPageRunOptions<PageRunDocument>;

/** The modes of a page run: the reading modes, and "translate" for source-only pages. */
export type PageRunMode = Exclude<LearningMode, 'study'>;

/** Results kept per book, the most recently used first. */
export const maxStoredResultsPerBook = 500;

/** Waits before the write of an answer in hand is tried again: 1, 2 and 4 s. */
export const heldWriteDelays = [1_000, 2_000, 4_000];

const sourceOnlyModel = 'source-only';
const sourceOnlyPromptVersion = 'source-only-1';

/**
 * The service's contract, needed before a charged request whose result is to be stored: without
 * it no cache key can be made, so the page fails as the service being out of reach (a transient
 * failure the scheduler retries) instead of being translated, and charged, again after a restart.
 */
function requireContract(contract: AgentContract | null): AgentContract {
  if (!contract) throw new AgentApiError(agentMessages.unreachable);
  return contract;
}

/** The page as a run reads it, before its triage. */
export interface PageAnalysis {
  /** The page's paragraphs without figure regions. */
  paragraphs: ContentBlock[];
  /** The page's paragraphs of all its blocks, figure regions included. */
  allParagraphs: ContentBlock[];
  /** Whether a figure was detected on the page. */
  hasFigure: boolean;
  /** The page's line blocks that belong to a figure (labels, cells): not read as prose. */
  figureLineIds: ReadonlySet<string>;
}

/**
 * Reads the run's page: the line blocks of the page and its neighbours inside the run's pages,
 * grouped into the page's paragraphs, once without and once with the text inside its figures.
 */
export async function analysePage(options: PageRunOptions, settings: ReaderSettings): Promise<PageAnalysis> {
  const { document, documentId, pageIndex, signal } = options;
  const lastPage = document.numPages - 1;
  if (!Number.isInteger(pageIndex) || pageIndex < 0 || pageIndex > lastPage) {
    throw new RangeError(`Page ${pageIndex} is outside the book (0 to ${lastPage})`);
  }
  // The page before the page before tells which lines of a listing or paragraph running on over
  // two page breaks the page before reads: it is usually in the cache, read for the page before.
  const first = Math.max(options.pageStart ?? 0, pageIndex - 2, 0);
  const last = Math.min(options.pageEnd ?? lastPage, pageIndex + 1, lastPage);
  const pages = await loadScopeBlocks(document, documentId, first, last, pageIndex, settings.sourceLanguage, signal);
  const pageBlocks = pages[pageIndex - first];

  const [{ findPageFigureLines, findNeighbourFigureLines }, { groupParagraphLines }, { assemblePage }] = await Promise.all([
    import('../../pdf/figures/pageFigureLines'),
    import('../../pdf/lines/paragraphs'),
    import('../../pdf/lines/pageAssembly'),
  ]);
  const alone = groupParagraphLines(pageBlocks);
  const earlier = pageIndex - 1 > first ? pages[0] : [];
  const previous = pageIndex > first ? pages[pageIndex - 1 - first] : [];
  const next = pageIndex < last ? pages[pages.length - 1] : [];
  // The page's figures and its neighbours' are asked for together: pdf.js's worker answers in the
  // order it was asked, so figures asked only once the page's own are in would wait behind all the
  // text other readers asked for meanwhile.
  const pageFigures = findPageFigureLines(() => document.getPage(pageIndex + 1), pageIndex, pageBlocks, alone.paragraphs);
  const neighbourFigures = findNeighbourFigureLines([
    { page: () => document.getPage(pageIndex), pageIndex: pageIndex - 1, lines: previous },
    { page: () => document.getPage(pageIndex + 2), pageIndex: pageIndex + 1, lines: next },
  ]);
  let figures = { figureLineIds: new Set<string>(), hasFigure: false };
  try {
    figures = await pageFigures;
  } catch (error) {
    throwIfCancelled(signal);
    // Figures only take text out of the run; without them the page is still translated whole.
    console.warn('[expandPage] figure detection failed, reading the page without it', error);
  }
  throwIfCancelled(signal);
  const neighbourFigureLines = await neighbourFigures;
  throwIfCancelled(signal);
  const { paragraphs, allParagraphs } = assemblePage({
    pageIndex,
    earlier,
    previous,
    lines: pageBlocks,
    next,
    figureLineIds: new Set([...figures.figureLineIds, ...neighbourFigureLines]),
    alone,
  });
  return { paragraphs, allParagraphs, ...figures };
}

function pageScope(options: PageRunOptions): ReadingScope {
  return {
    kind: 'section',
    documentId: options.documentId,
    label: options.label,
    pageStart: options.pageIndex,
    pageEnd: options.pageIndex,
    anchorIds: [],
  };
}

function trimmedQuestion(question: string | undefined): string | undefined {
  const trimmed = question?.trim();
  return trimmed ? trimmed : undefined;
}

/**
 * The answer of this book under the key: one already paid for and still in hand (its write is tried
 * again, and the page fails with StorageFullError when the store keeps refusing it), else a stored
 * result, checked again before it is used.
 */
async function cachedResponse(
  store: ReaderStore,
  key: string,
  options: PageRunOptions,
): Promise<LearningResponse | undefined> {
  const held = heldResultsOf(store).find(key, options.documentId);
  if (held) {
    // The answer is this page's, stored or not: a later set-up looks for it under this key.
    options.onResultKey?.(key);
    await writeHeldResult(store, key, options);
    return learningResponseSchema.parse(held.response);
  }
  const cached = await store.getResult(key);
  throwIfCancelled(options.signal);
  if (!cached || cached.documentId !== options.documentId) return undefined;
  const response = learningResponseSchema.safeParse(cached.response);
  if (!response.success || !hasResponseSections(response.data)) return undefined;
  options.onResultKey?.(key);
  void store.putResult({ ...cached, lastUsedAt: new Date().toISOString() }).catch(() => undefined);
  return response.data;
}

/**
 * Writes the answer in hand under the key, trying again after each of the held-write delays; names
 * the key once it is stored. A store that keeps refusing fails the page with StorageFullError, the
 * answer staying in hand for the next attempt and the window's next checkpoint.
 */
async function writeHeldResult(store: ReaderStore, key: string, options: PageRunOptions): Promise<void> {
  const { signal } = options;
  const held = heldResultsOf(store);
  for (let attempt = 0; ; attempt += 1) {
    throwIfCancelled(signal);
    if (await held.write(store, key)) break;
    const delay = heldWriteDelays[attempt];
    if (delay === undefined) throw new StorageFullError();
    if (signal) await abortableWait(delay, signal);
    else await new Promise((resolve) => setTimeout(resolve, delay));
  }
  throwIfCancelled(signal);
  options.onResultKey?.(key);
  void pruneBookResults(store, options.documentId).catch(() => undefined);
}

async function storeResult(
  store: ReaderStore,
  key: string,
  result: Pick<AgentLearningResult, 'response' | 'provider' | 'model' | 'promptVersion'>,
  options: PageRunOptions,
): Promise<void> {
  const now = new Date().toISOString();
  const record: HeldRecord = {
    key,
    documentId: options.documentId,
    response: result.response,
    provider: result.provider,
    model: result.model,
    promptVersion: result.promptVersion,
    createdAt: now,
    lastUsedAt: now,
  };
  try {
    await store.putResult(record);
  } catch (error) {
    // The answer is paid for: a store that refuses it keeps it in hand instead of losing it.
    if (!isStoreWriteRefusal(error)) throw error;
    heldResultsOf(store).hold(record, options.pageIndex);
    options.onResultKey?.(key);
    await writeHeldResult(store, key, options);
    return;
  }
  throwIfCancelled(options.signal);
  options.onResultKey?.(key);
  void pruneBookResults(store, options.documentId).catch(() => undefined);
}

/**
 * Holds the book to its most recently used results, never removing a result that a stored
 * checkpoint names for a ready page: a translated chapter reads its pages from those.
 */
async function pruneBookResults(store: ReaderStore, documentId: string): Promise<void> {
  const checkpoints = await store.listChapterCheckpoints(documentId);
  const inUse = new Set(
    checkpoints.flatMap((checkpoint) =>
      checkpoint.pages.flatMap((page) => (page.status === 'ready' && page.resultKey ? [page.resultKey] : [])),
    ),
  );
  await store.pruneResults(documentId, maxStoredResultsPerBook, inUse);
}

/** The cache key of a page's result, in the reader's target language and academic domain. */
function pageCacheKey(inputs: Omit<LearningCacheKeyInputs, 'targetLanguage' | 'domain'>, settings: ReaderSettings): string {
  return learningCacheKey({ ...inputs, targetLanguage: settings.targetLanguage, domain: settings.academicDomain });
}

/** A request for blocks of a page, in the reader's languages and academic domain. */
function pageRequest({
  mode,
  scope,
  blocks,
  glossary,
  settings,
  question,
}: Pick<AgentLearningRequestInput, 'mode' | 'scope' | 'blocks' | 'glossary' | 'question'> & { settings: ReaderSettings }): AgentLearningRequestInput {
  return {
    taskId: crypto.randomUUID(),
    mode,
    scope,
    blocks,
    ...(glossary ? { glossary } : {}),
    domain: settings.academicDomain,
    sourceLanguage: settings.sourceLanguage,
    targetLanguage: settings.targetLanguage,
    ...(question ? { question } : {}),
  };
}

/** Whether every evidence entry of the section names one of the request's blocks on the run's page. */
function citesOnlyPage(section: LearningResponseSection, blockIds: ReadonlySet<string>, pageIndex: number): boolean {
  return section.evidence.every((evidence) => evidence.pageIndex === pageIndex && blockIds.has(evidence.blockId));
}

/**
 * Sends the request, streamed when the caller takes sections. An answer whose evidence points
 * outside the page's blocks is refused as an incomplete answer before anything is shown or stored.
 */
async function runRequest(client: AgentApiClient, request: AgentLearningRequestInput, options: PageRunOptions): Promise<AgentLearningResult> {
  const { signal, onSection, pageIndex } = options;
  const blockIds = new Set(request.blocks.map((block) => block.blockId));
  const foreign = () => new AgentApiError(agentMessages.answerIncomplete, 502);
  const result = onSection
    ? await client.runLearningStream(
        request,
        (section, index) => {
          if (!citesOnlyPage(section, blockIds, pageIndex)) throw foreign();
          if (!signal?.aborted) onSection(section, index);
        },
        { signal },
      )
    : await client.runLearning(request, { signal });
  if (!result.response.sections.every((section) => citesOnlyPage(section, blockIds, pageIndex))) throw foreign();
  return result;
}

/**
 * The version a result is stored under. A result of another version than the contract makes the
 * session ask the service again; the result is then stored under the contract the service names,
 * which is the version the next lookup keys by (also for a service whose contract never names the
 * version its results report), or under its own version when no contract can be had.
 */
async function storedVersion(service: ServiceSession, result: Pick<AgentLearningResult, 'model' | 'promptVersion'>) {
  service.noteVersion(result);
  const contract = await service.contract();
  return contract
    ? { modelId: contract.model, promptVersion: contract.promptVersion }
    : { modelId: result.model, promptVersion: result.promptVersion };
}

interface SourceOnlyInputs {
  scope: ReadingScope;
  paragraphs: ContentBlock[];
  reason: string | undefined;
  store: ReaderStore | undefined;
  service: ServiceSession;
  contract: Promise<AgentContract | null>;
  settings: ReaderSettings;
}

async function expandSourceOnlyPage(
  options: PageRunOptions,
  mode: PageRunMode,
  { scope, paragraphs, reason, store, service, contract: pendingContract, settings }: SourceOnlyInputs,
): Promise<LearningResponse> {
  const { signal, pageIndex, label } = options;
  throwIfCancelled(signal);
  const captions = captionFootnoteBlocks(paragraphs);
  const contract = await pendingContract;
  throwIfCancelled(signal);
  // Captions are a charged request: their result must be storable under a key of the contract.
  if (store && captions.length > 0) requireContract(contract);
  const glossary = captions.length > 0 ? await requestGlossaryForBlocks(store, options, captions, signal) : undefined;
  const keyOf = (version: { modelId: string; promptVersion: string }) =>
    pageCacheKey(
      {
        blocks: paragraphs.length > 0 ? paragraphs : [{ text: `source-only:${pageIndex}` }],
        mode: 'translate',
        scopeLabel: label,
        question: 'source-only',
        ...version,
        glossary,
      },
      settings,
    );
  const model = contract?.model ?? sourceOnlyModel;
  const promptVersion = contract?.promptVersion ?? sourceOnlyPromptVersion;
  let key = store ? keyOf({ modelId: model, promptVersion }) : undefined;
  if (store && key) {
    const cached = await cachedResponse(store, key, options);
    if (cached) return cached;
  }

  let result: Pick<AgentLearningResult, 'response' | 'provider' | 'model' | 'promptVersion'>;
  if (captions.length === 0) {
    result = {
      response: sourceOnlyResponse({ taskId: crypto.randomUUID(), mode, label, pageIndex, reason, blocks: paragraphs }),
      provider: sourceOnlyModel,
      model,
      promptVersion,
    };
  } else {
    // Every failure of the captions' request reaches the scheduler: the allowance ends the page
    // and the run, a transient failure is tried again, any other leaves the page unavailable with
    // its code. A page without its captions' translation is never shown as ready: it could not be
    // stored, and would be asked for (and charged) again.
    throwIfRequestsStopped(options.mayRequest);
    const client = await service.client();
    throwIfRequestsStopped(options.mayRequest);
    const translated = await runRequest(
      client,
      pageRequest({ mode: 'translate', scope, blocks: captions, glossary, settings }),
      options,
    );
    throwIfCancelled(signal);
    result = {
      response: learningResponseSchema.parse({
        ...translated.response,
        summary: sourceOnlyNotice(reason),
        verificationStatus: 'source-only',
        warnings: withSourceOnlyWarning(translated.response.warnings, reason),
      }),
      provider: translated.provider,
      model: translated.model,
      promptVersion: translated.promptVersion,
    };
    if (store) key = keyOf(await storedVersion(service, translated));
  }
  throwIfCancelled(signal);
  if (store && key) await storeResult(store, key, result, options);
  return result.response;
}

async function runPage(options: PageRunOptions, mode: PageRunMode): Promise<LearningResponse> {
  const { signal } = options;
  throwIfCancelled(signal);
  const pendingStore: Promise<ReaderStore | undefined> =
    options.store === undefined ? currentReaderStore() : Promise.resolve(options.store ?? undefined);
  const service = options.service ?? createServiceSession();
  const pendingContract = service.contract();
  const settings = loadStoredSettings();

  const { paragraphs, allParagraphs, hasFigure } = await analysePage(options, settings);
  const { triagePageBlocks } = await import('../../pdf/lines/pageTriage');
  const triage = triagePageBlocks(paragraphs, { hasFigure });
  const scope = pageScope(options);

  if (triage.decision === 'source-only') {
    const store = await pendingStore;
    return expandSourceOnlyPage(options, mode, {
      scope,
      paragraphs: allParagraphs,
      reason: triage.reason,
      store,
      service,
      contract: pendingContract,
      settings,
    });
  }

  const blocks = triage.blocks;
  const [store, contract] = await Promise.all([pendingStore, pendingContract]);
  throwIfCancelled(signal);
  if (store) requireContract(contract);
  const glossary = await requestGlossaryForBlocks(store, options, blocks, signal);
  const question = trimmedQuestion(options.question);
  const keyOf = (version: { modelId: string; promptVersion: string }) =>
    pageCacheKey({ blocks, mode, scopeLabel: options.label, question, ...version, glossary }, settings);
  if (store && contract) {
    const cached = await cachedResponse(store, keyOf({ modelId: contract.model, promptVersion: contract.promptVersion }), options);
    if (cached) return cached;
  }

  // Nothing in hand or stored answers the page: the request goes out only while the run still asks.
  throwIfRequestsStopped(options.mayRequest);
  const client = await service.client();
  throwIfRequestsStopped(options.mayRequest);
  const result = await runRequest(client, pageRequest({ mode, scope, blocks, glossary, settings, question }), options);
  throwIfCancelled(signal);
  if (store && isVerifiedResponse(result.response)) await storeResult(store, keyOf(await storedVersion(service, result)), result, options);
  return result.response;
}

/**
 * Runs one page of the open book in the reader's mode. Fails with the service client's
 * AgentApiError (also for a failed recognition, or when the service's contract cannot be had and
 * the result could not be stored), with a store failure, or, once the signal is aborted, with an
 * "AbortError" whatever else went wrong.
 */
export async function expandPage(options: PageRunOptions, mode: PageRunMode): Promise<LearningResponse> {
  try {
    return await runPage(options, mode);
  } catch (error) {
    if (options.signal?.aborted) throw abortError();
    throw error;
  }
}
